// The provider over libcrypto, reached through the utility, against published vectors.

#include <openssl/err.h>
#include <openssl/provider.h>

#include <bitset>
#include <functional>
#include <set>
#include <sstream>

#include "crypto/fixtures.h"
#include "support/shell.h"

namespace test {
namespace {

// The expected values are those of the three letters abc, so these calls pin down both the digest
// and the octets that reach it.
TEST(Provider, DigestsMatchRfc1321AndFips180) {
    EXPECT_EQ(hex(Crypto::digestData_MD5(abc)), "900150983cd24fb0d6963f7d28e17f72");
    // Empty input is valid: MD5 still pads it to one block and gives a fixed digest rather than an
    // error.
    EXPECT_EQ(hex(Crypto::digestData_MD5(Bytes())), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(hex(Crypto::digestData_SHA1(abc)), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(hex(Crypto::digestData_SHA224(abc)),
              "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7");
    EXPECT_EQ(hex(Crypto::digestData_SHA256(abc)),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hex(Crypto::digestData_SHA384(abc)),
              "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed"
              "8086072ba1e7cc2358baeca134c825a7");
    EXPECT_EQ(hex(Crypto::digestData_SHA512(abc)),
              "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
              "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
    // MD2 is refused as unsupported, with VEXKRYException and not the VEXZELException that failing
    // operations throw in the tests below.
    EXPECT_ERROR(Crypto::digestData_MD2(abc), VEXKRYException, VEXKRY_ERR_ALGORITHM_NOT_SUPPORTED);
}

// With two arguments the same functions compute an HMAC, key first. Swapping the arguments would
// give other values, so these vectors also fix their order.
TEST(Provider, KeyedDigestsMatchRfc2202AndRfc4231) {
    const Bytes key("Jefe"), data("what do ya want for nothing?");
    EXPECT_EQ(hex(Crypto::digestData_MD5(key, data)), "750c783e6ab0b503eaa86e310a5db738");
    EXPECT_EQ(hex(Crypto::digestData_SHA1(key, data)), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    EXPECT_EQ(hex(Crypto::digestData_SHA224(key, data)),
              "a30e01098bc6dbbf45690f3a7e9e6d0f8bbea2a39e6148008fd05e44");
    EXPECT_EQ(hex(Crypto::digestData_SHA256(key, data)),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(hex(Crypto::digestData_SHA384(key, data)),
              "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e"
              "8e2240ca5e69e2c78b3239ecfab21649");
    EXPECT_EQ(hex(Crypto::digestData_SHA512(key, data)),
              "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea250554"
              "9758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737");
    // HMAC fills a short key with zeros up to the block size, so an empty key is valid. The result
    // must differ from the plain digest of empty input.
    EXPECT_EQ(hex(Crypto::digestData_SHA1(Bytes(), Bytes())), "fbdb1d1b18aa6c08324b7d64b71fb76370690e1d");
}

TEST(Provider, BlockCiphersMatchPublishedVectors) {
    // One struct can hold all the rows because the cipher functions share the signature of the AES
    // pair, which decltype takes over. A cipher function with other parameters would not compile
    // here.
    const struct {
        const char* source;
        decltype(&Crypto::encryptData_AESCBC) encrypt;
        decltype(&Crypto::decryptData_AESCBC) decrypt;
        Key::Algorithm algorithm;
        const char *key, *iv, *plain, *encrypted;
    } cases[] = {
#define CIPHER(name, algorithm) \
    Crypto::encryptData_##name, Crypto::decryptData_##name, Key::ALGORITHM_##algorithm
        {"FIPS 81", CIPHER(DESCBCIV8, DES), "0123456789abcdef", "1234567890abcdef",
         "4e6f77206973207468652074696d6520", "e5c7cdde872bf27c43e934008c389c0f"},
        {"openssl enc", CIPHER(DES2KEYEDECBCIV8, DES2KEY), "0123456789abcdef23456789abcdef01",
         "1234567890abcdef", "4e6f772069732074", "134b98f8eeb3f607"},
        {"SP 800-67", CIPHER(DES3KEYEDECBCIV8, DES3KEY), "0123456789abcdef23456789abcdef01456789abcdef0123",
         "0000000000000000", "5468652071756663", "a826fd8ce53b855f"},
        {"RFC 2268, 64 bits", CIPHER(RC2CBCIV8, RC2), "ffffffffffffffff", "0000000000000000",
         "ffffffffffffffff", "278b27e42e2f0d49"},
        {"RFC 2268, 128 bits", CIPHER(RC2CBCIV8, RC2), "88bca90e90875a7f0f79c384627bafb2", "0000000000000000",
         "0000000000000000", "2269552ab0f85ca6"},
        {"SP 800-38A, F.2.1", CIPHER(AESCBC, AES), "2b7e151628aed2a6abf7158809cf4f3c",
         "000102030405060708090a0b0c0d0e0f", "6bc1bee22e409f96e93d7e117393172a",
         "7649abac8119b246cee98e9b12e9197d"},
        {"SP 800-38A, F.2.3", CIPHER(AESCBC, AES), "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
         "000102030405060708090a0b0c0d0e0f", "6bc1bee22e409f96e93d7e117393172a",
         "4f021db243bc633d7178183a9fa071e8"},
        {"SP 800-38A, F.2.5", CIPHER(AESCBC, AES),
         "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "000102030405060708090a0b0c0d0e0f", "6bc1bee22e409f96e93d7e117393172a",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd6"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.source);
        const Key key = secretKey(row.algorithm, unhex(row.key));
        const VEXBuffer iv = unhex(row.iv), plain = unhex(row.plain);
        // Without padding the input has to be whole blocks, which holds for each row: the first
        // has 16 bytes, two blocks of DES, and the AES rows have one block of 16.
        EXPECT_EQ(hex(row.encrypt(key, iv.get(), false, plain.get(), nullptr, nullptr)), row.encrypted);

        // Padding adds a whole block, each byte of which counts it.
        const VEXBuffer padded = row.encrypt(key, iv.get(), true, plain.get(), nullptr, nullptr);
        // In CBC the IV is as long as a block, so its length gives the padding: eight bytes of
        // value 8 for DES and RC2, sixteen of value 16 for AES.
        const std::string padding(iv.getLength(), static_cast<char>(iv.getLength()));
        // Decrypting with padding switched off leaves the padding in the output, where it can be
        // compared. A wrong count or filler would show here, while the next check only sees that
        // it can be removed.
        EXPECT_EQ(text(row.decrypt(key, iv.get(), false, padded.get(), nullptr, nullptr)),
                  text(plain) + padding);
        EXPECT_EQ(row.decrypt(key, iv.get(), true, padded.get(), nullptr, nullptr), plain);
    }
}

// RC4 combines its keystream with the data by XOR, so zeros come out as the keystream itself,
// which is what the RFC lists. Decryption is the same operation, which is why the second check can
// use it on zeros too.
TEST(Provider, Rc4MatchesRfc6229) {
    const VEXBuffer zeros = unhex("0000000000000000");
    const Key shortKey = secretKey(Key::ALGORITHM_RC4, unhex("0102030405"));
    const Key longKey = secretKey(Key::ALGORITHM_RC4, unhex("0156d6dfddd44cb66065d89a7e246919"));
    EXPECT_EQ(hex(Crypto::encryptData_RC4(shortKey, zeros.get(), nullptr)), "b2396305f03dc027");
    EXPECT_EQ(hex(Crypto::decryptData_RC4(longKey, zeros.get(), nullptr)), "9ac7cc9a609d1ef7");
}

TEST(Provider, CiphersReportWhatIsWrong) {
    // The text is exactly 16 bytes long, so it can serve as an AES-128 key, as an IV and as one
    // block of data.
    const VEXBuffer block = bytes("sixteen bytes ..");
    const Bytes iv = block.get(), data = block.get();
    const Key key = secretKey(Key::ALGORITHM_AES, block);
    // One whole block that was never encrypted under this key: the cipher runs, but what comes out
    // does not end in valid padding.
    EXPECT_ERROR(Crypto::decryptData_AESCBC(key, iv, true, data, nullptr), VEXZELException,
                 VEXKRY_ERR_DECRYPTION_FAILED);
    // Padded ciphertext has at least one block, so empty input is an error here and not an empty
    // plaintext.
    EXPECT_ERROR(Crypto::decryptData_AESCBC(key, iv, true, {}, nullptr), VEXZELException,
                 VEXKRY_ERR_DECRYPTION_FAILED);
    // Three bytes are not a whole block, and with padding off nothing fills them up.
    EXPECT_ERROR(Crypto::encryptData_AESCBC(key, iv, false, abc, nullptr), VEXZELException,
                 VEXKRY_ERR_ENCRYPTION_FAILED);
    // AES needs an IV of 16 bytes. One of 8 is refused when the cipher is set up, hence a code of
    // its own, before any data is processed.
    EXPECT_ERROR(Crypto::encryptData_AESCBC(key, iv.first(8), true, data, nullptr), VEXZELException,
                 VEXKRY_ERR_ALGORITHM_INIT_FAILED);
    // The key has three bytes, where AES takes 16, 24 or 32. An empty RC4 key gets the same code
    // below.
    EXPECT_ERROR(Crypto::encryptData_AESCBC(secretKey(Key::ALGORITHM_AES, abc), iv, true, data, nullptr),
                 VEXZELException, VEXKRY_ERR_INVALID_KEY);
    EXPECT_ERROR(Crypto::encryptData_RC4(secretKey(Key::ALGORITHM_RC4, {}), data, nullptr), VEXZELException,
                 VEXKRY_ERR_INVALID_KEY);
    // An AES key handed to RC4 counts as an unsupported algorithm and not as a bad key, so both
    // the exception class and the code differ from those of the empty key above.
    EXPECT_ERROR(Crypto::encryptData_RC4(key, data, nullptr), VEXKRYException,
                 VEXKRY_ERR_ALGORITHM_NOT_SUPPORTED);
}

// The message has 46 bytes and is fed in pieces of 7, so pieces straddle the 16-byte blocks and
// the cipher has to carry leftovers from one update to the next. The last piece has 4 bytes, so
// the loop relies on first and skip stopping at the end.
TEST(Provider, StagesGiveWhatOneCallGives) {
    const Factory& provider = Crypto::getDefaultAlgorithmFactory();
    const VEXBuffer message = bytes("a message of several blocks, cut at odd places");
    const Bytes iv = message.get().first(16);
    // The factory's make functions return objects that the caller has to delete, so both results
    // are wrapped at once.
    const auto cipher =
        owned(provider.make_AESCBC_EncryptionAlgorithm(secretKey(Key::ALGORITHM_AES, iv), iv, true));
    const auto hmac = owned(provider.make_SHA1_KeyedDigestAlgorithm(abc));
    // This update has to be forgotten at the init that follows. If it were not, the ciphertext
    // would start with three extra bytes and differ from the one-call result below.
    cipher->encryptDataUpdate(abc);
    cipher->encryptDataInit();
    for (Bytes rest = message.get(); !rest.empty(); rest.skip(7)) {
        cipher->encryptDataUpdate(rest.first(7));
        hmac->digestDataUpdate(rest.first(7));
    }
    // The HMAC object was never given an init, so a newly made algorithm must be ready for
    // updates.
    const VEXBuffer encrypted = cipher->encryptDataFinal(), tag = hmac->digestDataFinal();
    // The same objects are used again after their final call, so finishing must leave them ready
    // to start over, the cipher with its original IV and the HMAC with its key.
    EXPECT_EQ(encrypted, cipher->encryptData(message.get()));
    EXPECT_EQ(tag, hmac->digestData(message.get()));
}

TEST(Provider, DerivesKeysAsPkcs5AndPkcs12Do) {
    VEXBuffer iv;
    const auto blob = [](const Key& key) { return hex(key.getKeyBlob()); };
    // The derived octets become the DES key as they are. The third, 84, has two bits set, so no
    // odd parity is forced on a derived key, unlike the drawn keys in the next test.
    EXPECT_EQ(blob(Crypto::generateKey_PBEDESWithSHA1(Bytes("password"), unhex("78f5245c5617987c").get(),
                                                      1000, &iv)),
              "dc19847e05c64d2f");
    EXPECT_EQ(hex(iv), "af10ebfb4a3d2a20");

    // PKCS 12 derivation does not take the password's plain bytes as PKCS 5 does above; the text
    // goes through getVirtualPassword first.
    const VEXBuffer password = Crypto::getVirtualPassword("queeg"), salt = unhex("0546a25f86d99120");
    // All three keys come from the same password, salt and count, and a shorter key is the start
    // of the same derived octets. RC2 with 40 bits takes 5 bytes, the first 10 hex digits; RC4
    // with 128 bits takes 16 bytes, the first 32.
    const std::string derived = "ed2034e36328830ff09df1e1a07dd357185dac0d4f9eb3d4";
    EXPECT_EQ(blob(Crypto::generateKey_PFXDES3KEYWithSHA1(password.get(), salt.get(), 1000, &iv)), derived);
    EXPECT_EQ(hex(iv), "11dedad7758d4860");
    // The null pointer says that the caller does not want the IV, and the key must come out the
    // same without it.
    EXPECT_EQ(blob(Crypto::generateKey_PFXRC2WithSHA1(40, password.get(), salt.get(), 1000, nullptr)),
              derived.substr(0, 10));
    EXPECT_EQ(blob(Crypto::generateKey_PFXRC4WithSHA1(128, password.get(), salt.get(), 1000)),
              derived.substr(0, 32));
}

TEST(Provider, DrawsSecretKeysOfTheRightShape) {
    VEXBuffer iv;
    // The key is an argument, so it has been generated, and the IV filled, before the body runs.
    // The exchange empties the IV for the next call: without it the RC4 line, which passes no IV,
    // would see the 8 bytes left by RC2 and not 0.
    const auto shape = [&](const Key& key) {
        EXPECT_TRUE(key.is(Key::TYPE_SECRET, key.getAlgorithm(), Key::FORMAT_CLEAR_BUFFER));
        return std::tuple(key.getAlgorithm(), Crypto::getKeySizeInBits(key),
                          std::exchange(iv, {}).getLength());
    };
    // Key sizes count the parity bits, so DES has 64 bits here rather than 56, and the two longer
    // forms 128 and 192.
    EXPECT_EQ(shape(Crypto::generateKey_DES(&iv)), std::tuple(Key::ALGORITHM_DES, 64, 8));
    EXPECT_EQ(shape(Crypto::generateKey_DES2KEY(&iv)), std::tuple(Key::ALGORITHM_DES2KEY, 128, 8));
    EXPECT_EQ(shape(Crypto::generateKey_DES3KEY(&iv)), std::tuple(Key::ALGORITHM_DES3KEY, 192, 8));
    EXPECT_EQ(shape(Crypto::generateKey_RC2(40, &iv)), std::tuple(Key::ALGORITHM_RC2, 40, 8));
    EXPECT_EQ(shape(Crypto::generateKey_RC4(128)), std::tuple(Key::ALGORITHM_RC4, 128, 0));
    EXPECT_EQ(shape(Crypto::generateKey_AES(192, &iv)), std::tuple(Key::ALGORITHM_AES, 192, 16));
    // 160 is a multiple of 32 but not one of the AES key sizes 128, 192 and 256.
    EXPECT_ERROR(Crypto::generateKey_AES(160, &iv), VEXZELException, VEXKRY_ERR_SECRETKEYGEN_FAILED);

    // In a DES key the low bit of each byte is set so that the byte has an odd number of ones.
    // Each of the 24 bytes is checked.
    const Key des = Crypto::generateKey_DES3KEY(nullptr);
    for (const unsigned char byte : des.getKeyBlob().get())
        EXPECT_EQ(std::bitset<8>(byte).count() % 2, 1U);
}

TEST(Provider, RandomDataNeverRepeats) {
    // Both calls pass the same seed, so the set has two members only if the seed does not
    // determine the output.
    std::set<VEXBuffer> seen = {Crypto::generateRandomData(16, &abc), Crypto::generateRandomData(16, &abc)};
    EXPECT_EQ(seen.size(), 2U);
    // A length of zero gives an empty buffer and no error.
    EXPECT_EQ(Crypto::generateRandomData(0, nullptr).getLength(), 0U);
    EXPECT_EQ(Crypto::generateRandomData(100'000, nullptr).getLength(), 100'000U);

    const TempDir folder;
    // The child writes its draw to a file because the parent cannot see its memory. Parent and
    // child must not go on from the same copied generator state, or both would draw the same 16
    // bytes.
    inChildProcess([&] { folder.write("child", Crypto::generateRandomData(16, nullptr)); });
    EXPECT_NE(folder.read("child"), Crypto::generateRandomData(16, nullptr));
}

TEST(Provider, GeneratesKeyPairsThatOpensslAccepts) {
    const TempDir folder;
    for (const auto generate : {Crypto::generateKeyPair_RSA, Crypto::generateKeyPair_DSA}) {
        const VEXKRYKeyPair pair = generate(1024, nullptr);
        folder.write("key.der", pair.getPrivateKey().getKeyBlob());
        folder.openssl("pkey -inform DER -in key.der -check -noout");
        // OpenSSL derives the public half from the private key, so the comparison below shows that
        // the two halves belong together and that the public blob has OpenSSL's encoding, byte for
        // byte.
        folder.openssl("pkey -inform DER -in key.der -pubout -outform DER -out public.der");
        // This rewrites the key as unencrypted PKCS 8. Equality below means that the private blob
        // already had that form.
        folder.openssl("pkcs8 -topk8 -nocrypt -inform DER -in key.der -outform DER -out private.der");
        EXPECT_EQ(pair.getPublicKey().getKeyBlob(), folder.read("public.der"));
        EXPECT_EQ(pair.getPrivateKey().getKeyBlob(), folder.read("private.der"));
        EXPECT_EQ(Crypto::getKeySizeInBits(pair.getPublicKey()), 1024U);
        EXPECT_EQ(Crypto::getKeySizeInBits(pair.getPrivateKey()), 1024U);
        // Zero bits and 1,048,576 bits lie on either side of what can be generated. Both have to
        // be refused with an error, the large one without a long search for primes.
        for (const unsigned int bits : {0, 1 << 20})
            EXPECT_ERROR(generate(bits, nullptr), VEXZELException, VEXKRY_ERR_PUBLICKEYGEN_FAILED);
    }
}

TEST(Provider, RsaWorksInBothDirectionsWithOpenssl) {
    const KeyFolder keys;
    const VEXBuffer secret = abc;
    // PKCS 1 encryption with a public key pads with random bytes, so two ciphertexts of the same
    // text differ and cannot be compared. Each side decrypts what the other encrypted.
    const VEXBuffer ours = Crypto::encryptData_RSAPKCS(keys.publicKey, abc, nullptr);
    EXPECT_EQ(keys.output("pkeyutl -decrypt -inkey key.pem", ours), secret);
    const VEXBuffer theirs = keys.output("pkeyutl -encrypt -inkey key.pem", secret);
    EXPECT_EQ(Crypto::decryptData_RSAPKCS(keys.privateKey, theirs.get(), nullptr), secret);

    // Padding for a private key operation is fixed, so here the octets can be compared. Encrypting
    // with the private key equals a signature over the bare input, with no digest or identifier
    // added.
    const VEXBuffer signature = keys.output("pkeyutl -sign -inkey key.pem", secret);
    EXPECT_EQ(Crypto::encryptData_RSAPKCS(keys.privateKey, abc, nullptr), signature);
    EXPECT_EQ(Crypto::decryptData_RSAPKCS(keys.publicKey, signature.get(), nullptr), secret);

    // The padded block written out: 2 bytes of header, 122 of ff, a zero and the 3 letters make
    // 128 bytes, the length of a 1024-bit modulus. The functions without PKCS in their name
    // neither add nor remove this padding.
    const VEXBuffer block = unhex("0001" + std::string(2 * 122, 'f') + "00616263");
    EXPECT_EQ(Crypto::decryptData_RSA(keys.publicKey, signature.get(), nullptr), block);
    EXPECT_EQ(Crypto::encryptData_RSA(keys.privateKey, block.get(), nullptr), signature);

    // The block begins with a zero byte, so it is below the modulus and the RSA operation itself
    // succeeds. It is the result that lacks the padding.
    EXPECT_ERROR(Crypto::decryptData_RSAPKCS(keys.publicKey, block.get(), nullptr), VEXZELException,
                 VEXKRY_ERR_DECRYPTION_FAILED);
    // PKCS 1 padding takes at least 11 bytes, which leaves room for 117 of the 128.
    EXPECT_ERROR(Crypto::encryptData_RSAPKCS(keys.publicKey, block.get(), nullptr), VEXZELException,
                 VEXKRY_ERR_ENCRYPTION_FAILED);
}

TEST(Provider, PassesOverKeysThatAreNotItsKind) {
    const Factory& provider = Crypto::getDefaultAlgorithmFactory();
    // Type and algorithm suit RSA signing and decryption; only the format, a PKCS 11 key, is not
    // one this provider handles. It answers with a null pointer instead of throwing, so callers of
    // the factory have to test the result.
    const Key onToken(Key::TYPE_PRIVATE, Key::ALGORITHM_RSA, Key::FORMAT_PKCS11, abc);
    const Key malformed(Key::TYPE_PUBLIC, Key::ALGORITHM_RSA, Key::FORMAT_ASNSUBJECTPUBLICKEYINFO_DER, abc);
    EXPECT_FALSE(provider.make_SHA1WithRSA_SignatureAlgorithm(onToken));
    EXPECT_FALSE(provider.make_RSAPKCS_DecryptionAlgorithm(onToken, nullptr));
    // A public key cannot sign and an RSA key cannot verify DSA, so both calls give null although
    // the blob is malformed as well.
    EXPECT_FALSE(provider.make_SHA1WithRSA_SignatureAlgorithm(malformed));
    EXPECT_FALSE(provider.make_SHA1WithDSA_VerificationAlgorithm(malformed));
    // Here the labels do fit the operation, so the provider takes the key on, and the unreadable
    // blob becomes an exception and not a null result.
    EXPECT_ERROR(Crypto::verifyData_SHA1WithRSA(malformed, abc, abc), VEXZELException,
                 VEXKRY_ERR_INVALID_KEY);
}

TEST(Provider, Base64MatchesRfc4648) {
    // The index is the number of letters taken from foobar, so entry 4 is the encoding of foob.
    // The lengths 0 to 6 go through each padding case twice.
    const char* const encodings[] = {"", "Zg==", "Zm8=", "Zm9v", "Zm9vYg==", "Zm9vYmE=", "Zm9vYmFy"};
    for (unsigned int length = 0; length < std::size(encodings); ++length) {
        const Bytes data = Bytes("foobar").first(length);
        EXPECT_EQ(text(Crypto::encodeData_BASE64(data)), encodings[length]);
        EXPECT_EQ(text(Crypto::decodeData_BASE64(Bytes(encodings[length]))), text(data));
    }
    // White space may stand anywhere, even between the two padding characters.
    EXPECT_EQ(text(Crypto::decodeData_BASE64(Bytes(" Zm9v\r\nYg=\n=\n"))), "foob");
    // In order: a group cut short, a foreign character, data after the padding, too much padding,
    // padding inside a group, characters outside the alphabet, and a byte above 127, which is
    // negative where char is signed and must not index a table as such.
    for (const char* bad : {"Zm9", "Zm9v!A==", "Zg==Zm9v", "Z===", "Zm=v", "Zm9v----", "Zm9\xf6"})
        EXPECT_ERROR(Crypto::decodeData_BASE64(Bytes(bad)), VEXZELException, VEXKRY_ERR_DECODE_FAILED) << bad;
}

TEST(Provider, NamesTheStepThatFailed) {
    const Key key = secretKey(Key::ALGORITHM_DES, bytes("8 bytes."));
    const Bytes block = key.getKeyBlob().get();
    const struct {
        std::function<void()> action;
        const char* unit;
        const char* step;
    } cases[] = {{[] { Crypto::decodeData_BASE64(Bytes("Zm9")); }, "backends/crypto/base64.cpp",
                  "step.fail(\"not Base64\")"},
                 {[&] { Crypto::decryptData_DESCBCIV8(key, block, true, block, nullptr); },
                  "backends/crypto/ciphers.cpp", "step.check(result);"}};
    // An exception carries the place where it was thrown. The expected line is looked up from the
    // text of the step, so moving code in those units does no harm, but rewording either statement
    // means changing it here too.
    for (const auto& [action, unit, step] : cases) {
        const VEXException failure = thrownBy<VEXZELException>(action);
        EXPECT_EQ(failure.getFile(), unit);
        EXPECT_EQ(failure.getLine(), sourceLine(unit, step)) << step;
    }
}

TEST(PemDump, WritesWhatOpensslWrites) {
    const TempDir folder;
    // 48 bytes encode to 64 characters, exactly one full line, and 49 start a second. Zero bytes
    // must give no line between the markers, not an empty one.
    for (const unsigned int length : {0, 1, 48, 49, 200}) {
        const VEXBuffer data = Crypto::generateRandomData(length, nullptr);
        folder.write("data", data);
        std::ostringstream out;
        VEXUtility::pemdump(out, data.get(), "THING");
        EXPECT_EQ(out.str(),
                  "-----BEGIN THING-----\n" + folder.openssl("base64 -in data") + "-----END THING-----\n");
    }
}

TEST(Provider, SharesOnlyTheDefaultFactoryAndRefusesFips) {
    Composite composite;
    // The default implementation is one shared object, so its address stays the same. What a
    // composite attaches has to be an object of its own.
    EXPECT_EQ(Composite::getDefaultImpl(), Composite::getDefaultImpl());
    EXPECT_NE(composite.attachImpl(VEXKRYAttachInfo::ZEL(false, true)), Composite::getDefaultImpl());
    EXPECT_ERROR(composite.attachImpl(VEXKRYAttachInfo::ZEL(true, false)), VEXKRYException,
                 VEXKRY_ERR_INVALID_IMPL_LIBRARY);
}

TEST(Provider, LeavesTheApplicationsOpensslAlone) {
    // Puts an error of the application's own on the thread's queue before the library fails. The
    // library must neither remove it nor report it as its own cause.
    ERR_raise(ERR_LIB_USER, 42);
    const Key key = secretKey(Key::ALGORITHM_DES, bytes("8 bytes."));
    const Bytes block = key.getKeyBlob().get();
    const VEXException thrown =
        thrownBy([&] { Crypto::decryptData_DESCBCIV8(key, block, true, block, nullptr); });
    EXPECT_EQ(thrown.getMessage(), "bad decrypt");
    // ERR_get_error takes the oldest entry off the queue. First comes the application's 42 and
    // then 0, so the failed decryption left nothing behind.
    EXPECT_EQ(ERR_GET_REASON(ERR_get_error()), 42);
    EXPECT_EQ(ERR_get_error(), 0U);
    // OpenSSL 3 keeps single DES in its legacy provider. However the library reaches it, that
    // provider must not appear in the default context, which the null pointer stands for and the
    // application uses.
    EXPECT_FALSE(OSSL_PROVIDER_available(nullptr, "legacy"));
}

TEST(Provider, ServesStaticsAtExitUnlessTheApplicationsOpensslHasCleanedUp) {
    const TempDir folder;
    // The program prints nothing if verification merely returns false, so this output shows that
    // signing and verifying both worked during exit.
    EXPECT_EQ(folder.run(quoted(builtFile("tests/crypto/exiting"))), "verified");
    // The first half of the output comes from libcrypto's cleanup, so the order is proved too.
    // After it the provider has to fail with an exception that the destructor can catch, and not
    // crash.
    EXPECT_EQ(folder.run(quoted(builtFile("tests/crypto/exiting_with_openssl"))),
              "cleaned up, VEXZELException");
}

TEST(ProviderThreads, ManyShareTheNullFactory) {
    const KeyFolder keys;
    // The threads share the keys and, as no call names a factory, the default one. Data,
    // signatures and key objects are local to each round.
    onThreads(8, [&](int) {
        for (int round = 0; round < 10; ++round) {
            const VEXBuffer data = Crypto::generateRandomData(100, nullptr);
            const VEXBuffer signature = Crypto::signData_SHA256WithRSA(keys.privateKey, data.get());
            EXPECT_TRUE(Crypto::verifyData_SHA256WithRSA(keys.publicKey, data.get(), signature.get()));

            VEXASNPrivateKeyInfo key(VEXASN_SECURE);
            VEXASNEncryptedPrivateKeyInfo encrypted;
            Crypto::convertPrivateKey(keys.privateKey, key);
            // Encrypting the key and reading it back brings password derivation and a block cipher
            // into the same concurrent use of the factory.
            Crypto::getEncryptedPrivateKeyInfo(VEXASNOID::TYPE_PBEWithMD5AndDESCBC, key, {}, encrypted);
            Crypto::getPrivateKeyInfo(encrypted, {}, key);
        }
    });
}

}  // namespace
}  // namespace test
