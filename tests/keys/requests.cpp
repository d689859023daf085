/*
 * Checks certification requests and SPKAC structures against the openssl command in both
 * directions. What openssl makes is decoded and must encode again to the same bytes. What is set
 * member by member is signed, written to the signer's folder and verified by openssl there. In
 * those building tests the signature comes last, since it covers the encoding of the members set
 * before it.
 */
#include <vex/zrt.h>

#include <gmock/gmock.h>

#include "support/asn1.h"
#include "support/x509.h"

namespace {

using namespace test;
using testing::HasSubstr;

TEST(Request, WritesBackWhatOpensslMakes) {
    const Signer signer;
    VEXASNCertificationRequest request;
    const std::pair<std::string, unsigned int> cases[] = {{"-addext subjectAltName=DNS:box", 1}, {"", 0}};
    // One object decodes both requests, and the one without attributes comes second, so that an
    // attribute left over from the first would make its count 1 instead of 0.
    for (const auto& [options, attributes] : cases) {
        signer.openssl("req -new -key signer.key -subj /CN=Box -outform DER -out request " + options);
        const std::string encoding = hex(signer.read("request"));
        EXPECT_EQ(reencoded(request, encoding), encoding);
        EXPECT_EQ(request.certificationRequestInfo.attributes.get_child_count(), attributes);
    }
}

TEST(Request, BuiltMemberByMemberIsVerifiedByOpenssl) {
    const Signer signer;
    VEXASNCertificationRequest request;
    auto& info = request.certificationRequestInfo;
    info.version.set_value(0);
    info.subject.set_value_C("/CN=Box", '?');
    signer.publicKey(info.subjectPKInfo);
    // With no attribute added, the set is still encoded, as the empty element a000 after the
    // public key.
    EXPECT_THAT(der(info), testing::EndsWith(der(info.subjectPKInfo) + "a000"));

    constexpr unsigned long challengePassword[] = {1, 2, 840, 113549, 1, 9, 7};
    VEXASNAttribute& attribute = *info.attributes.inner.add_child();
    attribute.type.set_value(challengePassword);
    // An attribute that has a type but no value cannot be encoded, so the value must be filled in
    // before the info is signed.
    EXPECT_EQ(der(info), failure(ASN_VALUE_NOT_SET));
    VEXASNSetOf<VEXASNPrintableString> values;
    values.add_child()->set_value_C("sesame");
    vex::copyInto(attribute.value, values);
    signer.sign(info, request.signatureAlgorithm, request.signature);

    signer.write("built", VEXASNUtility::getDEREncoding(request));
    EXPECT_THAT(signer.openssl("req -inform DER -in built -verify -noout -text"),
                testing::AllOf(HasSubstr("verify OK"), HasSubstr("Box"), HasSubstr("sesame")));
}

TEST(Request, MustHaveItsSetOfAttributes) {
    const std::string members = "020100 3000 300b 300506032b6570 030200aa";
    VEXASNCertificationRequestInfo info;
    EXPECT_EQ(decode(info, element("30", members)), ASN_NO_MORE_DATA);
    // Here the set is present but holds a NULL where an attribute belongs.
    EXPECT_EQ(decode(info, element("30", members + "a0020500")), ASN_WRONG_TYPE);
}

TEST(Spkac, ReadsWhatOpensslMakes) {
    const TempDir folder;
    folder.openssl("genrsa -out key.pem 1024");
    // The field list -f2- keeps all that follows the first equals sign, so the padding at the end
    // of the base64 text is not cut off.
    folder.run("openssl spkac -key key.pem -challenge hello | cut -d= -f2- | base64 -d >spkac");
    const std::string encoding = hex(folder.read("spkac"));
    VEXASNSignedPublicKeyAndChallenge spkac;
    EXPECT_EQ(reencoded(spkac, encoding), encoding);
    EXPECT_EQ(der(spkac.publicKeyAndChallenge.challenge), element("16", hex(bytes("hello"))));
}

TEST(Spkac, BuiltMemberByMemberIsVerifiedByOpenssl) {
    const Signer signer;
    VEXASNSignedPublicKeyAndChallenge spkac;
    signer.publicKey(spkac.publicKeyAndChallenge.spki);
    spkac.publicKeyAndChallenge.challenge.set_value_C("hello");
    signer.sign(spkac.publicKeyAndChallenge, spkac.signatureAlgorithm, spkac.signature);

    signer.write("built", VEXASNUtility::getDEREncoding(spkac));
    EXPECT_THAT(signer.run("echo SPKAC=$(base64 -w0 built) | openssl spkac -verify"),
                testing::AllOf(HasSubstr("Signature OK"), HasSubstr("Challenge String: hello")));
}

}  // namespace
