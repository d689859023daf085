// The validator's revocation walk by itself, for paths that libcrypto does not build today.

#include <gtest/gtest.h>

#include "validator/revocation.h"

using namespace validator;

namespace {

// A CRL's signer whose path is only the certificate that the CRL covers leaves the walk an empty rest.
TEST(RevocationWalk, PassesAPathWithNothingBelowItsAnchor) {
    for (const bool canCheck : {false, true}) {
        VEXVALMethod::X509 method(nullptr, nullptr, nullptr);
        if (canCheck)
            method.crlClient = new VEXHttpCRLClient(1000, 1);
        Objects objects;
        Sources sources(method, objects);
        Pool pool(sources, {});
        Revocation revocation(sources, pool);
        const Certificate anchor(X509_new());
        for (const Certificates& path : {Certificates{}, Certificates{anchor.get()}}) {
            EXPECT_TRUE(revocation.check(path).passed()) << canCheck << path.size();
            EXPECT_TRUE(revocation.unchecked().empty()) << canCheck << path.size();
        }
    }
}

}  // namespace
