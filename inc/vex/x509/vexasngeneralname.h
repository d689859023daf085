#pragma once

#include <vex/asn1/vexasnany.h>
#include <vex/asn1/vexasncharstring.h>
#include <vex/asn1/vexasnchoice.h>
#include <vex/asn1/vexasnlist.h>
#include <vex/asn1/vexasnobjectid.h>
#include <vex/asn1/vexasnoctetstring.h>
#include <vex/asn1/vexasntagged.h>
#include <vex/x509/vexasnx500name.h>

/// OtherName (RFC 5280, 4.2.1.6). `value` is kept undecoded, whatever `typeId` says.
class VEXASNOtherName : public VEXASNSequence {
public:
    explicit VEXASNOtherName(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNObjectID typeId;
    VEXASNExplicit<VEXASNAny, VEXASN_CONTEXT, 0> value;
};

/// EDIPartyName (RFC 5280, 4.2.1.6).
class VEXASNEDIPartyName : public VEXASNSequence {
public:
    explicit VEXASNEDIPartyName(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNExplicit<VEXASNDirectoryString, VEXASN_CONTEXT, 0> nameAssigner;  ///< OPTIONAL
    VEXASNExplicit<VEXASNDirectoryString, VEXASN_CONTEXT, 1> partyName;
};

/// GeneralName (RFC 5280, 4.2.1.6), without the X.400 form [3]: reading that gives ASN_WRONG_TYPE.
class VEXASNGeneralName : public VEXASNChoice {
public:
    /// The indexes for `select` and `selected`. From DIRECTORY_NAME on, each is one less than its tag.
    enum Alternative : int {
        OTHER_NAME,
        RFC822_NAME,
        DNS_NAME,
        DIRECTORY_NAME,
        EDI_PARTY_NAME,
        UNIFORM_RESOURCE_IDENTIFIER,
        IP_ADDRESS,
        REGISTERED_ID,
    };

    explicit VEXASNGeneralName(VEXASNSecurityType security = VEXASN_NORMAL);

    /// Negative, 0 or positive. Different forms give the difference of their indexes. Mail addresses and DNS
    /// names are compared without regard to case. A name without a selection equals only itself.
    static int compare(const VEXASNGeneralName& a, const VEXASNGeneralName& b);
    /// The same, with `name` taken as a directoryName.
    static int compare(const VEXASNGeneralName& a, const VEXASNx500Name& name);
    /// Compares the scheme without regard to case, and everything from the first colon on exactly.
    static int compareURI(const VEXASNIA5String& a, const VEXASNIA5String& b);

    VEXASNImplicit<VEXASNOtherName, VEXASN_CONTEXT, 0> otherName;
    VEXASNImplicit<VEXASNIA5String, VEXASN_CONTEXT, 1> rfc822Name;
    VEXASNImplicit<VEXASNIA5String, VEXASN_CONTEXT, 2> dNSName;
    VEXASNExplicit<VEXASNx500Name, VEXASN_CONTEXT, 4> directoryName;
    VEXASNImplicit<VEXASNEDIPartyName, VEXASN_CONTEXT, 5> ediPartyName;
    VEXASNImplicit<VEXASNIA5String, VEXASN_CONTEXT, 6> uniformResourceIdentifier;
    VEXASNImplicit<VEXASNOctetString, VEXASN_CONTEXT, 7> iPAddress;
    VEXASNImplicit<VEXASNObjectID, VEXASN_CONTEXT, 8> registeredID;
};

/// GeneralNames: the value of the subject and issuer alternative name extensions.
using VEXASNGeneralNames = VEXASNSequenceOf<VEXASNGeneralName>;
