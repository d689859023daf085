#pragma once

#include <vex/asn1/vexasnlist.h>
#include <vex/asn1/vexasnobjectid.h>
#include <vex/asn1/vexasnoctetstring.h>
#include <vex/asn1/vexasnprimitive.h>

/// Extension (RFC 5280, 4.1.2.9) of a certificate, a CRL or a CRL entry. `extnValue` holds the DER of the
/// value: the caller looks at `extnID` and decodes it with the class that belongs to it.
class VEXASNx509Extension : public VEXASNSequence {
public:
    explicit VEXASNx509Extension(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNObjectID extnID;
    VEXASNBoolean critical;  ///< DEFAULT FALSE, and OPTIONAL
    VEXASNOctetString extnValue;
};

/// Extensions (RFC 5280, 4.1).
class VEXASNx509Extensions : public VEXASNSequenceOf<VEXASNx509Extension> {
public:
    using VEXASNSequenceOf::VEXASNSequenceOf;
};
