#include "support/x509.h"

namespace test {

Signer::Signer() {
    openssl("genpkey -algorithm ed25519 -out signer.key");
}

void Signer::identify(VEXASNAlgorithmID& algorithm) const {
    constexpr unsigned long ed25519[] = {1, 3, 101, 112};
    algorithm.algorithm.set_value(ed25519);
}

void Signer::publicKey(VEXASNSubjectPublicKeyInfo& key) const {
    openssl("pkey -in signer.key -pubout -outform DER -out public-key");
    VEXASNUtility::setDEREncoding(read("public-key").get(), key);
}

void Signer::sign(const VEXASNObject& signedPart, VEXASNAlgorithmID& algorithm,
                  VEXASNBitString& signature) const {
    write("signed-part", VEXASNUtility::getDEREncoding(signedPart));
    openssl("pkeyutl -sign -rawin -inkey signer.key -in signed-part -out signature");
    identify(algorithm);
    VEXASNUtility::setASNBitString(signature, read("signature"));
}

}  // namespace test
