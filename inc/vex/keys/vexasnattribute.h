#pragma once

#include <vex/asn1/vexasnany.h>
#include <vex/asn1/vexasnlist.h>
#include <vex/asn1/vexasnobjectid.h>

/// Attribute (RFC 2986, 4.1), with the types of PKCS #9 (RFC 2985).
class VEXASNAttribute : public VEXASNSequence {
public:
    explicit VEXASNAttribute(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNObjectID type;
    VEXASNAny value;  ///< the whole SET OF values, undecoded
};

/// SET OF Attribute, written in the order in which they were added or read.
class VEXASNAttributes : public VEXASNSetOf<VEXASNAttribute> {
public:
    using VEXASNSetOf::VEXASNSetOf;

    /// An OPTIONAL set without elements writes nothing. That does not hold under an IMPLICIT tag, where an
    /// empty set that is present is written.
    int write(VEXASNBuffer& out) const override;
};
