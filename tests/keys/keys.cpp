#include <vex/zrt.h>

#include <gmock/gmock.h>

#include "support/asn1.h"
#include "support/freedmemory.h"
#include "support/system.h"

namespace {

using namespace test;
using testing::HasSubstr;

class RsaKey : public testing::Test {
protected:
    RsaKey() { folder.openssl("genrsa -out key.pem 1024"); }

    VEXBuffer converted(const std::string& command) const {
        folder.openssl(command + " -in key.pem -outform DER -out result");
        return folder.read("result");
    }

    TempDir folder;
};

TEST_F(RsaKey, IsWrittenBackInEachOfItsForms) {
    const std::pair<const char*, std::string (*)(std::string_view)> forms[] = {
        {"rsa -traditional", reencoded<VEXASNRSAPrivateKey>},
        {"rsa -RSAPublicKey_out", reencoded<VEXASNRSAPublicKey>},
        {"pkcs8 -topk8 -nocrypt", reencoded<VEXASNPrivateKeyInfo>},
        {"pkcs8 -topk8 -passout pass:secret", reencoded<VEXASNEncryptedPrivateKeyInfo>},
    };
    for (const auto& [command, reencode] : forms) {
        const std::string encoding = hex(converted(command));
        EXPECT_EQ(reencode(encoding), encoding) << command;
    }
}

TEST_F(RsaKey, HasItsNumbersUnderTheirNames) {
    const auto key = vex::decoded<VEXASNRSAPrivateKey>(converted("rsa -traditional"));
    const std::string shown = folder.run("openssl rsa -in key.pem -noout -text | tr -d ' :\\n'");
    const std::pair<std::string, const VEXASNInteger*> numbers[] = {
        {"modulus", &key->modulus},        {"privateExponent", &key->privateExponent},
        {"prime1", &key->prime1},          {"prime2", &key->prime2},
        {"exponent1", &key->exponent1},    {"exponent2", &key->exponent2},
        {"coefficient", &key->coefficient}};
    for (const auto& [name, number] : numbers) {
        VEXASNCBuffer octets;
        number->get_view(octets);
        EXPECT_THAT(shown, HasSubstr(name + hex(octets)));
    }
    EXPECT_EQ(der(key->publicExponent), "0203010001");
}

TEST_F(RsaKey, WithThreePrimesIsRefused) {
    folder.openssl("genrsa -primes 3 -out key.pem 1024");
    VEXASNRSAPrivateKey key;
    EXPECT_EQ(decode(key, converted("rsa -traditional")), ASN_UNCONSUMED_DATA);
}

TEST_F(RsaKey, WrappedMemberByMemberIsWhatOpensslWrites) {
    VEXASNPrivateKeyInfo info;
    info.version.set_value(0);
    info.privateKeyAlgorithm.algorithm.set_value(VEXASNOID::VALUE_RSA);
    vex::copyInto(info.privateKeyAlgorithm.parameters, VEXASNNull());
    info.privateKey.set_value(converted("rsa -traditional").get());
    EXPECT_EQ(der(info), hex(converted("pkcs8 -topk8 -nocrypt")));
}

TEST_F(RsaKey, EncryptedShowsItsSaltAndIterations) {
    const auto encrypted = vex::decoded<VEXASNEncryptedPrivateKeyInfo>(
        converted("pkcs8 -topk8 -v1 PBE-SHA1-3DES -iter 1234 -passout pass:secret"));
    VEXASNPKCS12PBEParams parameters;
    vex::copyInto(parameters, encrypted->encryptionAlgorithm.parameters);
    EXPECT_THAT(der(parameters.salt), testing::StartsWith("04"));
    EXPECT_EQ(der(parameters.iterations), "020204d2");
}

template <class Key>
int copiesLeftBy(const VEXBuffer& encoding, const VEXASNCBuffer& secret, VEXASNSecurityType security) {
    return freedBlocksHolding({secret}, [&] { vex::copyOf(*vex::decoded<Key>(encoding.get(), security)); });
}

TEST_F(RsaKey, WhenSecureLeavesNoCopyInFreedMemory) {
    const VEXBuffer bare = converted("rsa -traditional");
    const VEXBuffer wrapped = converted("pkcs8 -topk8 -nocrypt");
    const auto key = vex::decoded<VEXASNRSAPrivateKey>(bare);
    VEXASNCBuffer prime;
    key->prime1.get_view(prime);
    EXPECT_EQ(copiesLeftBy<VEXASNRSAPrivateKey>(bare, prime, VEXASN_SECURE), 0);
    EXPECT_EQ(copiesLeftBy<VEXASNPrivateKeyInfo>(wrapped, prime, VEXASN_SECURE), 0);
    EXPECT_GT(copiesLeftBy<VEXASNPrivateKeyInfo>(wrapped, prime, VEXASN_NORMAL), 0);
}

TEST(PrivateKeyInfo, HasAttributesOnceTheyAreReadOrFilled) {
    const std::string members =
        "020100"
        "300506032b6570"
        "0401aa";
    VEXASNPrivateKeyInfo info;
    for (const std::string& encoding : {element("30", members + "a000"), element("30", members)})
        EXPECT_EQ(reencoded(info, encoding), encoding);
    EXPECT_TRUE(info.is_valid(true));
    EXPECT_FALSE(info.attributes.is_present());

    VEXASNAttribute& attribute = *info.attributes.inner.add_child();
    attribute.type.set_value(VEXASNOID::VALUE_PKCS9localKeyID);
    ASSERT_EQ(decode(attribute.value, "3103040107"), 0);
    EXPECT_EQ(der(info), element("30", members + "a012 3010 06092a864886f70d010915 3103040107"));
    info.attributes.inner.delete_child(0);
    EXPECT_EQ(der(info), element("30", members + "a000"));
}

TEST(Attributes, KeepTheirOrderAndAreLeftOutWhenOptionalAndEmpty) {
    VEXASNAttributes attributes;
    EXPECT_EQ(der(attributes), "3100");
    attributes.set_optional(true);
    EXPECT_EQ(der(attributes), "");
    const std::string unsorted = element("31", "3007 06032a0302 3100  3007 06032a0301 3100");
    EXPECT_EQ(reencoded(attributes, unsorted), unsorted);
}

TEST(DigestInfo, HasThePrefixOfRfc8017) {
    const std::string digest(64, 'a');
    VEXASNDigestInfo info;
    info.digestAlgorithm.algorithm.set_value(VEXASNOID::VALUE_SHA256DigestAlgorithm);
    vex::copyInto(info.digestAlgorithm.parameters, VEXASNNull());
    info.digest.set_value(unhex(digest).get());
    EXPECT_EQ(der(info), "3031300d060960864801650304020105000420" + digest);
}

}  // namespace
