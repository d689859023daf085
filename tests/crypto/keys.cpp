// Keys, their conversions and sizes, passwords, and PKCS #8.

#include "crypto/fixtures.h"
#include "support/freedmemory.h"
#include "support/trace.h"

namespace test {
namespace {

using OID = VEXASNOID;

TEST(Key, DumpShowsNoSecret) {
    Key key(Key::TYPE_PUBLIC, Key::ALGORITHM_RSA, Key::FORMAT_ASNSUBJECTPUBLICKEYINFO_DER,
            unhex("01ab").get());
    EXPECT_EQ(
        dumpOf(key),
        "VEXKRYKey\n Algorithm: ALGORITHM_RSA\n Format   : FORMAT_ASNSUBJECTPUBLICKEYINFO_DER\n Type     : "
        "TYPE_PUBLIC\n KeyRecord: \n > 0x01ab");

    // A private type hides the key record, and numbers without a name print as nothing instead of
    // failing.
    key.setType(Key::TYPE_PRIVATE);
    key.setAlgorithm(static_cast<Key::Algorithm>(9));
    key.setFormat(static_cast<Key::Format>(-1));
    EXPECT_EQ(dumpOf(key), "VEXKRYKey\n Algorithm: \n Format   : \n Type     : TYPE_PRIVATE\n KeyRecord: ");

    key.setFormat(Key::FORMAT_PKCS11);
    // For this format the dump decodes the blob as a token record, and the two bytes still held
    // from above are not one.
    EXPECT_THROW(dumpOf(key), VEXASNException);
    // The label contains a line break followed by what looks like a field. The dump must escape it
    // as \0a, or a label could forge a KeySize line. The record is shown despite the private type,
    // since it holds a label, an identifier and a size.
    key.setKeyBlob(VEXPKCS11ASNKeyRecord("card\n KeySize", unhex("0102"), 2048, VEXBuffer()).getBuffer());
    EXPECT_THAT(dumpOf(key),
                testing::EndsWith(" KeyRecord: \n  TokenLabel: card\\0a KeySize\n  ObjectId  :   "
                                  "0x0102\n  KeySize   :   2048"));
    EXPECT_EQ(Crypto::getKeySizeInBits(key), 2048U);
}

TEST(Key, AFormatOfSecretBytesHidesThemWhateverTheType) {
    const KeyFolder keys;
    const VEXBuffer& pkcs8 = keys.privateKey.getKeyBlob();
    for (const auto format : {Key::FORMAT_ASNPRIVATEKEYINFO_DER, Key::FORMAT_CLEAR_BUFFER}) {
        // Format and blob are set in both orders, because a key must become secure whether the
        // format is known when the bytes arrive or only later. The type is left unset throughout.
        for (const bool formatFirst : {true, false}) {
            Key key;
            if (formatFirst)
                key.setFormat(format);
            key.setAlgorithm(Key::ALGORITHM_RSA);
            key.setKeyBlob(pkcs8.get());
            if (!formatFirst)
                key.setFormat(format);
            EXPECT_THAT(dumpOf(key), testing::EndsWith("Type     : TYPE_NONE\n KeyRecord: ")) << format;
            EXPECT_EQ(key.getKeyBlob().security(), VEXASN_SECURE) << format;
        }
    }
}

TEST(Key, SecretBytesAreWipedHoweverTheyAreDropped) {
    const Bytes secret("sixteen key bytes");
    const auto dropInEveryWay = [&] {
        Key key(Key::TYPE_SECRET, Key::ALGORITHM_RC4, Key::FORMAT_CLEAR_BUFFER, secret);
        // The bytes are replaced by a buffer, by a view and by nothing, which are separate ways
        // for the old blob to be dropped.
        key.setKeyBlob(VEXBuffer(secret));
        key.setKeyBlob(secret);
        key.setKeyBlob(Bytes());
        EXPECT_TRUE(key.getKeyBlob().empty());

        key = Key();
        key.setKeyBlob(secret);
        // Here the blob is already held when the type turns it into a secret, so bytes stored
        // before the change must be wiped as well.
        key.setType(Key::TYPE_PRIVATE);
        key = Key();
    };
    EXPECT_EQ(freedBlocksHolding({secret}, dropInEveryWay), 0);
}

TEST(Key, WorkWithAPrivateKeyLeavesNoCopy) {
    const KeyFolder keys;
    const auto plain = vex::decoded<VEXASNPrivateKeyInfo>(keys.privateKey.getKeyBlob().get());
    const auto numbers = vex::decoded<VEXASNRSAPrivateKey>(vex::viewOf(plain->privateKey));
    // Sixteen bytes from inside the first prime are enough to recognise it; starting at offset 8
    // avoids a leading zero byte of the encoding.
    const Bytes prime(vex::viewOf(numbers->prime1).data() + 8, 16), password("a long pass phrase");
    // Big number code on a little-endian machine keeps the least significant byte first, so the
    // same bytes are also looked for in reverse.
    const std::string nativePrime(prime.chars().rbegin(), prime.chars().rend());

    // The decoded key and the patterns are made outside this function and outlive it, so their own
    // buffers are not among the blocks freed while it runs.
    const auto work = [&] {
        const Key key = Crypto::convertPrivateKey(*plain);
        VEXASNPrivateKeyInfo converted;  // made secure by the conversion
        Crypto::convertPrivateKey(key, converted);
        Crypto::getKeySizeInBits(key);
        Crypto::signData_SHA256WithRSA(key, abc);
        Crypto::decodeData_BASE64(Crypto::encodeData_BASE64(key.getKeyBlob().get()).get());
        Crypto::digestData_SHA1(password, password);
        for (const OID::Type type :
             {OID::TYPE_PBEWithSHA1AndDESCBC, OID::TYPE_PKCS12pbeWithSHAAnd3KeyTripleDESCBC}) {
            VEXASNEncryptedPrivateKeyInfo encrypted;
            VEXASNPrivateKeyInfo decrypted(VEXASN_SECURE);
            Crypto::getEncryptedPrivateKeyInfo(type, *plain, password, encrypted);
            Crypto::getPrivateKeyInfo(encrypted, password, decrypted);
        }
    };
    // The PKCS #12 scheme works on the widened password, a byte sequence in which the plain one
    // does not occur, so it needs a pattern of its own. The buffer has to outlive the view taken
    // of it.
    const VEXBuffer widePassword = Crypto::getVirtualPassword(VEXBuffer(password));
    EXPECT_EQ(freedBlocksHolding({prime, Bytes(nativePrime), password, widePassword.get()}, work), 0);
}

TEST(Key, GeneratingOneLeavesNoCopy) {
    // The numbers are not known beforehand, so look for what comes just before them in a PrivateKeyInfo.
    const VEXBuffer head = unhex("020100 300d06092a864886f70d0101010500 04");
    // The pattern is version 0, the RSA algorithm identifier and the tag of the octet string that
    // holds the key. The generated pair is dropped inside the function, so its destruction is
    // checked too.
    EXPECT_EQ(freedBlocksHolding({head.get()}, [] { Crypto::generateKeyPair_RSA(1024); }), 0);
}

TEST(KeyConversion, KeepsTheEncodingAndChecksTheKind) {
    for (const Key::Algorithm algorithm : {Key::ALGORITHM_RSA, Key::ALGORITHM_DSA}) {
        const KeyFolder keys(algorithm);
        VEXASNSubjectPublicKeyInfo publicInfo;
        VEXASNPrivateKeyInfo privateInfo;
        Crypto::convertPublicKey(keys.publicKey, publicInfo);
        Crypto::convertPrivateKey(keys.privateKey, privateInfo);
        EXPECT_EQ(dumpOf(Crypto::convertPublicKey(publicInfo)), dumpOf(keys.publicKey));
        EXPECT_EQ(dumpOf(Crypto::convertPrivateKey(privateInfo)), dumpOf(keys.privateKey));
        // Dumps of private keys leave out the key record, so the equality above says nothing about
        // the bytes; they are compared here.
        EXPECT_EQ(Crypto::convertPrivateKey(privateInfo).getKeyBlob(), keys.privateKey.getKeyBlob());
    }
    VEXASNSubjectPublicKeyInfo info;
    const Key raw(Key::TYPE_PUBLIC, Key::ALGORITHM_RSA, Key::FORMAT_CLEAR_BUFFER, abc);
    // An empty key has no type, and that is what the message names. The second key has a proper
    // type and gets as far as the format check.
    EXPECT_EQ(thrownBy([&] { Crypto::convertPublicKey(Key(), info); }).getMessage(),
              "key contains invalid key type");
    EXPECT_EQ(thrownBy([&] { Crypto::convertPublicKey(raw, info); }).getMessage(),
              "key contains invalid key format");

    const VEXBuffer ed25519 = unhex("300b 300506032b6570 03020000");
    decode(info, ed25519);
    EXPECT_ERROR(Crypto::convertPublicKey(info), VEXKRYException, VEX_ERR_INVALID_ARGUMENT);
    for (const Key::Format format : {Key::FORMAT_NONE, Key::FORMAT_ASNSUBJECTPUBLICKEYINFO_DER})
        EXPECT_ERROR(Crypto::getKeySizeInBits({Key::TYPE_PUBLIC, Key::ALGORITHM_RSA, format, ed25519.get()}),
                     VEXKRYException, VEXKRY_ERR_INVALID_KEY);
}

TEST(KeySize, CountsHexDigits) {
    // The size is four bits per hex digit without leading zeros: 0xfff gives 12, 0x1000 has 13
    // significant bits but gives 16, and zero still counts as one digit.
    const std::pair<const char*, unsigned int> cases[] = {
        {"020100", 4}, {"02020fff", 12}, {"02021000", 16}, {"0203000080", 8}};
    for (const auto& [encoding, bits] : cases)
        EXPECT_EQ(Crypto::getModulusBits_RSA(*vex::decoded<VEXASNInteger>(unhex(encoding))), bits)
            << encoding;
}

TEST(KeySize, RefusesMalformedDsaParameters) {
    // In order: no parameters, NULL, an empty sequence, a tag without length, an empty integer, an
    // octet string in place of the integer, a length of 5 with one byte left, a cut-off long
    // length, an indefinite length, and a length of 1 spread over four bytes.
    for (const char* parameters : {"", "0500", "3000", "300102", "30020200", "3003040101", "3003020501",
                                   "30030282ff", "3003028001", "300702840000000101"}) {
        const std::string key =
            element("30", element("30", std::string("06072a8648ce380401") + parameters) + "030100");
        EXPECT_ERROR(Crypto::getPrimeBits_DSA(*vex::decoded<VEXASNSubjectPublicKeyInfo>(unhex(key))),
                     VEXASNException, ASN_INVALID_ENCODING)
            << parameters;
    }
}

TEST(DesParity, MakesEveryByteOdd) {
    // Only the lowest bit of a byte changes: 00 becomes 01 and ff becomes fe, while 01, fe and 10
    // have an odd number of ones already.
    EXPECT_EQ(hex(Crypto::DesParityCorrect(unhex("0001feff10"))), "0101fefe10");
}

TEST(Password, IsWidenedByteByByte) {
    EXPECT_EQ(hex(Crypto::getVirtualPassword(nullptr)), "0000");
    // Each byte of the UTF-8 pair c3 a9 is widened by itself, so the letter does not become 00e9.
    // Two zero bytes end the result, and they are all that a null password gives.
    EXPECT_EQ(hex(Crypto::getVirtualPassword("a\xc3\xa9")), "006100c300a90000");
    EXPECT_EQ(hex(Crypto::getVirtualPassword(unhex("610062"))), "0061000000620000");
    EXPECT_EQ(Crypto::getVirtualPassword("a").security(), VEXASN_SECURE);
    EXPECT_EQ(Crypto::getPasswordAsBuffer("a").security(), VEXASN_SECURE);
}

class Pkcs8 : public testing::Test {
protected:
    // The scheme is a plain number so that tests can also pass ones that the library must refuse.
    VEXBuffer encrypt(int type, const Bytes& password) const {
        VEXASNEncryptedPrivateKeyInfo out;
        Crypto::getEncryptedPrivateKeyInfo(static_cast<OID::Type>(type),
                                           *vex::decoded<VEXASNPrivateKeyInfo>(plain), password, out);
        return VEXASNUtility::getDEREncoding(out);
    }

