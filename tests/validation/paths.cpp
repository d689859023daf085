/*
 * Tests how the native validator finds a path to an anchor and which code it gives when there is
 * none or the path is faulty. Certificates reach it in two ways: as sources installed with use(),
 * or offered with the call, and several tests run the same case through both. Unless a test calls
 * use(), the root is the trust point and "ca" lies in the certificate source. A name must be
 * issued before it can serve as an issuer, and serial numbers follow the order of issue.
 */
#include <gmock/gmock.h>
#include <openssl/err.h>

#include <cstdlib>

#include "fixture.h"
#include "support/asn1.h"
#include "support/x509.h"

using namespace test;
using testing::HasSubstr;

namespace {

using Path = NativeValidator;

TEST_F(Path, EachFaultOfTheCertificateHasItsCode) {
    const VEXBuffer good = pki.issue("good", "ca"), stranger = pki.issueRoot("stranger");
    const VEXBuffer foreign = pki.issue("foreign", "stranger");
    // Signs itself with its own key but bears the root's name, so a match by name alone would take
    // it for the anchor.
    const VEXBuffer impostor =
        pki.issue("impostor", "impostor", {caExtensions, -days, days, "/O=Test/CN=root"});
    const CertificateProfile ecdsa{"", -days, days, "", "-newkey ec -pkeyopt ec_paramgen_curve:P-256"};
    // `further` helps to build a path but lends no trust: "foreign" has no chain without the
    // stranger, and with it a chain to a root that is not trusted. "dupe" names the trusted root
    // as its issuer though the impostor signed it, hence the signature code.
    const struct {
        VEXBuffer certificate;
        Ders further;
        int code;
    } cases[] = {
        {good, {}, 0},
        {root, {}, 0},
        {good, {stranger, impostor, good}, 0},
        {pki.issue("ecdsa", "ca", ecdsa), {}, 0},
        {pki.issue("expired", "ca", {"", -2 * days, -days}), {}, VEXVAL_ERR_CERT_EXPIRED},
        {pki.issue("early", "ca", {"", days, 2 * days}), {}, VEXVAL_ERR_CERT_NOT_YET_VALID},
        {forged(good), {}, VEXVAL_ERR_SIGNATURE_MISMATCH},
        {pki.issue("odd", "ca", {"1.2.3.4=critical,ASN1:NULL"}), {}, VEXVAL_ERR_UNKNOWN_CRIT_XTNS},
        {foreign, {}, VEXVAL_ERR_NO_CHAIN_BUILT},
        {foreign, {stranger}, VEXVAL_ERR_ROOT_NOT_TRUSTED},
        {impostor, {}, VEXVAL_ERR_ROOT_NOT_TRUSTED},
        {pki.issue("dupe", "impostor"), {impostor}, VEXVAL_ERR_SIGNATURE_MISMATCH},
    };
    for (const auto& [certificate, further, code] : cases)
        EXPECT_EQ(validate(certificate, further), code) << method->validationLog;
    // A blank certificate has no valid encoding. The validator is called directly, so the
    // fixture's expectations about the log do not apply here.
    EXPECT_EQ(validator->validateCertificate(VEXASNx509Certificate(), nullptr), VEXVAL_ERR_ASN_ERROR);
}

TEST_F(Path, TrustsTheOctetsAsReadOnlyWhileTheyHoldTheValues) {
    const VEXBuffer leaf =
        pki.issue("leaf", "ca", {"keyUsage=digitalSignature\nsubjectKeyIdentifier=hash\n"});
    for (const auto& [form, der] : pki.signedForms(leaf, "ca")) {
        // Each form is read and then altered in memory. If the values still are what was signed,
        // the octets as read may be used; otherwise the signature must fail, even though those
        // octets would still verify.
        for (const Change change : changes) {
            EXPECT_EQ(validate(*readAndChanged(der, change)),
                      keepsTheValues(change) ? 0 : VEXVAL_ERR_SIGNATURE_MISMATCH)
                << form << ", " << nameOf(change) << ": " << method->validationLog;
        }
    }
}

TEST_F(Path, ValidatesWhatItsIssuerSignedThoughItsValuesHaveNoDer) {
    const VEXBuffer leaf =
        pki.withTwoArcs(pki.issue("odd", "ca", {"subjectKeyIdentifier=hash\n"}), "odd", "ca");
    EXPECT_EQ(validate(leaf), 0) << method->validationLog;
    const auto certificate = vex::decoded<VEXASNx509Certificate>(leaf);
    // The decoded object goes through the other overload, so this shows that decoding keeps the
    // octets that were signed.
    EXPECT_EQ(validate(*certificate), 0) << method->validationLog;
    // Now the values differ from the octets that were read, so these may no longer vouch for the
    // certificate.
    giveThreeArcs(certificate->tbsCertificate);
    EXPECT_EQ(validate(*certificate), VEXVAL_ERR_SIGNATURE_MISMATCH) << method->validationLog;
}

TEST_F(Path, TrustsASignedPartAsReadUnderASignatureSetSince) {
    const VEXBuffer issuer = pki.issue(
        "ecdsa", "ca", {caExtensions, -days, days, "", "-newkey ec -pkeyopt ec_paramgen_curve:P-256"});
    // The issuer goes into the source because the overload used below takes no further
    // certificates.
    use(inMemory({root}), inMemory({ca, issuer}));
    // ECDSA signs the same octets differently each time, so the second is another signature that holds.
    const VEXBuffer leaf = pki.issue("leaf", "ecdsa");
    const VEXBuffer lengthened = pki.lengthened(leaf, "ecdsa");
    const auto certificate = vex::decoded<VEXASNx509Certificate>(lengthened);
    const auto resigned = vex::decoded<VEXASNx509Certificate>(pki.lengthened(leaf, "ecdsa"));
    unsigned char* signature = nullptr;
    unsigned long bits = 0;
    ASSERT_EQ(resigned->signatureValue.get_value(signature, bits), 0);
    ASSERT_EQ(certificate->signatureValue.set_value(signature, bits), 0);
    // Makes sure that the object no longer encodes to what was read; otherwise the replaced
    // signature would prove nothing.
    ASSERT_NE(der(*certificate), hex(lengthened));
    EXPECT_EQ(validate(*certificate), 0) << method->validationLog;
}

TEST_F(Path, EachLimitOfAnIssuerHasItsCode) {
    const std::string policy = "certificatePolicies=1.2.3.4\n",
                      required = "policyConstraints=requireExplicitPolicy:0\n";
    // The issuer's extensions go into an intermediate below the root, the subject's into a leaf
    // below that. Missing basicConstraints count like CA:false, and that fault is reported ahead
    // of a key usage without certificate signing, as the fourth row shows.
    const struct {
        std::string issuer, subject;
        int code;
    } cases[] = {
        {"basicConstraints=CA:false", "", VEXVAL_ERR_BASIC_CONTRAINTS_NOT_CA},
        {"", "", VEXVAL_ERR_BASIC_CONTRAINTS_NOT_CA},
        {"basicConstraints=critical,CA:true\nkeyUsage=cRLSign", "", VEXVAL_ERR_NO_SIGN_AUTH},
        {"basicConstraints=CA:false\nkeyUsage=cRLSign", "", VEXVAL_ERR_BASIC_CONTRAINTS_NOT_CA},
        {caExtensions + "nameConstraints=critical,excluded;DNS:bad.example",
         "subjectAltName=DNS:a.bad.example", VEXVAL_ERR_NAME_EXCLUDED},
        {caExtensions + "nameConstraints=critical,permitted;DNS:good.example",
         "subjectAltName=DNS:other.example", VEXVAL_ERR_NAME_NOT_PERMITTED},
        {caExtensions + "nameConstraints=critical,permitted;DNS:good.example",
         "subjectAltName=DNS:a.good.example", 0},
        {caExtensions + policy + required, policy, 0},
        {caExtensions + policy + required, "certificatePolicies=1.2.3.5",
         VEXVAL_ERR_CERT_POLICIES_NOT_ACCEPTABLE},
    };
    for (const auto& [issuer, subject, code] : cases) {
        // Every row reuses the name "sub", so the leaf must be issued before the next row replaces
        // its issuer.
        const VEXBuffer intermediate = pki.issue("sub", "root", {issuer});
        EXPECT_EQ(validate(pki.issue("leaf", "sub", {subject}), {intermediate}), code) << issuer;
    }

    // A path length of 0 permits no CA below "last": its own leaf passes, while the leaf below
    // "beyond" does not.
    const VEXBuffer last = pki.issue("last", "ca", {"basicConstraints=critical,CA:true,pathlen:0"});
    const VEXBuffer beyond = pki.issueCA("beyond", "last");
    EXPECT_EQ(validate(pki.issue("leaf", "last"), {last}), 0);
    EXPECT_EQ(validate(pki.issue("leaf", "beyond"), {last, beyond}),
              VEXVAL_ERR_BASIC_CONSTRAINTS_PATHLENGTH_EXCEEEDED);
}

TEST_F(Path, TheLogNamesTheCertificateAtFault) {
    // The fixture has issued the root and "ca" before, as 1001 and 1002, so this is 1003. The leaf
    // comes after it, and its number in the log would betray that the wrong certificate was named.
    const VEXBuffer expired = pki.issue("old", "root", {caExtensions, -2 * days, -days});
    EXPECT_EQ(validate(pki.issue("leaf", "old"), {expired}), VEXVAL_ERR_CERT_EXPIRED);
    EXPECT_THAT(method->validationLog.c_str(), HasSubstr("[Serial#=]1003[SubjectName=]CN=old,O=Test\r\n"));
}

TEST_F(Path, AnchorsComeOnlyFromTheTrustPoints) {
    const VEXBuffer leaf = pki.issue("leaf", "ca");
    // OpenSSL takes its default trust store from this variable. It is set before use() creates the
    // validator, so a validator that loaded the defaults would find the root there and accept the
    // leaf.
    setenv("SSL_CERT_FILE", pki.path("root.pem").c_str(), 1);
    // The root is at hand as a mere certificate, which must not make it an anchor.
    use(nullptr, inMemory({root, ca}));
    EXPECT_EQ(validate(leaf), VEXVAL_ERR_ROOT_NOT_TRUSTED);
    // The variable belongs to the whole process and would otherwise reach later tests.
    unsetenv("SSL_CERT_FILE");

    // An anchor need not be self-signed: the path ends at "ca", which is valid itself, while the
    // root above it is now unknown.
    use(inMemory({ca}), nullptr);
    EXPECT_EQ(validate(leaf), 0);
    EXPECT_EQ(validate(ca), 0);
    EXPECT_EQ(validate(root), VEXVAL_ERR_ROOT_NOT_TRUSTED);

    ScriptedSource broken;
    broken.crls = ScriptedSource::failing;
    use(&broken, nullptr);
    EXPECT_EQ(validate(leaf, {ca}), VEXVAL_ERR_NO_CHAIN_BUILT);
    // The fixture permits a single log line per failure, so the source's own error has to stand in
    // the same line as the code.
    EXPECT_THAT(method->validationLog.c_str(), HasSubstr("VEXDB_ERR_DB_CORRUPTION"));
}

TEST_F(Path, IsBuiltFromTheCertificateToItsAnchor) {
    const VEXBuffer sub = pki.issueCA("sub", "ca"), leaf = pki.issue("leaf", "sub");
    const auto certificate = vex::decoded<VEXASNx509Certificate>(leaf);
    // "ca" is left out here and must come from the source, so the path joins certificates from
    // both places.
    const std::unique_ptr<VEXASNCertificateContainer> further(newCertificates({root, sub}));
    const auto [chain, code] = validator->buildCertificateChain(*certificate, further.get());
    ASSERT_EQ(code, 0);
    // The order runs from the leaf to the anchor, whatever the order in which they were offered.
    EXPECT_EQ(take(chain), (Ders{leaf, sub, ca, root}));
    // No CRL source is installed, so the status of everything below the anchor stays open. The
    // anchor itself is not listed.
    EXPECT_EQ(unchecked(), "leaf sub ca ");

    // Without "sub" the issuer of the leaf cannot be found, and a failure of this kind brings no
    // chain.
    const auto failed = validator->buildCertificateChain(*certificate, nullptr);
    EXPECT_EQ(failed.rc, VEXVAL_ERR_NO_CHAIN_BUILT);
    EXPECT_EQ(failed.value, nullptr);
}

// Certificates that bear an issuer's name cost nothing to publish; only one that may have issued the
// certificate below is followed, so any number of them hides no path, nor the signature of a certificate
// that none of them has signed. openssl verify agrees.
TEST_F(Path, CertificatesNamedLikeTheIssuerDoNotHideIt) {
    const VEXBuffer leaf = pki.issue("leaf", "ca");
    Ders offered;
    std::string untrusted;
    // The decoys sign themselves with keys of their own, all under the name of "ca". The real one
    // is added last, so a search in order of arrival meets every decoy first.
    for (int index = 0; index < 110; ++index) {
        const std::string name = "decoy" + std::to_string(index);
        offered.push_back(pki.issue(name, name,
                                    {caExtensions, -days, 30 * days, "/O=Test/CN=ca",
                                     "-newkey ec -pkeyopt ec_paramgen_curve:P-256"}));
        untrusted += " -untrusted " + name + ".pem";
    }
    offered.push_back(ca);
    // Puts the same certificates in the same order before openssl, as a reference for the expected
    // result.
    EXPECT_EQ(
        pki.attempt("openssl verify -CAfile root.pem" + untrusted + " -untrusted ca.pem leaf.pem").status, 0);
    // First the decoys come from the source, then with the call; the two routes must agree.
    use(inMemory({root}), inMemory(offered));
    EXPECT_EQ(validate(leaf), 0) << method->validationLog;
    use(inMemory({root}), nullptr);
    EXPECT_EQ(validate(leaf, offered), 0) << method->validationLog;

    pki.write("forged.der", forged(leaf));
    // The command fails on purpose, so its output is compared. It must blame the signature and not
    // a missing issuer, which is what the validator's code below has to say too.
    EXPECT_THAT(pki.attempt("openssl x509 -inform DER -in forged.der -out forged.pem && openssl verify "
                            "-CAfile root.pem" +
                            untrusted + " -untrusted ca.pem forged.pem")
                    .output,
                HasSubstr("certificate signature failure"));
    EXPECT_EQ(validate(forged(leaf), offered), VEXVAL_ERR_SIGNATURE_MISMATCH) << method->validationLog;
    use(inMemory({root}), inMemory(offered));
    EXPECT_EQ(validate(forged(leaf)), VEXVAL_ERR_SIGNATURE_MISMATCH) << method->validationLog;
}

// Anyone's certificate may be trusted under a name that another anchor bears, such as a new key beside an
// old one: the anchor that has signed is taken, and a forged certificate still reports its signature.
TEST_F(Path, AnchorsNamedLikeAnIssuerDoNotHideIt) {
    const VEXBuffer leaf = pki.issue("leaf", "ca");
    Ders anchors;
    // Four decoys for each name, eight in all, and the true root behind them. Those named "ca" are
    // trusted but did not sign the leaf, so the path must pass them by and go through the
    // untrusted "ca" to the root.
    for (const char* name : {"ca", "root"})
        for (int index = 0; index < 4; ++index) {
            const std::string decoy = name + std::to_string(index);
            anchors.push_back(
                pki.issue(decoy, decoy, {caExtensions, -days, 30 * days, std::string("/O=Test/CN=") + name}));
        }
    anchors.push_back(root);
    // The forged leaf is signed by nobody here, and the many candidates must not turn its code
    // into one for a missing or untrusted issuer.
    for (const auto& [certificate, code] :
         {std::pair{leaf, 0}, {forged(leaf), VEXVAL_ERR_SIGNATURE_MISMATCH}}) {
        use(inMemory(anchors), inMemory({ca}));
        EXPECT_EQ(validate(certificate), code) << method->validationLog;
        use(inMemory(anchors), nullptr);
        EXPECT_EQ(validate(certificate, {ca}), code) << method->validationLog;
    }
}

// libcrypto takes the first certificate that bears the issuer's name and key identifier, and checks its
// signature only later: one that has not signed the certificate below, or that leads to no anchor, is not
// put before it.
TEST_F(Path, ADecoyAheadOfTheIssuerDoesNotHideIt) {
    const VEXBuffer leaf = pki.issue("leaf", "ca");
    pki.issueRoot("stranger");
    // Has the issuer's name but another key, so the leaf's signature rules it out.
    const VEXBuffer otherKey =
        pki.issue("otherKey", "stranger", {caExtensions, -days, 30 * days, "/O=Test/CN=ca"});
    // Has the name and the key of "ca", so the leaf's signature holds under it. It leads to the
    // stranger, though, which is no trust point: checking signatures alone would not rule it out.
    const VEXBuffer sameKey =
        pki.issue("sameKey", "stranger", {caExtensions, -days, 30 * days, "/O=Test/CN=ca", "-key ca.key"});
    // The decoys stand before "ca" in each row, so taking the first match would fail.
    const struct {
        const char* what;
        VEXBuffer certificate;
        Ders offered;
        int code;
    } cases[] = {
        {"another key", leaf, {otherKey, ca}, 0},
        {"the issuer's key, signed by another", leaf, {sameKey, ca}, 0},
        {"both", leaf, {otherKey, sameKey, ca}, 0},
        {"both, below a forged certificate",
         forged(leaf),
         {otherKey, sameKey, ca},
         VEXVAL_ERR_SIGNATURE_MISMATCH},
    };
    for (const auto& [what, certificate, offered, code] : cases) {
        use(inMemory({root}), inMemory(offered));
        EXPECT_EQ(validate(certificate), code) << what << ", from the sources: " << method->validationLog;
        use(inMemory({root}), nullptr);
        EXPECT_EQ(validate(certificate, offered), code) << what << ", offered: " << method->validationLog;
    }
}

TEST_F(Path, AGivenChainIsValidatedAsItStands) {
    const VEXBuffer leaf = pki.issue("leaf", "ca");
    // A chain runs from the leaf upwards and may omit the root, which the trust points supply.
    // Other gaps are not filled: {leaf} fails although "ca" lies in the source. A wrong order, a
    // skipped issuer or a changed root makes the chain invalid, while a forged "ca" inside it is
    // reported by its signature.
    const struct {
        Ders chain;
        int code;
    } cases[] = {
        {{leaf, ca, root}, 0},
        {{leaf, ca}, 0},
        {{root}, 0},
        {{}, VEXVAL_ERR_INVALID_CHAIN},
        {{root, ca, leaf}, VEXVAL_ERR_INVALID_CHAIN},
        {{leaf, root}, VEXVAL_ERR_INVALID_CHAIN},
        {{leaf, ca, forged(root)}, VEXVAL_ERR_INVALID_CHAIN},
        {{leaf}, VEXVAL_ERR_NO_CHAIN_BUILT},
        {{leaf, forged(ca), root}, VEXVAL_ERR_SIGNATURE_MISMATCH},
    };
    for (const auto& [chain, code] : cases)
        EXPECT_EQ(validateChain(chain), code) << method->validationLog;
}

TEST_F(Path, TheSignedPartIsVerifiedAsItWasRead) {
    const VEXBuffer sub = pki.spelledOut(pki.issueCA("sub", "ca"), "ca");
    // Decoded before the checks and kept for the last step, where its values change.
    const auto certificate = vex::decoded<VEXASNx509Certificate>(sub);
    EXPECT_EQ(validate(sub), 0);
    // Here the same certificate serves as an issuer found in a source, not as the one to validate.
    use(inMemory({root}), inMemory({ca, sub}));
    EXPECT_EQ(validate(pki.issue("leaf", "sub")), 0);

    // The new serial number is not what "ca" signed, so the octets kept from reading must not be
    // used for it.
    certificate->tbsCertificate.serialNumber.set_value(7);
    EXPECT_EQ(validator->validateCertificate(*certificate, nullptr), VEXVAL_ERR_SIGNATURE_MISMATCH);
}

// Certificates named like the issuer fail many a signature check on the way.
TEST_F(Path, LeavesTheErrorQueueOfTheApplicationAlone) {
    const VEXBuffer leaf = pki.issue("leaf", "ca");
    Ders decoys;
    // Twenty certificates with the issuer's name but other keys precede "ca", so the second row
    // succeeds only after failed attempts, which could leave errors in the queue.
    for (int index = 0; index < 20; ++index) {
        const std::string name = "decoy" + std::to_string(index);
        decoys.push_back(pki.issue(name, name, {caExtensions, -days, 30 * days, "/O=Test/CN=ca"}));
    }
    decoys.push_back(ca);
    const struct {
        VEXBuffer certificate;
        Ders further;
        int code;
    } cases[] = {
        {forged(ca), {}, VEXVAL_ERR_SIGNATURE_MISMATCH},
        {leaf, decoys, 0},
        {forged(leaf), decoys, VEXVAL_ERR_SIGNATURE_MISMATCH},
    };
    for (const auto& [certificate, further, code] : cases) {
        // Stands for an error that the application has not yet fetched.
        ERR_raise(ERR_LIB_USER, 1);
        EXPECT_EQ(validate(certificate, further), code) << method->validationLog;
        // ERR_get_error() removes the oldest entry. The first call must return the application's
        // error, so it was not cleared, and the second must return 0, so the validation added
        // none. This also empties the queue for the next row.
        EXPECT_EQ(ERR_GET_LIB(ERR_get_error()), ERR_LIB_USER);
        EXPECT_EQ(ERR_get_error(), 0u);
    }
}

}  // namespace
