// Uses the provider from the destructor of a static that is older than the provider. Built WITH_OPENSSL, the
// program has libcrypto itself, which then cleans up before that destructor runs.

#include <vex/zrt.h>

#ifdef WITH_OPENSSL
#include <openssl/crypto.h>
#endif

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

int main() {
    late.keys = VEXKRYUtility::generateKeyPair_RSA(1024);
    const VEXKRYAlgorithmFactory& provider = VEXKRYUtility::getDefaultAlgorithmFactory();
    late.signer.reset(provider.make_SHA256WithRSA_SignatureAlgorithm(late.keys.getPrivateKey()));
    late.signer->signDataInit();
#ifdef WITH_OPENSSL
    OPENSSL_atexit([] { std::cout << "cleaned up, "; });
#endif
}
