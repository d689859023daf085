// Uses the provider from the destructor of a static that is older than the provider. With an argument, the
// program starts libcrypto itself, which then cleans up before that destructor runs.

#include <vex/zrt.h>

#include <openssl/crypto.h>

#include <iostream>
#include <memory>

namespace {

struct LateUser {
    ~LateUser() {
        try {
            const VEXBuffer signature = signer->signData(message);
            if (VEXKRYUtility::verifyData_SHA256WithRSA(keys.getPublicKey(), message, signature.get()))
                std::cout << "verified";
        } catch (const VEXException& failure) {
            std::cout << failure.getInstanceName();
        }
    }

    const VEXASNCBuffer message{"good night"};
    VEXKRYKeyPair keys;
    std::unique_ptr<VEXKRYSignatureAlgorithm> signer;
} late;

}  // namespace

int main(int argc, char** /*argv*/) {
    if (argc > 1)
        OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    late.keys = VEXKRYUtility::generateKeyPair_RSA(1024);
    const VEXKRYAlgorithmFactory& provider = VEXKRYUtility::getDefaultAlgorithmFactory();
    late.signer.reset(provider.make_SHA256WithRSA_SignatureAlgorithm(late.keys.getPrivateKey()));
    late.signer->signDataInit();
}
