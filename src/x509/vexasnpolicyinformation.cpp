/*
 * Decides which string tags a display text accepts and builds the structures of certificate
 * policies. Each constructor marks what may be missing and then passes its members to
 * register_children, for a sequence in the order in which they are read and written.
 */
#include <vex/x509/vexasnpolicyinformation.h>

bool VEXASNDisplayText::check_type(unsigned long tag, int tagClass) const {
    return tagClass == get_class() && check_accepted_codeset(tag);
}

bool VEXASNDisplayText::check_accepted_codeset(unsigned long codeset) const {
    // The preferred tags are part of the accepted ones: a PrintableString passes both checks,
    // while a UTF8String passes this one only.
    return check_preferred_codeset(codeset) || codeset == VEXASN_TAG_IA5_STRING ||
           codeset == VEXASN_TAG_BMP_STRING || codeset == VEXASN_TAG_UTF8_STRING;
}

bool VEXASNDisplayText::check_preferred_codeset(unsigned long codeset) const {
    return codeset == VEXASN_TAG_PRINTABLE_STRING || codeset == VEXASN_TAG_VISIBLE_STRING;
}

VEXASNNoticeReference::VEXASNNoticeReference(VEXASNSecurityType security) : VEXASNSequence(security) {
    register_children({&organization, &noticeNumbers});
}

VEXASNUserNotice::VEXASNUserNotice(VEXASNSecurityType security) : VEXASNSequence(security) {
    noticeRef.set_optional(true);
    explicitText.set_optional(true);
    register_children({&noticeRef, &explicitText});
}

VEXASNPolicyQualifier::VEXASNPolicyQualifier(VEXASNSecurityType security) : VEXASNChoice(security) {
    register_children({&cPSuri, &userNotice});
}

VEXASNPolicyQualifierInfo::VEXASNPolicyQualifierInfo(VEXASNSecurityType security) : VEXASNSequence(security) {
    register_children({&policyQualifierId, &qualifier});
}

VEXASNPolicyInformation::VEXASNPolicyInformation(VEXASNSecurityType security) : VEXASNSequence(security) {
    policyQualifiers.set_optional(true);
    register_children({&policyIdentifier, &policyQualifiers});
}

VEXASNPolicyMapping::VEXASNPolicyMapping(VEXASNSecurityType security) : VEXASNSequence(security) {
    register_children({&issuerDomainPolicy, &subjectDomainPolicy});
}
