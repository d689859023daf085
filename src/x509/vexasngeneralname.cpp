/*
 * Registers the alternatives of a general name and orders names for comparison, first by which
 * alternative is selected and then by a rule that depends on it. Mail and DNS names are compared
 * without regard to case, URIs ignore it in the scheme, and alternatives with no rule of their own
 * are compared as plain objects.
 */
#include <vex/x509/vexasngeneralname.h>

#include <algorithm>

VEXASNOtherName::VEXASNOtherName(VEXASNSecurityType security) : VEXASNSequence(security) {
    register_children({&typeId, &value});
}

VEXASNEDIPartyName::VEXASNEDIPartyName(VEXASNSecurityType security) : VEXASNSequence(security) {
    nameAssigner.set_optional(true);
    register_children({&nameAssigner, &partyName});
}

VEXASNGeneralName::VEXASNGeneralName(VEXASNSecurityType security) : VEXASNChoice(security) {
    register_children({&otherName, &rfc822Name, &dNSName, &directoryName, &ediPartyName,
                       &uniformResourceIdentifier, &iPAddress, &registeredID});
}

int VEXASNGeneralName::compare(const VEXASNGeneralName& a, const VEXASNGeneralName& b) {
    if (a.selected() != b.selected())
        return a.selected() - b.selected();
    switch (a.selected()) {
        case RFC822_NAME:
            return VEXASNIA5String::compareCaseInsensitive(a.rfc822Name.inner, b.rfc822Name.inner);
        case DNS_NAME:
            return VEXASNIA5String::compareCaseInsensitive(a.dNSName.inner, b.dNSName.inner);
        case DIRECTORY_NAME:
            // Both names are directory names by now, so the other overload passes its own check of
            // the selection and compares the names themselves.
            return compare(a, b.directoryName.inner);
        case UNIFORM_RESOURCE_IDENTIFIER:
            return compareURI(a.uniformResourceIdentifier.inner, b.uniformResourceIdentifier.inner);
        case REGISTERED_ID:
            return VEXASNObjectID::compare(a.registeredID.inner, b.registeredID.inner);
        default:
            return VEXASNObject::compare(a, b);
    }
}

int VEXASNGeneralName::compare(const VEXASNGeneralName& a, const VEXASNx500Name& name) {
    // The difference cannot be 0 here, so a name of another kind never equals a directory name,
    // and its sign agrees with the order that the other overload gives.
    if (a.selected() != DIRECTORY_NAME)
        return a.selected() - DIRECTORY_NAME;
    return VEXASNx500Name::compare(a.directoryName.inner, name);
}

int VEXASNGeneralName::compareURI(const VEXASNIA5String& a, const VEXASNIA5String& b) {
    VEXASNBuffer first;
    VEXASNBuffer second;
    if (a.get_value_IA5(first) != 0 || b.get_value_IA5(second) != 0)
        return VEXASNObject::compare(a, b);

    // Schemes are case-insensitive (RFC 3986, 3.1).
    const unsigned long schemeLength =
        std::min({first.size(), second.size(), first.chars().find(':'), second.chars().find(':')});
    for (unsigned long i = 0; i < schemeLength; ++i)
        if (const int difference = VEXASNIA5String::toUpper(first[i]) - VEXASNIA5String::toUpper(second[i]))
            return difference;
    return first.chars().substr(schemeLength).compare(second.chars().substr(schemeLength));
}
