// The built-in SHA-2 provider, against libcrypto.

#include <openssl/evp.h>

#include <utility>
#include <vector>

#include "crypto/fixtures.h"

namespace test {
namespace {

const VEXRedezodsKRYKRYAlgorithmFactory builtIn;

// One row for each hash. The types are taken from the SHA-256 functions, so those of the other
// hashes must have the same signatures. make is a pointer to member and needs a factory; sign and
// verify are called without an object. The stringized name also selects the algorithm in
// reference.
const struct Variant {
    const char* name;
    decltype(&Factory::make_SHA256_DigestAlgorithm) make;
    decltype(&Crypto::signData_SHA256WithRSA) sign;
    decltype(&Crypto::verifyData_SHA256WithRSA) verify;
} variants[] = {
#define VARIANT(hash)                                                                 \
#hash, &Factory::make_##hash##_DigestAlgorithm, Crypto::signData_##hash##WithRSA, \
        Crypto::verifyData_##hash##WithRSA
    {VARIANT(SHA224)},
    {VARIANT(SHA256)},
    {VARIANT(SHA384)},
    {VARIANT(SHA512)},
};

// Asks libcrypto directly, past the factories under test, so the expected digest does not depend
// on them.
VEXBuffer reference(const char* name, const Bytes& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    std::size_t size = 0;
    EVP_Q_digest(nullptr, name, nullptr, data.data(), data.size(), digest, &size);
    return Bytes(digest, size);
}

std::vector<std::pair<const char*, const Factory*>> providers() {
    return {{"built-in", &builtIn}, {"libcrypto", &Crypto::getDefaultAlgorithmFactory()}};
}

TEST(BuiltIn, HashesEveryLengthAroundTheBlockSizes) {
    const VEXBuffer message = Crypto::generateRandomData(400, nullptr);
    for (const Variant& variant : variants) {
        const auto whole = owned((builtIn.*variant.make)()), staged = owned((builtIn.*variant.make)());
        // Lengths 0 to 399 go through several blocks of 64 and of 128 octets and meet each
        // position of the padding. Both objects serve all the lengths, so a digest that did not
        // start afresh would spoil the next one.
        for (unsigned int length = 0; length < message.getLength(); ++length) {
            const Bytes data = message.get().first(length);
            const VEXBuffer expected = reference(variant.name, data);
            ASSERT_EQ(whole->digestData(data), expected) << variant.name << ' ' << length;
            // Splits the data unevenly, 200 octets into 66 and 134, so that updates end in the
            // middle of a block. Below a length of 3 the first update is empty.
            staged->digestDataUpdate(data.first(length / 3));
            staged->digestDataUpdate({data.data() + length / 3, length - length / 3});
            ASSERT_EQ(staged->digestDataFinal(), expected) << variant.name << ' ' << length;
        }
    }
}

TEST(BuiltIn, StartsAfreshAfterFinalAsLibcryptoDoes) {
    const KeyFolder keys;
    const VEXBuffer digest = reference("SHA256", abc),
                    signature = keys.output("dgst -sha256 -sign key.pem", abc);
    for (const auto& [name, provider] : providers()) {
        const auto hash = owned(provider->make_SHA256_DigestAlgorithm());
        const auto signer = owned(provider->make_SHA256WithRSA_SignatureAlgorithm(keys.privateKey));
        const auto verifier = owned(provider->make_SHA256WithRSA_VerificationAlgorithm(keys.publicKey));
        hash->digestDataInit();
        signer->signDataInit();
        verifier->verifyDataInit();
        // Init is called once, before the first round, so the second round works only if each
        // final call leaves its object ready for a new message. The signature can be compared
        // octet for octet because RSA signatures with PKCS #1 v1.5 padding are deterministic.
        for (int round = 0; round < 2; ++round) {
            hash->digestDataUpdate(abc);
            signer->signDataUpdate(abc);
            verifier->verifyDataUpdate(abc);
            EXPECT_EQ(hash->digestDataFinal(), digest) << name << ' ' << round;
            EXPECT_EQ(signer->signDataFinal(), signature) << name << ' ' << round;
            EXPECT_TRUE(verifier->verifyDataFinal(signature.get())) << name << ' ' << round;
        }
    }
}

TEST(BuiltIn, EnginesHashOneMessageAfterAnother) {
    // The flag chooses between the two digests of an engine: false gives the shorter one, here
    // SHA-224, and true the longer one, here SHA-512.
    vexRedezodsKRYUtilitySHA256 sha224(false);
    vexRedezodsKRYUtilitySHA512 sha512(true);
    for (const Bytes& data : {abc, Bytes(), abc}) {
        EXPECT_EQ(sha224.digestData(data), reference("SHA224", data));
        EXPECT_EQ(sha512.digestData(data), reference("SHA512", data));
        // Unlike the algorithm objects, the engine has to give the same digest again when final
        // follows digestData; the next digestData starts a new message.
        EXPECT_EQ(sha512.digestDataFinal(), reference("SHA512", data));
    }
}

TEST(BuiltIn, CountsMoreBitsThanFitInAWord) {
    const VEXBuffer mebibyte = bytes(std::string(1 << 20, '\0'));
    const auto hash = owned(builtIn.make_SHA512_DigestAlgorithm());
    // 512 MiB are exactly 2^32 bits, so the 513th update takes the bit count past 32 bits. A
    // counter that lost the carry would put a wrong length into the padding. One buffer is fed
    // again and again, which keeps the memory at 1 MiB.
    for (int count = 0; count < 513; ++count)
        hash->digestDataUpdate(mebibyte.get());
    // head -c 513M /dev/zero | openssl sha512
    EXPECT_EQ(hex(hash->digestDataFinal()),
              "4ebb0834b14026bb6e37c7b667817c640a4a1154fc0b146232155207eb938cba"
              "7ee73377be756c7773886685457115160386adf3d8fd395246c75fe5ba72250a");
}

TEST(BuiltIn, SignsAsLibcryptoDoes) {
    const KeyFolder keys;
    for (const Variant& variant : variants) {
        const VEXBuffer signature = variant.sign(keys.privateKey, abc, &builtIn);
        // Without a factory the default one signs, and the result has to be identical.
        EXPECT_EQ(signature, variant.sign(keys.privateKey, abc, nullptr)) << variant.name;
        EXPECT_TRUE(variant.verify(keys.publicKey, abc, signature.get(), &builtIn));
        EXPECT_FALSE(variant.verify(keys.publicKey, abc.first(2), signature.get(), &builtIn));
        // An empty signature is answered with false, not with an exception.
        EXPECT_FALSE(variant.verify(keys.publicKey, abc, {}, &builtIn));
    }
}

TEST(BuiltIn, RefusesASignatureShorterThanTheModulusAsLibcryptoDoes) {
    const KeyFolder keys;
    // The first message whose signature begins with a zero octet, which a careless writer leaves out.
    VEXBuffer message, signature;
    // The length is tested first, so that the empty signature of the first pass is not indexed. A
    // new message is signed each time, since signing the same one again would give the same
    // octets.
    for (int count = 0; signature.getLength() == 0 || signature.getValue()[0] != 0; ++count) {
        message = bytes(std::to_string(count));
        signature = Crypto::signData_SHA256WithRSA(keys.privateKey, message.get());
    }
    // The same number with its leading zero octet left out. It is a view into signature, which
    // therefore has to stay unchanged while the view is in use.
    const Bytes shortened(signature.getValue() + 1, signature.getLength() - 1);
    for (const auto& [name, provider] : providers()) {
        EXPECT_TRUE(
            Crypto::verifyData_SHA256WithRSA(keys.publicKey, message.get(), signature.get(), provider))
            << name;
        EXPECT_FALSE(Crypto::verifyData_SHA256WithRSA(keys.publicKey, message.get(), shortened, provider))
            << name;
    }
}

// Replaces the exponent and keeps the modulus. The RSA key lies encoded inside a bit string of the
// outer structure, so it has to be encoded and put back before the outer one is encoded.
Key withExponent(const Key& publicKey, long exponent) {
    const auto info = vex::decoded<VEXASNSubjectPublicKeyInfo>(publicKey.getKeyBlob());
    const auto rsa = vex::decoded<VEXASNRSAPublicKey>(vex::viewOf(info->subjectPublicKey));
    rsa->publicExponent.set_value(exponent);
    Crypto::convertBitString(VEXASNUtility::getDEREncoding(*rsa).get(), info->subjectPublicKey);
    return {Key::TYPE_PUBLIC, Key::ALGORITHM_RSA, Key::FORMAT_ASNSUBJECTPUBLICKEYINFO_DER,
            VEXASNUtility::getDEREncoding(*info).get()};
}

TEST(BuiltIn, NeitherProviderTakesAnRsaExponentThatIsEvenOrBelowThree) {
    const KeyFolder keys;
    // With e = 1 the padded digest is its own signature.
    const std::string digestInfo = "3031300d060960864801650304020105000420" + hex(reference("SHA256", abc));
    // Fills the block to the 128 octets of the modulus: digestInfo has 102 hex digits, so 250 -
    // 102 = 148 digits of f, or 74 octets, follow the first two octets, and a zero octet ends
    // them.
    const VEXBuffer padded =
        unhex("0001" + std::string(2 * (128 - 3) - digestInfo.size(), 'f') + "00" + digestInfo);
    const struct {
        long exponent;
        bool sound;
    } cases[] = {{1, false}, {2, false}, {65536, false}, {3, true}, {65537, true}};
    for (const auto& [exponent, sound] : cases) {
        const Key key = withExponent(keys.publicKey, exponent);
        if (sound)
            EXPECT_EQ(Crypto::encryptData_RSA(key, padded.get(), nullptr).getLength(), 128U) << exponent;
        else
            EXPECT_ERROR(Crypto::encryptData_RSA(key, padded.get(), nullptr), VEXKRYException,
                         VEXKRY_ERR_INVALID_KEY);
        // libcrypto's provider refuses the key as the built-in one does, which turns every failure into
        // false.
        for (const auto& [name, provider] : providers()) {
            // The key may be refused by an exception or by false, but an exception has to name the
            // invalid key. Verification fails for the sound exponents too, since there the block
            // is not the signature of abc.
            bool verified = false;
            try {
                verified = Crypto::verifyData_SHA256WithRSA(key, abc, padded.get(), provider);
            } catch (const VEXKRYException& refusal) {
                EXPECT_EQ(refusal.getError(), VEXKRY_ERR_INVALID_KEY) << name << exponent;
            }
            EXPECT_FALSE(verified) << name << exponent;
        }
    }
}

// A key that the factory cannot use gives a null result, not an exception. The blob is just abc,
// so type, algorithm and format have to be enough to turn the key away.
TEST(BuiltIn, PassesOverOtherKeys) {
    const auto key = [](Key::Type type, Key::Algorithm algorithm, Key::Format format) {
        return Key(type, algorithm, format, abc);
    };
    for (const Key& unfit : {key(Key::TYPE_PRIVATE, Key::ALGORITHM_RSA, Key::FORMAT_PKCS11),
                             key(Key::TYPE_PRIVATE, Key::ALGORITHM_DSA, Key::FORMAT_ASNPRIVATEKEYINFO_DER),
                             key(Key::TYPE_PUBLIC, Key::ALGORITHM_RSA, Key::FORMAT_ASNPRIVATEKEYINFO_DER)}) {
        EXPECT_FALSE(builtIn.make_SHA256WithRSA_SignatureAlgorithm(unfit));
        EXPECT_FALSE(builtIn.make_SHA256WithRSA_VerificationAlgorithm(unfit));
    }
}

// Null until RsaOnly::install sets it, which the tests do only in a child process.
// CarelessDecryption and RsaOnly depend on it.
const Factory* libcrypto = nullptr;

/// Takes whatever follows the first zero of a block for its payload.
class CarelessDecryption : public VEXKRYDecryptionAlgorithm {
public:
    explicit CarelessDecryption(const Key& key) : key_(key) {}
    VEXBuffer decryptData(const Bytes& data) override {
        const std::string block = text(Crypto::decryptData_RSA(key_, data, nullptr, libcrypto));
        // The search starts at index 2, past the two octets of the head, and checks neither head
        // nor padding. Without a zero, find gives npos, and npos + 1 is 0, so the whole block is
        // returned.
        return bytes(block.substr(block.find('\0', 2) + 1));
    }
    // Only decryptData does any work; the staged calls ignore their input and end with an empty
    // buffer.
    void decryptDataInit() override {}
    void decryptDataUpdate(const Bytes&) override {}
    VEXBuffer decryptDataFinal() override { return {}; }

private:
    Key key_;
};

/// A provider from before SHA-2.
class RsaOnly : public EmptyFactory {
public:
    /// Takes the place of the real provider for the rest of the process.
    static void install() {
        static RsaOnly shared;
        // The real provider has to be fetched before the entry is added. Fetched afterwards, it
        // could be RsaOnly itself, and the forwarding calls would never end.
        libcrypto = Composite::getDefaultImpl();
        // A null info gets the shared object, any other a new one. shared is static, so the lambda
        // needs no capture and can pass as a plain function pointer.
        VEXLibraryManager::addLibEntry("vex7kzel",
                                       [](void* info) -> void* { return info ? new RsaOnly : &shared; });
    }

