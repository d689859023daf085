// Signatures of data, certificates and requests.

#include <algorithm>
#include <cstdio>

#include "crypto/fixtures.h"
#include "support/pki.h"
#include "support/roots.h"
#include "support/trace.h"
#include "support/x509.h"

// After the library's headers, whose names of digests libcrypto's functions would shadow.
#include <openssl/x509.h>

namespace test {
namespace {

using Certificate = VEXASNx509Certificate;

TEST(Signature, PassesBothWaysWithOpenssl) {
    // The rows below refer to these folders, so both have to outlive the table.
    const KeyFolder rsa, dsa(Key::ALGORITHM_DSA);
    const struct {
        std::string digest;
        const KeyFolder& keys;
        decltype(&Crypto::signData_SHA1WithRSA) sign;
        decltype(&Crypto::verifyData_SHA1WithRSA) verify;
    } cases[] = {
#define SCHEME(hash, KIND, keys) \
    {#hash, keys, Crypto::signData_##hash##With##KIND, Crypto::verifyData_##hash##With##KIND}
#define BOTH(hash) SCHEME(hash, RSA, rsa), SCHEME(hash, DSA, dsa)
        SCHEME(MD5, RSA, rsa), BOTH(SHA1), BOTH(SHA224), BOTH(SHA256), BOTH(SHA384), BOTH(SHA512),
    };
    for (const auto& [digest, keys, sign, verify] : cases) {
        const VEXBuffer theirs = keys.output("dgst -" + digest + " -sign key.pem", abc);
        // Three outcomes for one signature by OpenSSL: it fits the data, it does not fit data cut
        // to two letters, and an empty signature gives false rather than an exception.
        EXPECT_TRUE(verify(keys.publicKey, abc, theirs.get(), nullptr)) << digest;
        EXPECT_FALSE(verify(keys.publicKey, abc.first(2), theirs.get(), nullptr)) << digest;
        EXPECT_FALSE(verify(keys.publicKey, abc, {}, nullptr)) << digest;

        // DSA signatures contain a random number, so ours cannot be compared with OpenSSL's.
        // OpenSSL verifies it instead, taking the public key from the private key file.
        keys.write("ours", sign(keys.privateKey, abc, nullptr));
        EXPECT_EQ(text(keys.output("dgst -" + digest + " -prverify key.pem -signature ours", abc)),
                  "Verified OK\n");
    }
}

// Builds an identifier without parameters: a sequence holding one object identifier. The arcs
// 2b0e03021d, for example, become 30 07 06 05 2b0e03021d.
std::unique_ptr<VEXASNAlgorithmID> algorithm(const char* arcs) {
    return vex::decoded<VEXASNAlgorithmID>(unhex(element("30", element("06", arcs))));
}

// Some schemes have two identifiers, so SHA-1 appears twice for RSA and twice for DSA. Signing
// goes by the identifier, and the check goes through the function that is fixed to one scheme, so
// a wrong choice of digest would show.
TEST(Signature, TheIdentifierChoosesTheScheme) {
    const KeyFolder rsa, dsa(Key::ALGORITHM_DSA);
    const struct {
        const char* arcs;
        const KeyFolder& keys;
        decltype(&Crypto::verifyData_SHA1WithRSA) verify;
    } cases[] = {
        {"2a864886f70d010104", rsa, Crypto::verifyData_MD5WithRSA},
        {"2a864886f70d010105", rsa, Crypto::verifyData_SHA1WithRSA},
        {"2b0e03021d", rsa, Crypto::verifyData_SHA1WithRSA},
        {"2a8648ce380403", dsa, Crypto::verifyData_SHA1WithDSA},
        {"2b0e03021b", dsa, Crypto::verifyData_SHA1WithDSA},
        {"2a864886f70d01010e", rsa, Crypto::verifyData_SHA224WithRSA},
        {"2a864886f70d01010b", rsa, Crypto::verifyData_SHA256WithRSA},
        {"2a864886f70d01010c", rsa, Crypto::verifyData_SHA384WithRSA},
        {"2a864886f70d01010d", rsa, Crypto::verifyData_SHA512WithRSA},
    };
    VEXASNBitString signature;
    for (const auto& [arcs, keys, verify] : cases) {
        Crypto::signData(*vex::decoded<VEXASNPrivateKeyInfo>(keys.privateKey.getKeyBlob()), *algorithm(arcs),
                         abc, signature);
        EXPECT_TRUE(verify(keys.publicKey, abc, vex::viewOf(signature), nullptr)) << arcs;
        // The identifier has to select the same scheme on the verifying side, this time from the
        // same bit string.
        EXPECT_TRUE(Crypto::verifyData(keys.publicKey, *algorithm(arcs), abc, signature)) << arcs;
    }
    // PSS is an identifier that the utility does not support, and yet the first two calls report
    // the key. The kind of key is therefore checked before the algorithm: signing needs a private
    // key, verifying a public one.
    const auto pss = algorithm("2a864886f70d01010a");
    EXPECT_ERROR(Crypto::signData(rsa.publicKey, *pss, abc, signature), VEXKRYException,
                 VEXKRY_ERR_INVALID_KEY);
    EXPECT_ERROR(Crypto::verifyData(rsa.privateKey, *pss, abc, signature), VEXKRYException,
                 VEXKRY_ERR_INVALID_KEY);
    EXPECT_ERROR(Crypto::verifyData(rsa.publicKey, *pss, abc, signature), VEXKRYException,
                 VEXKRY_ERR_INVALID_ALGORITHM);
}

TEST(CertificateSignature, EveryRsaRootIsSelfSignedUntilItIsChanged) {
    int rsaRoots = 0;
    for (const Root& root : roots()) {
        const auto certificate = vex::decoded<Certificate>(root.der);
        VEXASNTBSCertificate& signedPart = certificate->tbsCertificate;
        const bool isRsa = signedPart.subjectPublicKeyInfo.algorithm.algorithm.is_equal(VEXASNOID::VALUE_RSA);
        rsaRoots += isRsa;
        // Roots with other keys are expected to come out as not self-signed, even though they are:
        // for a key type without a matching verification the answer is false and not an exception.
        EXPECT_EQ(Crypto::isSelfSigned(*certificate), isRsa) << root.name;
        // The signature covers the serial number, so changing that value in memory must be noticed
        // although the certificate was read from good octets.
        signedPart.serialNumber.set_value(424242);
        EXPECT_FALSE(Crypto::isSelfSigned(*certificate)) << root.name;
    }
    // Keeps the test from passing on an empty or nearly empty list of roots.
    EXPECT_GT(rsaRoots, 50);
}

TEST(CertificateSignature, NeedsTheIssuersKey) {
    Pki pki;
    const auto root = vex::decoded<Certificate>(pki.issueRoot("root"));
    const auto leaf = vex::decoded<Certificate>(pki.issue("leaf", "root"));
    const EmptyFactory empty;
    EXPECT_TRUE(Crypto::isSignedBy(*leaf, *root));
    // The optional last argument replaces the default factory. When it offers no verification the
    // answer is false, even for a certificate that is signed by this issuer.
    EXPECT_FALSE(Crypto::isSignedBy(*leaf, *root, &empty));
    EXPECT_FALSE(Crypto::isSignedBy(*root, *leaf));
    EXPECT_FALSE(Crypto::isSelfSigned(*leaf));
    // A certificate without values cannot be encoded, so there is nothing to verify, and this is
    // an error rather than a false.
    EXPECT_THROW(Crypto::isSelfSigned(Certificate()), VEXASNException);

    const auto request = vex::decoded<VEXASNCertificationRequest>(pki.request("leaf"));
    EXPECT_TRUE(Crypto::isCertReqSigned(*request));
    EXPECT_FALSE(Crypto::isCertReqSigned(*request, &empty));
    // The version is part of what the requester signed, so another value breaks the signature.
    request->certificationRequestInfo.version.set_value(1);
    EXPECT_FALSE(Crypto::isCertReqSigned(*request));
}

// libcrypto's verdict on a self-signed certificate.
bool libcryptoVerifies(const VEXBuffer& der) {
    // d2i_X509 moves the pointer it is given past what it read, hence a variable of its own. It
    // returns null for unreadable input, which the return statement tests first.
    const unsigned char* octets = der.getValue();
    const std::unique_ptr<X509, void (*)(X509*)> certificate(
        d2i_X509(nullptr, &octets, static_cast<long>(der.getLength())), X509_free);
    // X509_verify can also return a negative number on failure, so only 1 counts as success.
    return certificate && X509_verify(certificate.get(), X509_get0_pubkey(certificate.get())) == 1;
}

const std::string sha256 = "300d06092a864886f70d01010b0500";

/// The hex of a signed part after its serial number: SHA-256 with RSA, the subject and issuer "CN=A", and the
/// key of `keys`.
std::string afterTheSerialNumber(const KeyFolder& keys) {
    // One time serves as both start and end of validity, so these certificates are valid for a
    // single instant. The tests that use them still expect a good verdict, so the dates play no
    // part in it.
    const std::string name = "300c310a300806035504030c0141", time = "170d3230303130313030303030305a";
    return sha256 + name + element("30", time + time) + name + hex(keys.publicKey.getKeyBlob());
}

// The algorithm stands in a certificate twice, and the signature covers the inner copy but not the
// outer one. Both have to be equal down to the parameters: the last row names the same algorithm
// and lacks just its NULL, and still it must fail.
TEST(CertificateSignature, NeedsTheAlgorithmThatWasSigned) {
    Pki pki;
    const VEXBuffer root = pki.issueRoot("root");
    const struct {
        const char* what;
        std::string outer;
        const char* digest;
        bool signs;
    } cases[] = {
        {"as issued", sha256, "sha256", true},
        {"MD5", "300d06092a864886f70d0101040500", "md5", false},
        {"SHA-1", "300d06092a864886f70d0101050500", "sha1", false},
        {"SHA-256 without its NULL", "300b06092a864886f70d01010b", "sha256", false},
    };
    for (const auto& [what, outer, digest, signs] : cases) {
        const VEXBuffer certificate = pki.withOuterAlgorithm(root, outer, digest, "root");
        // Asking libcrypto first shows that the certificate is what the row says, before the
        // library is judged by it.
        ASSERT_EQ(libcryptoVerifies(certificate), signs) << what;
        EXPECT_EQ(Crypto::isSelfSigned(*vex::decoded<Certificate>(certificate)), signs) << what;
    }
}

TEST(CertificateSignature, DsaSignsWithEachDigestThatOpensslOffers) {
    const KeyFolder keys(Key::ALGORITHM_DSA);
    // The root certificates above cover RSA. Here OpenSSL writes the certificate and its
    // identifier itself, once for each of the three digests.
    for (const std::string digest : {"sha1", "sha224", "sha256"}) {
        keys.openssl("req -x509 -key key.pem -subj /CN=dsa -days 1 -outform DER -out root.der -" + digest);
        const VEXBuffer root = keys.read("root.der");
        ASSERT_TRUE(libcryptoVerifies(root)) << digest;
        EXPECT_TRUE(Crypto::isSelfSigned(*vex::decoded<Certificate>(root))) << digest;
    }
}

// The first octet of a bit string's content says how many bits at its end are unused. An RSA
// signature is whole octets, so a count other than 0 must be refused, even when the bits concerned
// are zero and the encoding is otherwise proper.
TEST(CertificateSignature, RefusesASignatureThatLeavesBitsUnused) {
    const KeyFolder keys;
    const std::string rest = afterTheSerialNumber(keys);
    const auto hexOf = [](unsigned int number, int digits) {
        // Room for the eight hex digits of a 32-bit number and the final zero.
        char text[9];
        std::snprintf(text, sizeof text, "%0*x", digits, number);
        return std::string(text);
    };
    for (const unsigned int unused : {0U, 1U, 7U}) {
        // The first serial number whose signature ends in as many zero bits, which may then go unused.
        for (unsigned int serial = 0x100; serial < 0x7fff; ++serial) {
            // From 0x100 to 0x7ffe a serial number fits in two octets without a needless leading
            // zero and without setting the sign bit, so the fixed width of four digits is a proper
            // encoding.
            const std::string signedPart = element("30", element("02", hexOf(serial, 4)) + rest);
            const VEXBuffer signature =
                Crypto::signData_SHA256WithRSA(keys.privateKey, unhex(signedPart).get());
            // The mask covers the unused bits: 0 for none, so the first serial number will do, 1
            // for one bit and 127 for seven. In the last case about one signature in 128 passes.
            if ((signature.getValue()[signature.getLength() - 1] & ((1U << unused) - 1)) != 0)
                continue;
            const VEXBuffer certificate =
                unhex(element("30", signedPart + sha256 + element("03", hexOf(unused, 2) + hex(signature))));
            EXPECT_EQ(libcryptoVerifies(certificate), unused == 0) << unused;
            EXPECT_EQ(Crypto::isSelfSigned(*vex::decoded<Certificate>(certificate)), unused == 0) << unused;
            // One certificate for each count is enough. Without this the loop would go on signing
            // for the other serial numbers.
            break;
        }
    }
}

TEST(RequestSignature, IsCheckedOverTheOctetsOfTheInfoAsSent) {
    Pki pki;
    pki.issueRoot("root");
    pki.issue("leaf", "root");
    // These octets are not what DER would give for the same values, so a check that encoded the
    // values afresh would come to the wrong answer.
    const VEXBuffer lengthened = pki.lengthened(pki.request("leaf"), "leaf");
    pki.write("request.der", lengthened);
    ASSERT_EQ(pki.attempt("openssl req -inform DER -in request.der -verify -noout").status, 0);
    const auto request = vex::decoded<VEXASNCertificationRequest>(lengthened);
    EXPECT_TRUE(Crypto::isCertReqSigned(*request));
    // Writing the request must give back the octets as read, or whoever receives it next could not
    // verify it.
    EXPECT_EQ(hex(VEXASNUtility::getDEREncoding(*request)), hex(lengthened));
    VEXASNInteger& version = request->certificationRequestInfo.version;
    // With a changed value the octets that were read no longer describe the request, so they must
    // not vouch for it.
    version.set_value(1);
    EXPECT_FALSE(Crypto::isCertReqSigned(*request));
    version.set_value(0);  // the octets hold the values again
    EXPECT_TRUE(Crypto::isCertReqSigned(*request));
}

TEST(CertificateSignature, VerifiesEachEncodingOnce) {
    Pki pki;
    const auto root = vex::decoded<Certificate>(pki.issueRoot("root"));
    const auto leaf = vex::decoded<Certificate>(pki.issue("leaf", "root"));
    // Counts verifications through the trace of the crypto component. It depends on the exact text
    // of the trace entry, so renaming that entry would turn the counts to 0.
    const auto verificationsIn = [](const std::function<void()>& check) {
        const auto entries = tracedBy(VEX_COMPONENT_CRYPTO, VEX_LEVEL_ENTRY, check);
        return std::count_if(entries.begin(), entries.end(), [](const std::string& entry) {
            return entry.find("verifyData(spki)") != entry.npos;
        });
    };
    // A match ends the search at the first encoding. A mismatch is final only after three
    // verifications, whether the key is wrong, as in the second check, or a value has changed, as
    // in the third.
    EXPECT_EQ(verificationsIn([&] { EXPECT_TRUE(Crypto::isSignedBy(*leaf, *root)); }), 1);
    EXPECT_EQ(verificationsIn([&] { EXPECT_FALSE(Crypto::isSignedBy(*root, *leaf)); }), 3);
    root->tbsCertificate.serialNumber.set_value(7);
    EXPECT_EQ(verificationsIn([&] { EXPECT_FALSE(Crypto::isSelfSigned(*root)); }), 3);
}

TEST(CertificateSignature, AcceptsEncodingsThatAreNotDer) {
    const KeyFolder keys;
    const std::string middle = afterTheSerialNumber(keys);
    // Each flag is either empty or an explicit FALSE. DER leaves out a value that equals its
    // default, so writing FALSE is the oddity. The two flags are separate because an encoder may
    // do it for one extension and not for another.
    const auto v3 = [&](const std::string& keyIdFlag, const std::string& usageFlag) {
        const std::string extensions = element("30", "0603551d0e" + keyIdFlag + "0403040101") +
                                       element("30", "0603551d0f" + usageFlag + "040403020780");
        return "a003020102"
               "020101" +
               middle + element("a3", element("30", extensions));
    };
    const struct {
        const char* oddity;
        std::string content;
    } cases[] = {
        {"explicit version 1",
         "a003020100"
         "020101" +
             middle},
        {"explicit FALSE, but not for the key identifier", v3("", "010100")},
        {"explicit FALSE everywhere", v3("010100", "010100")},
        {"explicit FALSE for the key identifier only", v3("010100", "")},
        {"a long length", "02810101" + middle},
    };
    for (const auto& [oddity, content] : cases) {
        const std::string signedPart = element("30", content);
        // OpenSSL signs the octets as they stand here, oddity included, so the signature does not
        // fit a DER encoding of the same values.
        const std::string signature = hex(keys.output("dgst -sha256 -sign key.pem", unhex(signedPart)));
        const auto certificate = vex::decoded<Certificate>(
            unhex(element("30", signedPart + sha256 + element("03", "00" + signature))));
        EXPECT_TRUE(Crypto::isSelfSigned(*certificate)) << oddity;
        // A copy must verify as well, so copying has to keep more than the values.
        EXPECT_TRUE(Crypto::isSelfSigned(*vex::copyOf(*certificate))) << oddity;
        // The serial number was 1 in each case, so 2 is a real change, and the kept octets must no
        // longer count.
        certificate->tbsCertificate.serialNumber.set_value(2);
        EXPECT_FALSE(Crypto::isSelfSigned(*certificate)) << oddity;
    }
    // Signed as DER, then re-encoded on the way: the values are still those that the issuer signed.
    const std::string der = element("30", "020101" + middle);
    const std::string signature = hex(keys.output("dgst -sha256 -sign key.pem", unhex(der)));
    // The reverse case: the signature is over DER, but the serial number 1 now has its length in
    // the long form, 81 01. The octets as read do not verify; DER made from the values does.
    const std::string read =
        element("30", element("30", "02810101" + middle) + sha256 + element("03", "00" + signature));
    const auto reencoded = vex::decoded<Certificate>(unhex(read));
    EXPECT_TRUE(Crypto::isSelfSigned(*reencoded));
    EXPECT_EQ(test::der(*reencoded), read);  // for a store keeps what it is given
}

TEST(CertificateSignature, TrustsTheOctetsAsReadOnlyWhileTheyHoldTheValues) {
    Pki pki;
    const auto root = vex::decoded<Certificate>(pki.issueRoot("root"));
    const VEXBuffer leaf =
        pki.issue("leaf", "root", {"keyUsage=digitalSignature\nsubjectKeyIdentifier=hash\n"});
    for (const auto& [form, der] : pki.signedForms(leaf, "root")) {
        // Confirms with OpenSSL that each form is properly signed before anything is changed.
        ASSERT_TRUE(pki.verifies(der, "root")) << form;
        for (const Change change : changes) {
            const auto changed = readAndChanged(der, change);
            EXPECT_EQ(Crypto::isSignedBy(*changed, *root), keepsTheValues(change))
                << form << ", " << nameOf(change);
            // What is written, and so copied, is what the issuer signed while it holds the values, unless the
            // caller asked for DER, which a long length does not survive.
            const bool asSigned = keepsTheValues(change) && change != Change::BUG56_OFF;
            // Once the caller asks for DER, the copy holds DER made from the values. That verifies
            // if the issuer signed those octets. For the form with a long length neither condition
            // holds, so the copy is expected to fail.
            const bool derSurvives = change == Change::BUG56_OFF && std::string(form) != "a long length";
            EXPECT_EQ(Crypto::isSignedBy(*vex::copyOf(*changed), *root), asSigned || derSurvives)
                << form << ", " << nameOf(change);
            // Read as an implication: if the octets are still the signed ones, then OpenSSL must
            // accept what is written too.
            EXPECT_TRUE(!asSigned || pki.verifies(VEXASNUtility::getDEREncoding(*changed), "root")) << form;
        }
    }
}

TEST(CertificateSignature, ChecksWhatIsWrittenWhateverIsDoneToTheCallersCopy) {
    Pki pki;
    const auto root = vex::decoded<Certificate>(pki.issueRoot("root"));
    const VEXBuffer lengthened = pki.lengthened(pki.issue("leaf", "root"), "root");
    const auto certificate = vex::decoded<Certificate>(lengthened);
    // This member is open to callers, who can overwrite it through the reference. The test does so
    // to show that neither the verdict nor the output depends on it.
    VEXASNBuffer& readEncoding = certificate->tbsCertificate.readEncoding;
    const VEXBuffer values = VEXASNUtility::getValuesDEREncoding(certificate->tbsCertificate);
    // First nothing at all, then DER of the same values, which differs from the lengthened octets
    // that were signed. The second round starts from the certificate as the first one left it.
    for (const VEXASNCBuffer& replacement : {VEXASNCBuffer(), values.get()}) {
        readEncoding.set(replacement.data(), replacement.size());
        EXPECT_TRUE(Crypto::isSignedBy(*certificate, *root)) << replacement.size();
        EXPECT_EQ(hex(VEXASNUtility::getDEREncoding(*certificate)), hex(lengthened));
    }
}

}  // namespace
}  // namespace test
