#pragma once

#include <vex/asn1/vexasncomposite.h>
#include <vex/asn1/vexasninteger.h>

/// RSAPublicKey (PKCS #1; RFC 8017, A.1.1).
class VEXASNRSAPublicKey : public VEXASNSequence {
public:
    explicit VEXASNRSAPublicKey(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNInteger modulus;
    VEXASNInteger publicExponent;
};

/// RSAPrivateKey (PKCS #1; RFC 8017, A.1.2) with two primes. A key with more gives ASN_UNCONSUMED_DATA.
class VEXASNRSAPrivateKey : public VEXASNSequence {
public:
    explicit VEXASNRSAPrivateKey(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNInteger version;
    VEXASNInteger modulus;
    VEXASNInteger publicExponent;
    VEXASNInteger privateExponent;
    VEXASNInteger prime1;
    VEXASNInteger prime2;
    VEXASNInteger exponent1;
    VEXASNInteger exponent2;
    VEXASNInteger coefficient;
};
