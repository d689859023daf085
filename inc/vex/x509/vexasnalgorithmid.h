#pragma once

#include <vex/asn1/vexasnany.h>
#include <vex/asn1/vexasnbitstring.h>
#include <vex/asn1/vexasncomposite.h>
#include <vex/asn1/vexasnobjectid.h>

/// AlgorithmIdentifier (RFC 5280, 4.1.1.2).
class VEXASNAlgorithmID : public VEXASNSequence {
public:
    explicit VEXASNAlgorithmID(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNObjectID algorithm;
    VEXASNAny parameters;  ///< OPTIONAL; kept undecoded. Set it by having it `read` an encoding.
};

/// SubjectPublicKeyInfo (RFC 5280, 4.1.2.7).
class VEXASNSubjectPublicKeyInfo : public VEXASNSequence {
public:
    explicit VEXASNSubjectPublicKeyInfo(VEXASNSecurityType security = VEXASN_NORMAL);

    VEX_ASN_IDENTITY()

    VEXASNAlgorithmID algorithm;
    VEXASNBitString subjectPublicKey;
};
