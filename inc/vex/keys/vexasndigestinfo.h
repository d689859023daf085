#pragma once

#include <vex/asn1/vexasnoctetstring.h>
#include <vex/x509/vexasnalgorithmid.h>

/// DigestInfo (PKCS #1; RFC 8017, 9.2): what an RSA signature signs, and the MAC of a PKCS #12 file.
class VEXASNDigestInfo : public VEXASNSequence {
public:
    explicit VEXASNDigestInfo(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNAlgorithmID digestAlgorithm;
    VEXASNOctetString digest;
};