    VEXKRYEncryptionAlgorithm* make_RSAPKCS_EncryptionAlgorithm(const Key& key) const override {
        return libcrypto->make_RSAPKCS_EncryptionAlgorithm(key);
    }
    VEXKRYDecryptionAlgorithm* make_RSA_DecryptionAlgorithm(const Key& key,
                                                            const Bytes* extra) const override {
        return libcrypto->make_RSA_DecryptionAlgorithm(key, extra);
    }
    VEXKRYDecryptionAlgorithm* make_RSAPKCS_DecryptionAlgorithm(const Key& key, const Bytes*) const override {
        return new CarelessDecryption(key);
    }
};

TEST(BuiltIn, ServesBehindAProviderWithoutSha2) {
    const KeyFolder keys;
    inChildProcess([&] {
        RsaOnly::install();
        EXPECT_EQ(Crypto::digestData_SHA384(abc), reference("SHA384", abc));
        EXPECT_EQ(Crypto::signData_SHA256WithRSA(keys.privateKey, abc),
                  keys.output("dgst -sha256 -sign key.pem", abc));
        // Naming a provider leaves out the fallback: the digest is then refused, though SHA-2
        // works where none is named.
        EXPECT_ERROR(Crypto::digestData_SHA256(abc, abc), VEXKRYException,
                     VEXKRY_ERR_ALGORITHM_NOT_SUPPORTED);
        EXPECT_ERROR(Crypto::digestData_SHA256(abc, Composite::getDefaultImpl()), VEXKRYException,
                     VEXKRY_ERR_ALGORITHM_NOT_SUPPORTED);
    });
}

TEST(BuiltIn, AcceptsNothingButTheExactSignatureBlock) {
    const std::string sha256 = "0609608648016503040201",
                      digest = element("04", hex(reference("SHA256", abc)));
    const auto info = [&](const std::string& algorithm) {
        return element("30", element("30", algorithm) + digest);
    };
    // The one payload that counts as valid. The others change the algorithm or its parameters,
    // write a length in a longer form or add octets at the end; the last three cases keep this
    // payload and change the head or the padding.
    const std::string proper = info(sha256 + "0500");
    const struct {
        std::string head, payload;
        bool valid;
    } cases[] = {
        {"0001", proper, true},
        {"0001", info(sha256), false},
        {"0001",
         info("0609608648016503040204"
              "0500"),
         false},
        {"0001", info(sha256 + "0403aabbcc"), false},
        {"0001", info(sha256 + "058100"), false},
        {"0001",
         info("060a60864801650304028001"
              "0500"),
         false},
        {"0001", "308131" + proper.substr(4), false},
        {"0001", proper + "aabbcc", false},
        {"0002", proper, false},
        {"0101", proper, false},
        {"0001fffe", proper, false},
    };
    const KeyFolder keys;
    inChildProcess([&] {
        RsaOnly::install();
        for (const auto& [head, payload, valid] : cases) {
            // Pads to 127 octets and adds the zero octet, which makes 128. Longer payloads get
            // less padding, so each block has the size of the modulus.
            const std::string block =
                head + std::string(2 * 127 - head.size() - payload.size(), 'f') + "00" + payload;
            // Applies the private key to the block as it stands, so that a malformed block can be
            // signed too. This has to come after install, which sets libcrypto.
            const VEXBuffer signature =
                Crypto::encryptData_RSA(keys.privateKey, unhex(block).get(), nullptr, libcrypto);
            // Checked twice: through the default factory, where CarelessDecryption hands on
            // payloads without looking at the padding, and through libcrypto. Both have to agree
            // with the table.
            EXPECT_EQ(Crypto::verifyData_SHA256WithRSA(keys.publicKey, abc, signature.get()), valid) << block;
            EXPECT_EQ(Crypto::verifyData_SHA256WithRSA(keys.publicKey, abc, signature.get(), libcrypto),
                      valid)
                << block;
        }
    });
}

}  // namespace
}  // namespace test
