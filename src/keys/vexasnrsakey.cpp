/*
 * Lays out the RSA public and private keys as PKCS #1 orders them. The members are all INTEGERs,
 * so two of them swapped would still parse, but into the wrong numbers.
 */
#include <vex/keys/vexasnrsakey.h>

VEXASNRSAPublicKey::VEXASNRSAPublicKey(VEXASNSecurityType security) : VEXASNSequence(security) {
    register_children({&modulus, &publicExponent});
}

VEXASNRSAPrivateKey::VEXASNRSAPrivateKey(VEXASNSecurityType security) : VEXASNSequence(security) {
    register_children({&version, &modulus, &publicExponent, &privateExponent, &prime1, &prime2, &exponent1,
                       &exponent2, &coefficient});
}