    static VEXBuffer decrypt(const VEXBuffer& encrypted, const Bytes& password) {
        VEXASNPrivateKeyInfo out(VEXASN_SECURE);
        Crypto::getPrivateKeyInfo(*vex::decoded<VEXASNEncryptedPrivateKeyInfo>(encrypted), password, out);
        return VEXASNUtility::getDEREncoding(out);
    }

    /// Under pbeWithSHAAnd3-KeyTripleDES-CBC, or its neighbour `lastArc`.
    static VEXBuffer wrapped(const std::string& parameters, const VEXBuffer& data,
                             const std::string& lastArc = "03") {
        // The result is a sequence of the algorithm identifier and an octet string with the data.
        // The object identifier has ten bytes, the last of which is the arc that a test may
        // replace.
        return unhex(element(
            "30", element("30", "060a2a864886f70d010c01" + lastArc + parameters) + element("04", hex(data))));
    }

    const KeyFolder keys;
    // Members are initialised in the order of declaration, so this has to stay below the key
    // folder that it reads.
    const VEXBuffer plain = keys.privateKey.getKeyBlob();
};

TEST_F(Pkcs8, PassesBothWaysWithOpenssl) {
    // The old ciphers live in OpenSSL's legacy provider, and naming one provider explicitly stops
    // the default one from loading by itself, so both are listed.
    const std::string pkcs8 = "pkcs8 -provider legacy -provider default -inform DER ";
    const std::pair<int, std::string> cases[] = {
        {43, "PBE-MD5-DES"}, {44, "PBE-SHA1-DES"}, {72, "PBE-SHA1-3DES"}, {75, "PBE-SHA1-RC2-40"}};
    for (const auto& [type, name] : cases) {
        EXPECT_EQ(
            decrypt(keys.output(pkcs8 + "-topk8 -outform DER -passout pass:abc -v1 " + name, plain), abc),
            plain);
        const VEXBuffer ours = encrypt(type, abc);
        EXPECT_EQ(keys.output(pkcs8 + "-passin pass:abc", ours), keys.read("key.pem")) << name;
        // The parameters are 13 bytes: a salt of 8 bytes and an iteration count of 5. The salt is
        // drawn anew for each encryption, which is why two results for the same input differ.
        EXPECT_THAT(hex(ours), testing::ContainsRegex("300d0408.{16}020105"));
        EXPECT_NE(ours, encrypt(type, abc));
        EXPECT_THROW(decrypt(ours, Bytes("wrong")), VEXException);
    }
}

TEST_F(Pkcs8, OldSchemesDeriveFromThePasswordAsGiven) {
    const struct {
        int type, keySize;
        std::string cipher;
    } cases[] = {{45, 5, "rc2-40-cbc"},
                 {46, 16, "rc2-cbc"},
                 {47, 5, "rc4-40"},
                 {48, 16, "rc4"},
                 {49, 24, "des-ede3-cbc"}};
    for (const auto& [type, keySize, cipher] : cases) {
        const VEXBuffer ours = encrypt(type, abc);
        const auto info = vex::decoded<VEXASNEncryptedPrivateKeyInfo>(ours);
        // The hex text of the parameters starts with 300d0408, eight digits, and the next sixteen
        // are the 8-byte salt.
        const std::string salt = der(info->encryptionAlgorithm.parameters).substr(8, 16);
        // In the PKCS #12 derivation, id 1 yields the key and id 2 the IV. The tool gets the
        // password as the bytes abc, so a library that widened it first would arrive at another
        // key and the decryption would not match.
        const auto derive = [&](int id, int size) {
            keys.openssl(
                "kdf -binary -out derived -kdfopt digest:SHA1 -kdfopt pass:abc -kdfopt iter:5 -kdfopt "
                "hexsalt:" +
                salt + " -kdfopt id:" + std::to_string(id) + " -keylen " + std::to_string(size) +
                " PKCS12KDF");
            return hex(keys.read("derived"));
        };
        const std::string command = "enc -d -provider legacy -provider default -" + cipher + " -K " +
                                    derive(1, keySize) + " -iv " + derive(2, 8);
        EXPECT_EQ(keys.output(command, vex::viewOf(info->encryptedData)), plain) << type;
        EXPECT_EQ(decrypt(ours, abc), plain) << type;
    }
}

TEST_F(Pkcs8, AnEmptyPasswordMeansTheDefaultOne) {
    const VEXBuffer encrypted = encrypt(72, {});
    EXPECT_EQ(decrypt(encrypted, {}), plain);
    // The default password spelled out opens the same data, so an empty password stands for it and
    // is not used as an empty one.
    EXPECT_EQ(decrypt(encrypted, unhex("7e3a9c5bd1f4086e2c97").get()), plain);
    // The default password is shared by the whole process, so it is changed in a child. Data
    // encrypted under the old default no longer opens with an empty password there.
    inChildProcess([&] {
        Crypto::setDefaultPassword(abc);
        EXPECT_EQ(decrypt(encrypt(72, {}), Crypto::getDefaultPassword().get()), plain);
        EXPECT_THROW(decrypt(encrypted, {}), VEXException);
    });
}

// Among so many salts, the first attempt finds valid padding for a few.
TEST_F(Pkcs8, TripleDesAlwaysRetriesWithThePasswordAsGiven) {
    // With a wrong key, about one result in 256 ends in valid padding by chance, or roughly four
    // of these thousand. Those must be retried as well, so padding alone cannot decide which form
    // of the password was right.
    for (int number = 0; number < 1000; ++number) {
        const VEXBuffer salt = bytes(std::to_string(number));
        VEXBuffer iv;
        // The key comes from the password as given, with one iteration, which must match the
        // 020101 in the parameters below.
        const Key key = Crypto::generateKey_PFXDES3KEYWithSHA1(abc, salt.get(), 1, &iv);
        const VEXBuffer data =
            Crypto::encryptData_DES3KEYEDECBCIV8(key, iv.get(), true, plain.get(), nullptr);
        ASSERT_EQ(decrypt(wrapped(element("30", element("04", hex(salt)) + "020101"), data), abc), plain);
    }
}

TEST_F(Pkcs8, RefusesUnknownSchemesAndHostileCounts) {
    for (const int type : {41, 50, 73, 74})
        EXPECT_ERROR(encrypt(type, abc), VEXKRYException, VEXKRY_ERR_INVALID_ALGORITHM);
    const auto messages = tracedBy(VEX_COMPONENT_ACCESS, VEX_LEVEL_MESSAGE, [&] {
        // The parameters are NULL and could not be read either, but the error is about the
        // algorithm.
        EXPECT_ERROR(decrypt(wrapped("0500", plain, "04"), abc), VEXKRYException,
                     VEXKRY_ERR_INVALID_ALGORITHM);
    });
    EXPECT_THAT(messages, testing::ElementsAre("INVALID_ALGORITHM 1.2.840.113549.1.12.1.4"));

    // The counts are -1, 10,000,001 and 2 to the power of 32. The last would turn into 0 if it
    // were cut to 32 bits before the check.
    for (const char* count : {"ff", "00989681", "0100000000"}) {
        const VEXBuffer hostile = wrapped(element("30", "040100" + element("02", count)), plain);
        EXPECT_ERROR(decrypt(hostile, abc), VEXASNException, ASN_INVALID_VALUE);
    }
}

}  // namespace
}  // namespace test
