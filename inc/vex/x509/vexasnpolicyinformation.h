#pragma once

// The elements of the certificate policies and policy mappings extensions, whose values are a SEQUENCE OF
// VEXASNPolicyInformation and a SEQUENCE OF VEXASNPolicyMapping.

#include <vex/asn1/vexasncharstring.h>
#include <vex/asn1/vexasnchoice.h>
#include <vex/asn1/vexasninteger.h>
#include <vex/asn1/vexasnlist.h>
#include <vex/asn1/vexasnobjectid.h>

/// DisplayText (RFC 5280, 4.2.1.4): an IA5String, VisibleString, BMPString or UTF8String, of any length. A
/// PrintableString is accepted too, and chosen for new text that fits one.
class VEXASNDisplayText : public VEXASNCharString {
public:
    explicit VEXASNDisplayText(VEXASNSecurityType security = VEXASN_NORMAL) : VEXASNCharString(security) {}

    bool check_type(unsigned long tag, int tagClass) const override;
    bool check_accepted_codeset(unsigned long codeset) const override;
    bool check_preferred_codeset(unsigned long codeset) const override;
};

/// NoticeReference (RFC 5280, 4.2.1.4).
class VEXASNNoticeReference : public VEXASNSequence {
public:
    explicit VEXASNNoticeReference(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNDisplayText organization;
    VEXASNSequenceOf<VEXASNInteger> noticeNumbers;
};

/// UserNotice (RFC 5280, 4.2.1.4).
class VEXASNUserNotice : public VEXASNSequence {
public:
    explicit VEXASNUserNotice(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNNoticeReference noticeRef;  ///< OPTIONAL
    VEXASNDisplayText explicitText;   ///< OPTIONAL
};

/// Qualifier (RFC 5280, 4.2.1.4).
class VEXASNPolicyQualifier : public VEXASNChoice {
public:
    /// The indexes for `select` and `selected`.
    enum Alternative : int { CPS_URI, USER_NOTICE };

    explicit VEXASNPolicyQualifier(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNIA5String cPSuri;
    VEXASNUserNotice userNotice;
};

/// PolicyQualifierInfo (RFC 5280, 4.2.1.4). The qualifier is known by its form; nothing checks that
/// `policyQualifierId` agrees.
class VEXASNPolicyQualifierInfo : public VEXASNSequence {
public:
    explicit VEXASNPolicyQualifierInfo(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNObjectID policyQualifierId;
    VEXASNPolicyQualifier qualifier;
};

/// PolicyInformation (RFC 5280, 4.2.1.4).
class VEXASNPolicyInformation : public VEXASNSequence {
public:
    explicit VEXASNPolicyInformation(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNObjectID policyIdentifier;
    VEXASNSequenceOf<VEXASNPolicyQualifierInfo> policyQualifiers;  ///< OPTIONAL
};

/// One element of PolicyMappings (RFC 5280, 4.2.1.5).
class VEXASNPolicyMapping : public VEXASNSequence {
public:
    explicit VEXASNPolicyMapping(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNObjectID issuerDomainPolicy;
    VEXASNObjectID subjectDomainPolicy;
};
