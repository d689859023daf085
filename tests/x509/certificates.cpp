/*
 * Checks how certificates and related structures are read, changed and written back, with
 * libcrypto and the openssl program as a second opinion. The main rule under test is that a write
 * gives the octets that were read while the values still match them, and the DER of the values
 * once they differ. Small certificates are joined as hex from shared pieces, then compared through
 * der(), readEncoding and getValuesDEREncoding(). Where a real signature matters, Pki issues a
 * leaf under a root and isSignedBy() shows whether the signed octets survived. Several tests reuse
 * one object, so a read must replace what the last one left.
 */
#include <vex/zrt.h>

#include <gmock/gmock.h>
#include <openssl/x509.h>

#include <utility>

#include "support/asn1.h"
#include "support/errors.h"
#include "support/freedmemory.h"
#include "support/pki.h"
#include "support/roots.h"
#include "support/x509.h"

namespace {

using namespace test;
using testing::HasSubstr;

// The members of a small certificate.
const std::string v1 = "a003020100", v3 = "a003020102", serial = "020107";
const std::string algorithm = "300506032b6570";
const std::string name = "300c310a30080603550403130141";
const std::string validity =
    element("30", "170d" + hex(bytes("200101000000Z")) + "170d" + hex(bytes("300101000000Z")));
const std::string publicKey = element("30", algorithm + "030200aa");
// Everything a signed part must have, from the serial number to the public key. Tests put a
// version before it and unique IDs or extensions after it, so the order of the pieces matters. It
// is 83 octets long: 3 + 7 + 14 + 32 + 14 + 13.
const std::string mandatory = serial + algorithm + name + validity + name + publicKey;

// The signature is a filler of one octet that verifies under no key, so the results of this
// function serve only for comparing encodings. The algorithm is the same constant that stands
// inside the signed part.
std::string signedWhole(const std::string& signedPart, const std::string& signature = "030200bb") {
    return element("30", signedPart + algorithm + signature);
}

// Takes the whole encoding of the critical flag rather than its value, so that a test can choose
// the spelling: "" leaves the flag out, "010100" writes FALSE explicitly, and "0101ff" and
// "010101" are two spellings of TRUE, of which only the first is DER.
std::string extensions(const std::string& critical) {
    return element("a3", element("30", element("30", "0603551d13" + critical + "04023000")));
}

// Goes by way of timegm and not mktime, since ASN1_TIME_to_tm gives the fields in GMT and the
// local time zone must not shift them. The result can then be compared with that of the overload
// below.
long secondsOf(const ASN1_TIME* time) {
    std::tm fields{};
    EXPECT_EQ(ASN1_TIME_to_tm(time, &fields), 1);
    return timegm(&fields);
}

long secondsOf(const VEXASNMerinTime& time) {
    long seconds = 0;
    EXPECT_EQ(time.get_value(seconds), 0);
    return seconds;
}

// The number must encode in at most 64 octets, as i2d_ASN1_INTEGER is not told the size of the
// buffer. That function moves the pointer it is given past what it wrote, hence the separate
// variable, with the start still at hand for the hex.
std::string derOf(const ASN1_INTEGER* number) {
    unsigned char encoding[64];
    unsigned char* end = encoding;
    const int length = i2d_ASN1_INTEGER(number, &end);
    return hex(VEXASNCBuffer(encoding, length));
}

TEST(Certificate, ReadsEveryRootAsLibcryptoDoesAndWritesItBack) {
    VEXASNx509Certificate certificate;  // one for all, so that nothing of the last may linger
    const auto& tbs = certificate.tbsCertificate;
    for (const auto& [file, encoding] : roots()) {
        SCOPED_TRACE(file);
        // d2i_X509 advances this pointer, so it gets a variable of its own and the encoding keeps
        // its start.
        const unsigned char* octets = encoding.getValue();
        const std::unique_ptr<X509, decltype(&X509_free)> theirs(
            d2i_X509(nullptr, &octets, static_cast<long>(encoding.getLength())), X509_free);
        ASSERT_TRUE(theirs);
        ASSERT_EQ(decode(certificate, encoding), 0);

        EXPECT_EQ(der(certificate), hex(encoding));
        // The signed part is compared by itself as well, as its octets are what a signature
        // covers.
        EXPECT_EQ(der(tbs), hex(tbs.readEncoding));
        EXPECT_EQ(der(tbs.serialNumber), derOf(X509_get0_serialNumber(theirs.get())));
        EXPECT_EQ(secondsOf(tbs.validity.notBefore), secondsOf(X509_get0_notBefore(theirs.get())));
        EXPECT_EQ(secondsOf(tbs.validity.notAfter), secondsOf(X509_get0_notAfter(theirs.get())));
        EXPECT_EQ(static_cast<int>(tbs.extensions.get_child_count()), X509_get_ext_count(theirs.get()));
    }
}

TEST(Certificate, WritesBackWhatOpensslIssuesForEachKindOfKey) {
    Pki pki;
    // The kinds differ in the parameters of their algorithms and in the form of their public keys
    // and signatures, all of which must come back octet for octet.
    for (const char* key :
         {"rsa:1024", "ec -pkeyopt ec_paramgen_curve:P-256", "rsa-pss -pkeyopt rsa_keygen_bits:1024"}) {
        CertificateProfile profile{caExtensions};
        profile.key = std::string("-newkey ") + key;
        const std::string encoding = hex(pki.issue("root", "root", profile));
        EXPECT_EQ(reencoded<VEXASNx509Certificate>(encoding), encoding) << key;
    }
}

TEST(Certificate, BuiltMemberByMemberIsVerifiedByOpenssl) {
    const Signer signer;
    VEXASNx509Certificate certificate;
    auto& tbs = certificate.tbsCertificate;
    tbs.version.set_value(VEXASN_X509_V3);
    tbs.serialNumber.set_value(0x1234);
    // The signed part names the algorithm too, so this has to come before the signing.
    signer.identify(tbs.signature);
    tbs.issuer.set_value_C("/O=Lab/CN=Root", '?');
    tbs.validity.notBefore.set_value(VEXASNUTCDateTime{2020, 1, 2, 3, 4, 5, 0});
    // A UTCTime has two digits for the year and reaches only to 2049, so this date needs the other
    // form of time, while notBefore fits the short one. The far end also keeps the verification
    // below from failing by the clock.
    tbs.validity.notAfter.set_value(VEXASNUTCDateTime{2150, 6, 7, 8, 9, 10, 0});
    tbs.subject.set_value_C("/O=Lab/CN=Root", '?');
    // The public key is the one mandatory member still missing here, and the write reports that
    // instead of giving a partial encoding. The check works only before the next line sets the
    // key.
    EXPECT_EQ(der(tbs), failure(ASN_VALUE_NOT_SET));
    signer.publicKey(tbs.subjectPublicKeyInfo);
    // The length is in bits: two octets make 16.
    tbs.subjectUniqueID.inner.set_value(unhex("c0de").getValue(), 16);

    VEXASNXBasicConstraints constraints;
    constraints.cA.set_value(true);
    constraints.pathLenConstraint.set_value(3);
    addExtension(tbs.extensions.inner, VEXASNOID::VALUE_BasicConstraints, constraints)
        .critical.set_value(true);
    VEXASNXKeyUsage usage;
    // Usage bits are counted from the lowest: 5 for signing certificates and 6 for signing CRLs,
    // so 0x20 + 0x40 = 0x60. The text that openssl prints below confirms both.
    usage.set_value(0x60);
    addExtension(tbs.extensions.inner, VEXASNOID::VALUE_KeyUsage, usage);
    // Has to come last, since a change to the signed part after this would invalidate the
    // signature.
    signer.sign(tbs, certificate.signatureAlgorithm, certificate.signatureValue);

    signer.write("built.der", VEXASNUtility::getDEREncoding(certificate));
    signer.openssl("x509 -inform DER -in built.der -out built.pem");
    // By default openssl does not check the signature of a self-signed trust anchor. Without
    // -check_ss_sig this would pass whatever the signature holds.
    signer.openssl("verify -check_ss_sig -CAfile built.pem built.pem");
    const std::string shown = signer.openssl("x509 -in built.pem -noout -text");
    for (const char* line : {"Version: 3", "4660 (0x1234)", "Jan  2 03:04:05 2020 GMT",
                             "Jun  7 08:09:10 2150 GMT", "Subject Unique ID", "Basic Constraints: critical",
                             "CA:TRUE, pathlen:3", "Certificate Sign, CRL Sign"})
        EXPECT_THAT(shown, HasSubstr(line));
}

TEST(Certificate, WritesTheOctetsItWasReadFromUntilAValueChanges) {
    const std::string plain = element("30", mandatory);
    const std::string unique = element("30", v3 + mandatory + "810200aa" + "820204b0");
    const std::string emptyList = element("30", v3 + mandatory + "a3023000");
    // Pairs a signed part as it is read with the DER of the same values. They agree in the first
    // three cases. The others spell a default out, use an indefinite length, use a longer length
    // than needed, or write TRUE as 01. For example, plain starts 30 53 for its 83 octets, and the
    // variant with 81 starts 30 81 53.
    const struct {
        std::string read, der;
    } cases[] = {
        {plain, plain},
        {unique, unique},
        {emptyList, emptyList},
        {element("30", v1 + mandatory), plain},
        {"3080" + mandatory + "0000", plain},
        {"3081" + plain.substr(2), plain},
        {element("30", serial + "308006032b65700000" + name + validity + name + publicKey), plain},
        {element("30", v3 + mandatory + extensions("010100")),
         element("30", v3 + mandatory + extensions(""))},
        {element("30", v3 + mandatory + extensions("010101")),
         element("30", v3 + mandatory + extensions("0101ff"))},
    };
    VEXASNx509Certificate certificate;
    for (const auto& [read, der] : cases) {
        // Puts the signed part in an outer sequence of definite length and in one of indefinite
        // length, so that the outer spelling has to be kept apart from the inner one. The DER of
        // the values is the same for both.
        for (const std::string& whole :
             {signedWhole(read), "3080" + read + algorithm + "030200bb" + "0000"}) {
            EXPECT_EQ(reencoded(certificate, whole), whole);
            // The qualified name is needed because the structured binding der hides the function
            // in this loop.
            EXPECT_EQ(test::der(certificate.tbsCertificate), read);
            EXPECT_EQ(hex(VEXASNUtility::getValuesDEREncoding(certificate)), signedWhole(der));
            // A setter that leaves the value as it was changes nothing that is written.
            certificate.tbsCertificate.serialNumber.set_value(7);
            EXPECT_EQ(test::der(certificate), whole);
            // A copy has to carry the octets that were read along with the values, or it would
            // write DER in their place and break a signature made over another spelling.
            EXPECT_EQ(hex(VEXASNUtility::getDEREncoding(*vex::copyOf(certificate))), whole);
            VEXASNInteger& serialNumber = certificate.tbsCertificate.serialNumber;
            serialNumber.set_value(8);
            // The serial number was read as 7. With 8 the octets that were read no longer fit, and
            // back at 7 they do, so a setter's change must not discard them for good.
            EXPECT_NE(test::der(certificate), whole);
            serialNumber.set_value(7);
            EXPECT_EQ(test::der(certificate), whole);
            EXPECT_EQ(hex(certificate.tbsCertificate.readEncoding), read);
        }
        // A pointer handed out after a check is not trusted to leave the value alone.
        VEXASNInteger& serialNumber = certificate.tbsCertificate.serialNumber;
        const std::string whole = signedWhole(read);
        ASSERT_EQ(decode(certificate, whole), 0);
        // Sets the value it already has, and the write after it makes the object compare its
        // values with what was read. Only then is the pointer fetched, so that the change through
        // it comes after a comparison that succeeded.
        serialNumber.set_value(7);
        EXPECT_EQ(test::der(certificate), whole);
        unsigned char* octets = nullptr;
        unsigned long count = 0;
        ASSERT_EQ(serialNumber.get_value(octets, count), 0);
        // Turns the serial number from 7 into 9 without any call that could note the change, so
        // the next write has to find it by itself.
        octets[0] = 9;
        EXPECT_EQ(hex(VEXASNUtility::getDEREncoding(certificate)),
                  hex(VEXASNUtility::getValuesDEREncoding(certificate)));
        EXPECT_NE(test::der(certificate), whole);
    }
    ASSERT_EQ(decode(certificate, signedWhole(plain)), 0);
    // Only the signature changes, with a length of 8 bits, and the signed part must stay as it
    // was.
    certificate.signatureValue.set_value(unhex("cc").getValue(), 8);
    EXPECT_EQ(test::der(certificate), signedWhole(plain, "030200cc"));

    // Changes deep inside, through the tag and the list, reach the whole.
    const std::string spelledOut = signedWhole(element("30", v3 + mandatory + extensions("010100")));
    auto& list = certificate.tbsCertificate.extensions.inner;
    ASSERT_EQ(decode(certificate, spelledOut), 0);
    // Once the flag differs, the signed part is written anew from its values, with TRUE as 0101ff.
    list[0]->critical.set_value(true);
    EXPECT_EQ(test::der(certificate), signedWhole(element("30", v3 + mandatory + extensions("0101ff"))));
    ASSERT_EQ(decode(certificate, spelledOut), 0);
    // The list was present in the input and stays present without its only element, so an empty
    // list is written rather than no extensions at all.
    list.delete_child(0);
    EXPECT_EQ(test::der(certificate), signedWhole(element("30", v3 + mandatory + "a3023000")));
}

// Every form in which Pki signs the leaf is changed in one bit of the serial number and changed
// back. Afterwards the octets must be those that were read, and the root's signature must hold
// again.
TEST(Certificate, WritesTheOctetsAsReadAgainOnceAChangeThroughAPointerIsUndone) {
    Pki pki;
    const auto root = vex::decoded<VEXASNx509Certificate>(pki.issueRoot("root"));
    for (const auto& [form, read] :
         pki.signedForms(pki.issue("leaf", "root", {"keyUsage=cRLSign\n"}), "root")) {
        // The difference is found while the pointer is out, or was noted by a setter before it.
        for (const bool setterFirst : {false, true}) {
            SCOPED_TRACE(std::string(form) + (setterFirst ? ", after a setter" : ""));
            const auto certificate = vex::decoded<VEXASNx509Certificate>(read);
            VEXASNInteger& serialNumber = certificate->tbsCertificate.serialNumber;
            VEXASNCBuffer held;
            ASSERT_EQ(serialNumber.get_view(held), 0);
            // A copy of the octets, since the setter needs a changed value while the number still
            // holds the original one.
            std::vector<unsigned char> other(held.begin(), held.end());
            // Flipping the lowest bit is sure to change the value, and flipping it again restores
            // it. An octet of 0x4a becomes 0x4b and then 0x4a.
            other.back() ^= 0x01;
            if (setterFirst) {
                ASSERT_EQ(serialNumber.set_value(other.data(), other.size()), 0);
                EXPECT_NE(der(*certificate), hex(read));
            }
            // Fetched after the setter, so that the pointer leads to the octets the number holds
            // now.
            unsigned char* octets = nullptr;
            unsigned long count = 0;
            ASSERT_EQ(serialNumber.get_value(octets, count), 0);
            if (!setterFirst) {
                octets[count - 1] ^= 0x01;
                EXPECT_NE(der(*certificate), hex(read));
                EXPECT_FALSE(VEXKRYUtility::isSignedBy(*certificate, *root));
            }
            // Undoes the one flip made so far, whether by the setter or through the pointer, so
            // both rounds end with the serial number that was issued.
            octets[count - 1] ^= 0x01;
            EXPECT_EQ(der(*certificate), hex(read));
            EXPECT_EQ(der(certificate->tbsCertificate), hex(certificate->tbsCertificate.readEncoding));
            EXPECT_EQ(hex(VEXASNUtility::getCheckedEncoding(*certificate)), hex(read));
            EXPECT_TRUE(VEXKRYUtility::isSignedBy(*certificate, *root));
        }
    }
}

TEST(Certificate, WritesBackWhatOpensslSignedThoughDerWouldNot) {
    Pki pki;
    pki.issueRoot("root");
    const CertificateProfile profile{"keyUsage=digitalSignature\nsubjectKeyIdentifier=hash\n"};
    const VEXBuffer issued = pki.spelledOut(pki.issue("leaf", "root", profile), "root");
    // The certificate is read and then copied, and it is the copy that has to give the signed
    // octets.
    pki.expectWrittenAsSigned(*vex::copyOf(*vex::decoded<VEXASNx509Certificate>(issued)), issued, "root");
}

TEST(Certificate, WritesAsReadWhatItsValuesHaveNoDerFor) {
    Pki pki;
    const auto root = vex::decoded<VEXASNx509Certificate>(pki.issueRoot("root"));
    const VEXBuffer read =
        pki.withTwoArcs(pki.issue("leaf", "root", {"subjectKeyIdentifier=hash\n"}), "leaf", "root");
    // Makes sure that the root's signature covers this unusual spelling. Otherwise the checks with
    // isSignedBy below would say nothing about what was kept.
    ASSERT_TRUE(pki.verifies(read, "root"));
    for (const Change change : changes) {
        const auto certificate = readAndChanged(read, change);
        VEXASNBuffer out;
        // Octets that stand in the buffer beforehand show that write() appends, and that a write
        // that fails leaves nothing of its own behind.
        out.append("kept", 4);
        if (keepsTheValues(change)) {
            EXPECT_TRUE(VEXKRYUtility::isSignedBy(*certificate, *root)) << nameOf(change);
            EXPECT_EQ(hex(VEXASNUtility::getCheckedEncoding(*certificate)), hex(read)) << nameOf(change);
            // Which is DER but for the two arcs, written as they were read.
            EXPECT_EQ(hex(VEXASNUtility::getValuesDEREncoding(*certificate)), hex(read)) << nameOf(change);
        }
        // After set_bug56mode the caller asks for DER, which these values have none of; a new signature
        // leaves the signed part as it was read.
        const int written = certificate->write(out);
        // This hook changes the signature alone, so the signed part can still be written as read
        // and no DER is needed for its two arcs. The write succeeds, but the signature no longer
        // verifies.
        if (change == Change::HOOK_ON_CERTIFICATE) {
            EXPECT_EQ(written, 0);
            EXPECT_FALSE(VEXKRYUtility::isSignedBy(*certificate, *root));
        } else if (keepsTheValues(change) && change != Change::BUG56_OFF) {
            EXPECT_EQ(written, 0) << nameOf(change);
            EXPECT_EQ(hex(out), hex(bytes("kept")) + hex(read)) << nameOf(change);
            EXPECT_EQ(hex(VEXASNUtility::getDEREncoding(*vex::copyOf(*certificate))), hex(read));
        } else {
            // Here the octets that were read may not be used, either because the values changed or
            // because DER was asked for, and an object identifier of two arcs stops the encoding.
            EXPECT_EQ(written, ASN_OID_TOO_FEW_ARCS) << nameOf(change);
            EXPECT_EQ(hex(out), hex(bytes("kept"))) << nameOf(change);
        }
    }
}

TEST(CertificateThreads, ShareOneCertificateForWritesChecksAndPointers) {
    Pki pki;
    const auto root = vex::decoded<VEXASNx509Certificate>(pki.issueRoot("root"));
    const VEXBuffer read = pki.lengthened(pki.issue("leaf", "root"), "root");
    for (const Change change : {Change::NONE, Change::SAME_SERIAL, Change::HOOK_ON_CERTIFICATE}) {
        // Comes from a certificate of its own, so that the shared one has not been written or
        // checked before the threads start and they compete for its first check as well.
        const std::string expected = hex(VEXASNUtility::getDEREncoding(*readAndChanged(read, change)));
        const std::unique_ptr<const VEXASNx509Certificate> certificate = readAndChanged(read, change);
        onThreads(8, [&](int thread) {
            for (int round = 0; round < 20; ++round) {
                EXPECT_EQ(hex(VEXASNUtility::getDEREncoding(*certificate)), expected) << nameOf(change);
                EXPECT_EQ(VEXKRYUtility::isSignedBy(*certificate, *root), keepsTheValues(change));
                unsigned char* octets = nullptr;
                unsigned long count = 0;
                // Halfway through, one thread takes a pointer to the serial number and writes
                // nothing through it. From then on the values might change unnoticed, yet all
                // threads must go on getting the same octets and the same verdict.
                if (thread == 0 && round == 10) {
                    EXPECT_EQ(certificate->tbsCertificate.serialNumber.get_value(octets, count), 0);
                }
            }
        });
    }
}

// The counterpart of the test with two arcs: once the identifier has three, the values do have
// DER, and a write must give that and not the octets that were read.
TEST(Certificate, WritesTheDerOfValuesThatAHookOrASetterMadeWritable) {
    Pki pki;
    const auto root = vex::decoded<VEXASNx509Certificate>(pki.issueRoot("root"));
    const VEXBuffer read =
        pki.withTwoArcs(pki.issue("leaf", "root", {"subjectKeyIdentifier=hash\n"}), "leaf", "root");
    for (const bool byHook : {true, false}) {
        VEXASNx509Certificate certificate;
        VEXASNTBSCertificate& signedPart = certificate.tbsCertificate;
        // The hook runs during the read and so must be in place before it, whereas the direct call
        // needs values that have been read already.
        if (byHook)
            signedPart.set_postread(giveThreeArcsOnRead);
        VEXASNUtility::setDEREncoding(read.get(), certificate);
        if (!byHook)
            giveThreeArcs(signedPart);
        const std::string values = hex(VEXASNUtility::getValuesDEREncoding(certificate));
        for (const VEXASNObject* object :
             std::initializer_list<const VEXASNObject*>{&certificate, &signedPart}) {
            VEXASNBuffer out;
            out.append("kept", 4);
            EXPECT_EQ(object->write(out), 0) << byHook;
            EXPECT_EQ(hex(out), hex(bytes("kept")) + hex(VEXASNUtility::getValuesDEREncoding(*object)));
        }
        EXPECT_EQ(hex(VEXASNUtility::getCheckedEncoding(certificate)), values);
        // The values are no longer those that the root signed, even though they can be written
        // now.
        EXPECT_FALSE(VEXKRYUtility::isSignedBy(certificate, *root));
    }
}

// Syntax hooks on the signed part's algorithm that change the serial number the first time they run, which is
// during the check that a write after a setter makes: by its setter, and through the pointer that a getter
// hands out, which tells of no change.
VEXASNInteger* serialToChange = nullptr;
// Clears the global before it calls the setter, so later runs of the hook change nothing.
// Returning 0 lets the encoding go on.
int setSerialOnce(VEXASNAny* /*parameters*/) {
    if (serialToChange)
        std::exchange(serialToChange, nullptr)->set_value(0x7777);
    return 0;
}
int changeSerialOnceThroughAPointer(VEXASNAny* /*parameters*/) {
    unsigned char* octets = nullptr;
    unsigned long count = 0;
    VEXASNInteger* serialNumber = std::exchange(serialToChange, nullptr);
    // The null test comes first, as the hook runs again after its one change. The last octet is
    // touched only when the getter succeeded and gave the pointer and count.
    if (serialNumber && serialNumber->get_value(octets, count) == 0)
        octets[count - 1] ^= 0x01;
    return 0;
}

// Reads the serial number with libcrypto, so the result does not depend on the code under test.
// Gives -1 where the octets are no certificate.
long serialOf(const VEXBuffer& encoding) {
    const unsigned char* octets = encoding.getValue();
    const std::unique_ptr<X509, decltype(&X509_free)> parsed(
        d2i_X509(nullptr, &octets, static_cast<long>(encoding.getLength())), X509_free);
    return parsed ? ASN1_INTEGER_get(X509_get0_serialNumber(parsed.get())) : -1;
}

TEST(Certificate, TrustsNoCheckDuringWhichAHookChangedAValue) {
    Pki pki;
    const auto root = vex::decoded<VEXASNx509Certificate>(pki.issueRoot("root"));
    const VEXBuffer read = pki.issue("leaf", "root");
    const long issued = serialOf(read);
    // The serial is the one expected after the hook has run once. Through the pointer only the
    // lowest bit flips, so an issued 6 would become 7.
    const struct {
        const char* how;
        VEXASNAny::SyntaxHook hook;
        long serial;
    } cases[] = {
        {"by a setter", setSerialOnce, 0x7777},
        {"through a pointer", changeSerialOnceThroughAPointer, issued ^ 0x01},
    };
    for (const auto& [how, hook, changed] : cases) {
        // The check can start at the whole or at the signed part inside it. Neither may leave
        // behind a verdict, from before the hook's change, that the other would then rely on.
        for (const bool wholeFirst : {true, false}) {
            SCOPED_TRACE(std::string(how) + (wholeFirst ? ", the whole first" : ", the signed part first"));
            VEXASNx509Certificate certificate;
            VEXASNTBSCertificate& signedPart = certificate.tbsCertificate;
            VEXASNUtility::setDEREncoding(read.get(), certificate);
            signedPart.signature.parameters.set_preencode(hook);
            // Has to be set again in each round, since the hook clears it on its first run.
            serialToChange = &signedPart.serialNumber;
            long held = 0;
            ASSERT_EQ(signedPart.serialNumber.get_value(held), 0);
            // Gives the number the value it already has. Nothing differs yet, but the next write
            // has to check, and that check is what runs the hook.
            signedPart.serialNumber.set_value(held);
            const VEXASNObject& first =
                wholeFirst ? static_cast<const VEXASNObject&>(certificate) : signedPart;
            // The write during which the hook made the change gives it too.
            const std::string firstWritten = hex(VEXASNUtility::getDEREncoding(first));
            EXPECT_EQ(firstWritten, hex(VEXASNUtility::getValuesDEREncoding(first)));
            ASSERT_EQ(signedPart.serialNumber.get_value(held), 0);
            EXPECT_EQ(held, changed);

            // The second write finds the hook spent, so a stale serial number here could come only
            // from a result kept from the first one.
            const VEXBuffer whole = VEXASNUtility::getDEREncoding(certificate);
            EXPECT_EQ(serialOf(whole), changed);
            EXPECT_EQ(hex(VEXASNUtility::getDEREncoding(signedPart)),
                      hex(VEXASNUtility::getValuesDEREncoding(signedPart)));
            EXPECT_EQ(hex(VEXASNUtility::getCheckedEncoding(certificate)), hex(whole));
            EXPECT_FALSE(VEXKRYUtility::isSignedBy(certificate, *root));
        }
    }
}

// The member readEncoding is public and can be overwritten by a caller. Whatever is put there, the
// write must still give the octets that the values were read from. The replacements are nothing,
// an empty sequence, the right octets with one too many, and the DER of the very same values,
// which differs from the input in the explicit FALSE.
TEST(Certificate, WritesNoOctetsButThoseItsValuesCameFrom) {
    const std::string signedPart = element("30", v3 + mandatory + extensions("010100"));
    const std::string whole = signedWhole(signedPart);
    VEXASNx509Certificate certificate;
    VEXASNBuffer& readEncoding = certificate.tbsCertificate.readEncoding;
    for (const std::string& replacement : {std::string(), std::string("3000"), signedPart + "00",
                                           element("30", v3 + mandatory + extensions(""))}) {
        ASSERT_EQ(decode(certificate, whole), 0);
        // Two hex digits make one octet, hence the half.
        readEncoding.set(unhex(replacement).getValue(), replacement.size() / 2);
        EXPECT_EQ(der(certificate), whole) << replacement;
        EXPECT_EQ(der(certificate.tbsCertificate), signedPart) << replacement;
    }
}

TEST(Certificate, WritesWhatAHookOrAPointerChanged) {
    // The two names differ only in their last octet, so a comparison that looked at lengths alone
    // would miss the change.
    const std::string box = nameWithCN("0c03426f78"), boy = nameWithCN("0c03426f79");
    const auto signedPart = [](const std::string& serialNumber, const std::string& subject,
                               const std::string& flag) {
        const std::string rest = algorithm + name + validity + subject + publicKey + extensions(flag);
        return element("30", v3 + serialNumber + rest);
    };
    // Read as DER, and with an explicit FALSE, which DER would leave out.
    for (const std::string flag : {"", "010100"}) {
        const std::string asRead = signedPart(serial, box, flag);
        // A change inside the signed part makes it DER as a whole, so its expected form loses the
        // explicit FALSE even though the flag was not touched. A change to the signature alone
        // leaves the signed part as it was read.
        const struct {
            Change change;
            std::string signedPart, signature;
        } cases[] = {
            {Change::NONE, asRead, "030200bb"},
            {Change::HOOK_ON_SIGNED_PART, signedPart("02020999", box, ""), "030200bb"},
            {Change::HOOK_ON_SERIAL, signedPart("02020999", box, ""), "030200bb"},
            {Change::HOOK_ON_CERTIFICATE, asRead, "030200cc"},
            {Change::CN_BEHIND_SETTERS, signedPart(serial, boy, ""), "030200bb"},
        };
        for (const auto& [change, written, signature] : cases) {
            const auto certificate = readAndChanged(unhex(signedWhole(asRead)), change);
            EXPECT_EQ(der(*certificate), signedWhole(written, signature)) << nameOf(change) << ", " << flag;
            EXPECT_EQ(der(certificate->tbsCertificate), written) << nameOf(change) << ", " << flag;
            EXPECT_EQ(hex(VEXASNUtility::getDEREncoding(*vex::copyOf(*certificate))),
                      signedWhole(written, signature))
                << nameOf(change) << ", " << flag;
        }
    }
}

TEST(Certificate, KeepsTheOctetsOfASecureOneInSecureBuffers) {
    Pki pki;
    const VEXBuffer issued = pki.issueRoot("root");
    const auto plain = vex::decoded<VEXASNx509Certificate>(issued);
    const VEXBuffer key = VEXASNUtility::getDEREncoding(plain->tbsCertificate.subjectPublicKeyInfo);
    // Both are views, so key and issued must outlive them. The samples taken below are the last 64
    // octets of each: one ends 8 octets before the end of the encoded key, the other at the end of
    // the certificate, where the signature stands.
    const VEXASNCBuffer modulus = key.get().first(key.getLength() - 8), signature = issued.get();
    const auto readAndWritten = [&] {
        const auto secure = vex::decoded<VEXASNx509Certificate>(issued.get(), VEXASN_SECURE);
        EXPECT_TRUE(VEXASNUtility::getDEREncoding(*secure).security() == VEXASN_SECURE);
        EXPECT_EQ(decode(*secure, issued), 0);  // anew, over what it kept
    };
    EXPECT_EQ(
        freedBlocksHolding({VEXASNCBuffer(modulus.end() - 64, 64), VEXASNCBuffer(signature.end() - 64, 64)},
                           readAndWritten),
        0);

    // Made secure after the read, or with only a part secure, whether before the read or after it.
    const auto securedAfterwards = [&](const std::function<void(VEXASNx509Certificate&)>& secure,
                                       bool beforeRead) {
        // Copies secure and beforeRead because they are parameters that are gone by the time the
        // returned function runs. What it takes by reference belongs to the test and is still
        // there.
        return [&, secure, beforeRead] {
            VEXASNx509Certificate certificate;
            if (beforeRead)
                secure(certificate);
            VEXASNUtility::setDEREncoding(issued.get(), certificate);
            if (!beforeRead)
                secure(certificate);
            EXPECT_TRUE(VEXASNUtility::getDEREncoding(certificate).security() == VEXASN_SECURE);
        };
    };
    const std::function<void(VEXASNx509Certificate&)> wholes[] = {
        [](VEXASNx509Certificate& whole) { whole.set_secure(VEXASN_SECURE); },
        [](VEXASNx509Certificate& whole) {
            whole.tbsCertificate.subjectPublicKeyInfo.set_secure(VEXASN_SECURE);
        },
    };
    for (const auto& secure : wholes) {
        for (const bool beforeRead : {false, true}) {
            // Looks for the key only, as the signature is not in a secure part when just the key
            // was made secure.
            EXPECT_EQ(freedBlocksHolding({VEXASNCBuffer(modulus.end() - 64, 64)},
                                         securedAfterwards(secure, beforeRead)),
                      0)
                << beforeRead;
        }
    }

    // Only a part is secure, and what it writes is sensitive all the same.
    plain->tbsCertificate.subjectPublicKeyInfo.set_secure(VEXASN_SECURE);
    EXPECT_EQ(hex(VEXASNUtility::getDEREncoding(*plain)), hex(issued));
    // One secure part is enough to make the encoding of everything around it secure, since that
    // encoding contains the part's octets.
    EXPECT_TRUE(VEXASNUtility::getDEREncoding(*plain).security() == VEXASN_SECURE);
    EXPECT_TRUE(VEXASNUtility::getDEREncoding(plain->tbsCertificate).security() == VEXASN_SECURE);
}

TEST(Certificate, AFailedReadKeepsNoBytesOfItsInput) {
    const std::string signedPart = element("30", mandatory);
    const std::string whole = signedWhole(signedPart);
    // The inputs fail at different points: in the signature after a good signed part, at the
    // missing last octet, at the very first tag, and on an extra element inside the signed part.
    const struct {
        std::string input;
        int status;
    } cases[] = {
        {signedWhole(signedPart, "030208bb"), ASN_BAD_UNUSED_BITCOUNT},
        {whole.substr(0, whole.size() - 2), ASN_NO_MORE_DATA},
        {"3100", ASN_WRONG_TYPE},
        {signedWhole(element("30", mandatory + "0500")), ASN_UNCONSUMED_DATA},
    };
    VEXASNx509Certificate certificate;
    for (const auto& [input, status] : cases) {
        // Fills the object with a good certificate first, so that there are old values and octets
        // which the failed read could leave behind.
        ASSERT_EQ(decode(certificate, whole), 0);
        EXPECT_EQ(decode(certificate, input), status) << input;
        EXPECT_FALSE(certificate.tbsCertificate.serialNumber.is_present());
        EXPECT_EQ(hex(certificate.tbsCertificate.readEncoding), "") << input;
        EXPECT_NE(der(certificate.tbsCertificate), signedPart) << input;
    }
}

TEST(Certificate, CopiesNothingOfWhatFollowsTheSignedPart) {
    VEXBuffer input = unhex(element("30", mandatory));
    input += bytes(std::string(100000, 'x'));
    const auto tbs = vex::decoded<VEXASNTBSCertificate>(input);
    // The signed part takes 85 octets, 83 and a header of 2, while 100000 follow it. A capacity
    // below 1000 shows that the buffer was sized by the part and not by the rest of the input.
    EXPECT_LT(tbs->readEncoding.capacity(), 1000U);
}

TEST(Certificate, WritesHeldDefaultsInBug56Mode) {
    const std::string spelledOut = signedWhole(element("30", v1 + mandatory + extensions("010100")));
    const std::string plain = signedWhole(element("30", mandatory + extensions("")));
    VEXASNx509Certificate certificate;
    // The order matters: plain comes last, so the certificate is left without a version and
    // without a critical flag for the steps after the loop.
    for (const std::string& encoding : {spelledOut, plain}) {
        ASSERT_EQ(decode(certificate, encoding), 0);
        certificate.set_bug56mode(true);
        EXPECT_EQ(der(certificate), encoding);
    }

    auto& tbs = certificate.tbsCertificate;
    EXPECT_FALSE(tbs.version.is_present());
    // Both are set to their defaults, which makes them present. In this mode a present default is
    // written, so the result is spelledOut, and with the mode off the same values give plain.
    tbs.version.set_value(VEXASN_X509_V1);
    tbs.extensions.inner[0]->critical.set_value(false);
    EXPECT_EQ(der(certificate), spelledOut);
    certificate.set_bug56mode(false);
    EXPECT_EQ(der(certificate), plain);
}

TEST(Certificate, HasExtensionsOnlyWhileTheListHoldsAValue) {
    VEXASNTBSCertificate tbs;
    auto& list = tbs.extensions.inner;
    ASSERT_EQ(decode(tbs, element("30", mandatory)), 0);
    addExtension(list, VEXASNOID::VALUE_BasicConstraints, VEXASNXBasicConstraints());
    EXPECT_EQ(der(tbs), element("30", mandatory + extensions("")));

    // Adds an element without any value, which makes the whole write fail.
    list.add_child_before();
    EXPECT_EQ(der(tbs), failure(ASN_VALUE_NOT_SET));  // rather than a certificate without its constraints
    // This removes the elements; it does not ask whether there are any, as the method of that name
    // does in standard containers. With none left, the extensions vanish from the encoding.
    list.empty();
    EXPECT_EQ(der(tbs), element("30", mandatory));
}

TEST(Version, KnowsThreeVersions) {
    VEXASNVersion version;
    // Starts at a version other than the default, to show that the getter of an absent version
    // fills in V1 and succeeds.
    VEXASNx509VersionType held = VEXASN_X509_V2;
    EXPECT_EQ(version.get_value(held), 0);
    EXPECT_EQ(held, VEXASN_X509_V1);

    EXPECT_EQ(version.set_value(VEXASN_X509_V3), 0);
    // The neighbours of the valid range, 0 to 2. A refused setter must leave the earlier V3 in
    // place.
    for (const int number : {-1, 3})
        EXPECT_EQ(version.set_value(static_cast<VEXASNx509VersionType>(number)), ASN_INVALID_VALUE);
    EXPECT_EQ(der(version), v3);

    // Reading accepts these numbers, and only the getter refuses them. The last is 0x100000002,
    // whose lower 32 bits are 2, so cutting it short would pass it off as V3.
    const std::pair<const char*, int> unknown[] = {{"a003020103", ASN_INVALID_VALUE},
                                                   {"a0030201ff", ASN_INVALID_VALUE},
                                                   {"a00702050100000002", ASN_VALUE_OVERFLOW}};
    for (const auto& [encoding, status] : unknown) {
        ASSERT_EQ(decode(version, encoding), 0);
        EXPECT_EQ(version.get_value(held), status);
        EXPECT_EQ(held, VEXASN_X509_V1);
    }
}

TEST(CertificatePair, ReadsASingleCertificateIntoForward) {
    const std::string certificate = signedWhole(element("30", mandatory));
    VEXASNCertificatePair pair;
    EXPECT_EQ(der(pair), "3000");
    ASSERT_EQ(decode(pair.reverse, certificate), 0);
    // The argument is encoded before the same pair is read into again. What was written from
    // reverse alone then comes back in forward.
    EXPECT_EQ(reencoded(pair, der(pair)), element("30", certificate));
    EXPECT_TRUE(pair.forward.is_present());
    EXPECT_FALSE(pair.reverse.is_present());

    const std::string both = element("30", certificate + certificate);
    EXPECT_EQ(reencoded(pair, both), both);
}

TEST(Certificate, IndexTypesTellThemselvesApart) {
    const VEXASNx509Certificate certificate;
    const VEXASNIssuerAndSerialNumber issuerAndSerial;
    const VEXASNTBSCertList working;
    const VEXASNTBSCertListEx full;
    // Each object is tested against the identity function of every row, 36 combinations in all,
    // and only its own may accept it. The two kinds of certificate list must be told apart as
    // well.
    const std::pair<const VEXASNObject*, VEXASNObject::Identity> classes[] = {
        {&certificate, VEXASNObject::isSameClass},
        {&certificate.tbsCertificate, VEXASNTBSCertificate::isSameClass},
        {&certificate.tbsCertificate.subjectPublicKeyInfo, VEXASNSubjectPublicKeyInfo::isSameClass},
        {&issuerAndSerial, VEXASNIssuerAndSerialNumber::isSameClass},
        {&working, VEXASNTBSCertList::isSameClass},
        {&full, VEXASNTBSCertListEx::isSameClass},
    };
    for (const auto& [object, identity] : classes)
        for (const auto& [other, isSameClass] : classes)
            EXPECT_EQ(isSameClass(*object), object == other);
}

}  // namespace
