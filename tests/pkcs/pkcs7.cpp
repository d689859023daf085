#include <vex/zrt.h>

#include <gtest/gtest.h>

#include "support/asn1.h"
#include "support/pki.h"

namespace {

using namespace test;

const std::string dataType = "06092a864886f70d010701";
const std::string signedDataType = "06092a864886f70d010702";
const std::string letter = "Pay Alice 100";

/// A root, a signer under it, and a text to sign.
class Messages : public Pki {
public:
    Messages() {
        issueRoot("root");
        issue("signer", "root");
        write("text", bytes(letter));
    }

    /// What an openssl command writes.
    VEXBuffer made(const std::string& command) const {
        openssl(command + " -outform DER -out made");
        return read("made");
    }
    VEXBuffer signedWith(const std::string& options) const {
        return made("smime -sign -binary -in text -signer signer.pem -inkey signer.key " + options);
    }
    VEXBuffer bundleWithCrl() {
        write("crl.der", crl("root", {{"signer"}}));
        return made("crl2pkcs7 -inform DER -in crl.der -certfile root.pem -certfile signer.pem");
    }
    /// A certificate and a CRL that spell out "critical FALSE".
    VEXBuffer bundleAsSigned() {
        write("crl.der", spelledOut(crl("root", {{"signer"}}), "root"));
        write("spelled.der", spelledOut(issueCA("ca", "root"), "root"));
        openssl("x509 -inform DER -in spelled.der -out spelled.pem");
        return made("crl2pkcs7 -inform DER -in crl.der -certfile spelled.pem");
    }
    /// The content of a signed data, if openssl finds its signature good.
    std::string verified(const std::string& signedData) const {
        write("ours", unhex(element("30", signedDataType + element("a0", signedData))));
        openssl("cms -verify -binary -inform DER -in ours -CAfile root.pem -out content");
        return text(read("content"));
    }
};

/// The signed data inside a whole message.
std::string signedDataOf(const VEXBuffer& message) {
    return der(vex::decoded<VEXASNPKCS7>(message)->content.inner.signedData);
}

template <class Message>
class Pkcs7Message : public testing::Test {};
using MessageTypes = testing::Types<VEXASNContentInfo, VEXASNPKCS7>;
TYPED_TEST_SUITE(Pkcs7Message, MessageTypes, );

TYPED_TEST(Pkcs7Message, ReadsSignedDataAndWritesItUnchanged) {
    Messages messages;
    const struct {
        VEXBuffer der;
        unsigned int certificates, crls, signers;
        bool content;
    } cases[] = {{messages.signedWith("-nodetach -certfile root.pem"), 2, 0, 1, true},
                 {messages.signedWith("-noattr -nocerts"), 0, 0, 1, false},
                 {messages.bundleWithCrl(), 2, 1, 0, false},
                 {messages.bundleAsSigned(), 1, 1, 0, false},
                 {messages.made("crl2pkcs7 -nocrl -certfile root.pem"), 1, 0, 0, false}};

    // One object for all, so that anything left over from the message before would show.
    TypeParam message;
    for (const auto& expected : cases) {
        ASSERT_EQ(decode(message, expected.der), 0);
        ASSERT_EQ(message.content.inner.selected(), VEXASNContent::SIGNED_DATA);
        const auto& signedData = message.content.inner.signedData;
        EXPECT_EQ(signedData.certificates.inner.get_child_count(), expected.certificates);
        EXPECT_EQ(signedData.crls.inner.get_child_count(), expected.crls);
        EXPECT_EQ(signedData.signerInfos.get_child_count(), expected.signers);
        EXPECT_EQ(signedData.contentInfo.content.is_present(), expected.content);
        EXPECT_EQ(der(message), hex(expected.der));
    }
}

TYPED_TEST(Pkcs7Message, TurnsStreamedSignedDataIntoDer) {
    Messages messages;
    messages.write("text", bytes(std::string(10'000, 'x')));  // long enough to come in segments
    const VEXBuffer streamed = messages.signedWith("-nodetach -stream");
    ASSERT_EQ(hex(streamed).substr(0, 4), "3080");
    messages.write("streamed", streamed);

    TypeParam message;
    ASSERT_EQ(decode(message, streamed), 0);
    EXPECT_EQ(der(message), hex(messages.made("pkcs7 -inform DER -in streamed")));
}

TYPED_TEST(Pkcs7Message, ChoosesTheContentByItsLayout) {
    Messages messages;
    const std::pair<std::string, int> cases[] = {
        {"-data_create", VEXASNContent::DATA},
        {"-digest_create", VEXASNContent::DIGESTED_DATA},
        {"-EncryptedData_encrypt -aes128 -secretkey " + std::string(32, '7'), VEXASNContent::ENCRYPTED_DATA}};
    for (const auto& [operation, alternative] : cases) {
        const VEXBuffer encoding = messages.made("cms -binary -in text " + operation);
        TypeParam message;
        EXPECT_EQ(reencoded(message, hex(encoding)), hex(encoding)) << operation;
        EXPECT_EQ(message.content.inner.selected(), alternative) << operation;
    }
}

TYPED_TEST(Pkcs7Message, ReadsRecipientsAsASequenceOnly) {
    const std::string standard = hex(Messages().made("cms -encrypt -aes128 -in text -recip root.pem"));
    TypeParam message;
    EXPECT_EQ(decode(message, standard), ASN_UNCONSUMED_DATA);

    std::string ours = standard;
    ours.replace(ours.find("02010031"), 8, "02010030");
    EXPECT_EQ(reencoded(message, ours), ours);
    EXPECT_EQ(message.content.inner.selected(), VEXASNContent::ENVELOPED_DATA);
    EXPECT_EQ(message.content.inner.envelopedData.recipientInfos.get_child_count(), 1U);
}

TYPED_TEST(Pkcs7Message, WritesContentOnceItIsSelected) {
    TypeParam message;
    EXPECT_EQ(der(message), failure(ASN_VALUE_NOT_SET));
    message.contentType.set_value(VEXASNOID::VALUE_PKCS7DataID);
    message.content.inner.data.set_value(VEXASNCBuffer("abc"));
    EXPECT_EQ(der(message), "300b" + dataType);
    message.content.inner.select(VEXASNContent::DATA);
    EXPECT_EQ(der(message), "3012" + dataType + "a0050403616263");
}

void setContent(VEXASNSignedContent& content) {
    content.data.set_value(VEXASNCBuffer(letter));
    content.select(VEXASNSignedContent::DATA);
}

void setContent(VEXASNSignedDataContent& content) {
    decode(content.any, element("04", hex(bytes(letter))));
    content.select(VEXASNSignedDataContent::ANY);
}

/// Adds the two attributes that RFC 2315, 9.2 demands of a signer that has any.
void addAttributes(VEXASNAttributes& attributes) {
    const std::string digest = hex(VEXKRYUtility::digestData_SHA256(VEXASNCBuffer(letter)));
    decode(*attributes.add_child(), element("30", "06092a864886f70d010903" + element("31", dataType)));
    decode(*attributes.add_child(),
           element("30", "06092a864886f70d010904" + element("31", element("04", digest))));
}

void sign(VEXASNSignerInfoBase& signer, const Pki& pki, bool withAttributes) {
    const auto certificate = vex::decoded<VEXASNx509Certificate>(pki.certificate("signer"));
    signer.version.set_value(1);
    VEXASNUtility::getIssuerAndSerialNumber(certificate->tbsCertificate.issuer,
                                            certificate->tbsCertificate.serialNumber,
                                            signer.issuerAndSerialNumber);
    signer.digestAlgorithm.algorithm.set_value(VEXASNOID::VALUE_SHA256DigestAlgorithm);
    signer.digestEncryptionAlgorithm.algorithm.set_value(VEXASNOID::VALUE_RSA);
    if (withAttributes)
        addAttributes(signer.authenticatedAttributes.inner);
    pki.write("signed", withAttributes ? unhex(der(signer.authenticatedAttributes.inner)) : bytes(letter));
    pki.openssl("dgst -sha256 -sign signer.key -out signature signed");
    signer.encryptedDigest.set_value(pki.read("signature").get());
}

template <class SignedData>
class Pkcs7SignedData : public testing::Test {};
using SignedDataTypes = testing::Types<VEXASNPKCSSignedData, VEXASNPKCS7SignedData, VEXASNSignedData>;
TYPED_TEST_SUITE(Pkcs7SignedData, SignedDataTypes, );

TYPED_TEST(Pkcs7SignedData, BuiltMemberByMemberPassesOpenssl) {
    const Messages messages;
    for (const bool withAttributes : {false, true}) {
        TypeParam signedData;
        signedData.version.set_value(1);
        signedData.digestAlgorithms.add_child()->algorithm.set_value(VEXASNOID::VALUE_SHA256DigestAlgorithm);
        signedData.contentInfo.contentType.set_value(VEXASNOID::VALUE_PKCS7DataID);
        setContent(signedData.contentInfo.content.inner);
        decode(*signedData.certificates.inner.add_child(), messages.certificate("signer"));
        auto& signer = *signedData.signerInfos.add_child();
        sign(signer, messages, withAttributes);

        EXPECT_EQ(signer.authenticatedAttributes.is_present(), withAttributes);
        EXPECT_FALSE(signer.unauthenticatedAttributes.is_present());
        EXPECT_EQ(messages.verified(der(signedData)), letter);
    }
}

TEST(Pkcs7, NewSignedDataDifferInWhatTheyPreset) {
    VEXASNPKCS7SignedData standard;
    standard.version.set_value(1);
    EXPECT_EQ(der(standard), element("30", "0201013100300b" + dataType + "a000a1003100"));

    VEXASNSignedData open;
    open.version.set_value(1);
    EXPECT_EQ(der(open), failure(ASN_VALUE_NOT_SET));
    open.contentInfo.contentType.set_value(VEXASNOID::VALUE_PKCS7DataID);
    EXPECT_EQ(der(open), element("30", "0201013100300b" + dataType + "3100"));
}

TEST(Pkcs7, OnlyOpenSignedDataDropsAnEmptyCertificateList) {
    const std::string head = "0201013100300b" + dataType;
    const std::string withEmptyList = element("30", head + "a0003100");
    EXPECT_EQ(reencoded<VEXASNPKCS7SignedData>(withEmptyList), withEmptyList);

    VEXASNSignedData open;
    EXPECT_EQ(reencoded(open, withEmptyList), element("30", head + "3100"));
    EXPECT_FALSE(open.certificates.is_present());
}

TEST(Pkcs7, OpenSignedDataTakesAnyContentAndOneCrl) {
    Messages messages;
    VEXASNSignedData signedData;
    EXPECT_NE(decode(signedData, signedDataOf(messages.bundleWithCrl())), 0);

    const std::string standard = signedDataOf(messages.signedWith("-nodetach"));
    EXPECT_EQ(reencoded(signedData, standard), standard);
    EXPECT_EQ(signedData.contentInfo.content.inner.selected(), VEXASNSignedDataContent::ANY);

    const std::string crl = hex(messages.read("crl.der"));
    ASSERT_EQ(decode(signedData.crls.inner, crl), 0);
    EXPECT_EQ(der(signedData.crls), "a1" + crl.substr(2));
    EXPECT_EQ(der(vex::copyOf(signedData)->crls.inner), crl);
}

TEST(Pkcs7, OpenSignedDataReadsStreamedContentThroughASyntaxObject) {
    const VEXBuffer streamed = Messages().signedWith("-nodetach -stream");
    const std::string head = "3080" + signedDataType + "a080", tail = "00000000", whole = hex(streamed);
    const std::string inner = whole.substr(head.size(), whole.size() - head.size() - tail.size());

    VEXASNOctetString content;
    VEXASNSignedData signedData;
    EXPECT_NE(decode(signedData, inner), 0);
    signedData.contentInfo.content.inner.any.set_syntax(&content);
    EXPECT_EQ(reencoded(signedData, inner), signedDataOf(streamed));
    EXPECT_EQ(der(content), element("04", hex(bytes(letter))));
}

TEST(Pkcs7, SecureSettingReachesContentAndSigners) {
    VEXASNPKCS7 message(VEXASN_SECURE);
    EXPECT_EQ(message.content.inner.data.get_security(), VEXASN_SECURE);
    EXPECT_EQ(VEXASNSignedData(VEXASN_SECURE).signerInfos.add_child()->get_security(), VEXASN_SECURE);
    EXPECT_EQ(VEXASNContentInfo(VEXASN_SECURE).get_security(), VEXASN_NORMAL);
}

}  // namespace
