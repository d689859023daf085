// PKCS #12 files to and from the openssl command.

#include <vex/zrt.h>

#include <gmock/gmock.h>

#include "items.h"
#include "support/errors.h"
#include "support/freedmemory.h"
#include "support/pki.h"

namespace {

using namespace test;
using testing::HasSubstr;
using testing::IsEmpty;

// The last letter takes two bytes in UTF-8 and one unit in BMP form, so a name that is copied byte
// by byte between the two would not compare equal.
const std::string userName = "Zoë";

// Issues a root and a user certificate below it for each test, and describes them and the user's
// key as the items that a VEXASNPFX should give back. Tests either let openssl write a file and
// compare the imported items, or fill an object and let openssl open the file that it encodes.
class Pfx : public testing::Test {
protected:
    /// The user's key and certificate, and the root.
    VEXBuffer exported(const std::string& options, const std::string& secret = password) const {
        // The root goes in through -certfile and gets its label from -caname, so a file holds two
        // certificates and one key. The secret stands between single quotes and must not contain
        // one itself.
        pki.openssl("pkcs12 -export -in user.pem -inkey user.key -certfile root.pem -name \"" + userName +
                    "\" -caname Root -out theirs.p12 -passout 'pass:" + secret + "' " + options);
        return pki.read("theirs.p12");
    }

    /// Has openssl take a file apart into "ours.pem", and returns its account of the structure.
    std::string openedByOpenssl(const VEXASNCBuffer& file, const std::string& secret = password) const {
        pki.write("ours.p12", file);
        // The certificates and keys land in ours.pem, which later commands of a test read. Each
        // call overwrites it, so they must run before the next one.
        return pki.openssl("pkcs12 -legacy -in ours.p12 -info -noenc -out ours.pem -passin 'pass:" + secret +
                           "'");
    }

    /// openssl takes the certificate's fingerprint for the key id.
    std::string userId() const { return hex(VEXKRYUtility::digestData_SHA1(user.get())); }
    // The user's certificate comes before the root, and comparisons depend on that order. The root
    // has no key id, since openssl gives one just to the certificate that belongs to the key.
    Items allCertificates() const { return {{hex(user), userName, userId()}, {hex(root), "Root", ""}}; }
    Items userKey() const { return {{hex(key), userName, userId()}}; }

    /// The same items as `exported` has, with the key after a certificate.
    void fill(VEXASNPFX& pfx) const {
        // These three units are the letters of userName in BMP form: 005a, 006f and 00eb.
        VEXASNBMPString name;
        VEXASNOctetString id;
        name.set_value_BMP(unhex("005a 006f 00eb").get());
        id.set_value(unhex(userId()).get());
        pfx.addCert(*vex::decoded<VEXASNx509Certificate>(user), name, id);
        pfx.addPrivateKey(*plainKey, name, id);
        // The name object is used again for the root. The user's items must still carry the old
        // name afterwards, as the comparisons with allCertificates and userKey demand.
        name.set_value_C("Root");
        pfx.addCert(*vex::decoded<VEXASNx509Certificate>(root), name, VEXASNOctetString());
    }

    // Adds the user's key already encrypted and without labels. It is under triple DES whatever
    // scheme the file is encoded with later.
    void addShroudedKey(VEXASNPFX& pfx) const {
        VEXASNEncryptedPrivateKeyInfo shrouded;
        VEXKRYUtility::getEncryptedPrivateKeyInfo(tripleDes, *plainKey, VEXASNCBuffer(password), shrouded);
        pfx.addEncryptedPrivateKey(shrouded, VEXASNBMPString(), VEXASNOctetString());
    }

    // The members below are initialized in the order of their declaration, and each uses the ones
    // above it: the root must exist before it can issue the user, and the user before its key can
    // be read. Keep that order.
    Pki pki;
    const VEXBuffer root = pki.issueRoot("root");
    const VEXBuffer user = pki.issue("user", "root");
    const VEXBuffer key = pki.privateKey("user");
    const std::unique_ptr<VEXASNPrivateKeyInfo> plainKey = vex::decoded<VEXASNPrivateKeyInfo>(key);
};

/// The plain keys, and then the shrouded ones in the clear.
Items allKeysOf(const VEXASNPFX& pfx, const VEXASNCBuffer& secret = VEXASNCBuffer(password)) {
    Items keys = plainKeysOf(pfx);
    // The labels stand beside the encrypted key and not inside it, so they are carried over
    // unchanged. A key under a scheme that the provider does not support makes the whole function
    // throw.
    for (const auto& [shrouded, name, id] : shroudedKeysOf(pfx)) {
        VEXASNPrivateKeyInfo key(VEXASN_SECURE);
        VEXKRYUtility::getPrivateKeyInfo(*vex::decoded<VEXASNEncryptedPrivateKeyInfo>(unhex(shrouded)),
                                         secret, key);
        keys.emplace_back(der(key), name, id);
    }
    return keys;
}

TEST_F(Pfx, ImportsWhatOpensslExports) {
    const struct {
        const char* options;
        unsigned int plainKeys;
    } cases[] = {{"", 0},
                 {"-certpbe PBE-SHA1-3DES -keypbe PBE-SHA1-RC2-40", 0},
                 {"-certpbe PBE-SHA1-RC4-128", 0},
                 {"-certpbe NONE -keypbe NONE", 1},
                 {"-nomaciter -noiter", 0}};

    // One object for all, since every import must replace the items of the one before.
    VEXASNPFX pfx;
    for (const auto& [options, plainKeys] : cases) {
        // In the case with -keypbe NONE the key arrives as a plain one; in the others it arrives
        // shrouded. allKeysOf brings both to the same form, so one expected list serves all cases.
        SCOPED_TRACE(options);
        EXPECT_EQ(pfx.decode(password, exported(std::string("-legacy ") + options).get()), 0);
        EXPECT_EQ(certificatesOf(pfx), allCertificates());
        EXPECT_EQ(allKeysOf(pfx), userKey());
        EXPECT_EQ(plainKeysOf(pfx).size(), plainKeys);
    }
}

TEST_F(Pfx, ImportsShroudedKeysOfEverySchemeButOpensOnlyTwo) {
    const struct {
        const char* scheme;
        bool opens;
    } cases[] = {{"PBE-SHA1-3DES", true},     {"PBE-SHA1-RC2-40", true},  {"PBE-SHA1-RC2-128", false},
                 {"PBE-SHA1-RC4-128", false}, {"PBE-SHA1-RC4-40", false}, {"PBE-SHA1-2DES", false},
                 {"AES-256-CBC", false}};
    for (const auto& [scheme, opens] : cases) {
        SCOPED_TRACE(scheme);
        VEXASNPFX pfx;
        // Decoding succeeds for all seven schemes, because a shrouded key is stored as it is. The
        // scheme matters just when allKeysOf opens it.
        EXPECT_EQ(pfx.decode(password, exported(std::string("-legacy -keypbe ") + scheme).get()), 0);
        ASSERT_EQ(shroudedKeysOf(pfx).size(), 1U);
        if (opens)
            EXPECT_EQ(allKeysOf(pfx), userKey());
        else
            EXPECT_ERROR(allKeysOf(pfx), VEXKRYException, VEXKRY_ERR_INVALID_ALGORITHM);
    }
}

TEST_F(Pfx, ImportsNothingFromAFileThatIsNotAuthentic) {
    const VEXBuffer good = exported("-legacy");
    VEXBuffer changed(good.get());
    // Flips the lowest bit of the middle byte. The length stays the same, so this is told from a
    // good file by its content and gives the same code as a wrong password.
    changed.getMutableReference(changed.getLength() / 2) ^= 1;
    const struct {
        const char* fault;
        VEXBuffer file;
        // The outer length still counts the byte that was cut off, so the reader runs out of data
        // before any question of the MAC.
        int code;
    } cases[] = {{"another password", exported("-legacy", "other"), ASN_INVALID_VALUE},
                 {"a changed byte", changed, ASN_INVALID_VALUE},
                 {"cut short", good.get().first(good.getLength() - 1), ASN_NO_MORE_DATA},
                 {"no MAC", exported("-legacy -nomac"), ASN_INVALID_VALUE},
                 {"an MD5 MAC", exported("-legacy -macalg md5"), ASN_WRONG_TYPE},
                 {"a SHA-256 MAC and PBES2", exported(""), ASN_WRONG_TYPE}};

    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.fault);
        VEXASNPFX pfx;
        // The object starts with two certificates and a key, so the empty lists below show that a
        // failed import also drops what was there before.
        fill(pfx);
        EXPECT_ERROR(pfx.decode(password, expected.file.get()), VEXASNException, expected.code);
        EXPECT_THAT(certificatesOf(pfx), IsEmpty());
        EXPECT_THAT(allKeysOf(pfx), IsEmpty());
    }
}

TEST_F(Pfx, ReportsAPartThatItCannotDecryptAndImportsTheRest) {
    // The type passed to decode narrows what it accepts. With tripleDes, parts under RC4-128 and
    // RC2-40 are refused, although ImportsWhatOpensslExports opens both without that argument.
    const struct {
        std::string scheme;
        VEXASNOID::Type type;
        std::vector<std::string> messages;
    } cases[] = {{"AES-256-CBC", rc4, {"INVALID_ALGORITHM 1.2.840.113549.1.5.13"}},
                 {"PBE-SHA1-RC2-128", rc4, {"INVALID_ALGORITHM 1.2.840.113549.1.12.1.5"}},
                 {"PBE-SHA1-DES", rc4, {}},
                 {"PBE-SHA1-DES", tripleDes, {"INVALID_ALGORITHM 1.2.840.113549.1.5.10"}},
                 {"PBE-SHA1-RC4-128", tripleDes, {"INVALID_ALGORITHM 1.2.840.113549.1.12.1.1"}},
                 {"PBE-SHA1-RC2-40", tripleDes, {"INVALID_ALGORITHM 1.2.840.113549.1.12.1.6"}}};

    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.scheme);
        // The certificates come first, and the key's part after them must not hide their failure.
        const VEXBuffer file = exported("-legacy -certpbe " + expected.scheme);
        VEXASNPFX pfx;
        int status = 0;
        EXPECT_EQ(messagesOf([&] { status = pfx.decode(password, file.get(), expected.type); }),
                  expected.messages);
        // An unsupported scheme is returned as a status and not thrown, which is why the key in
        // the second part can still be imported.
        EXPECT_EQ(status, ASN_PKCS12_UNSUPPORTED_ALGORITHM);
        EXPECT_THAT(certificatesOf(pfx), IsEmpty());
        EXPECT_EQ(allKeysOf(pfx), userKey());
    }
}

TEST_F(Pfx, TakesOtherToolsPasswordsInBmpForm) {
    // The BMP form of the empty password is its terminator alone, two zero bytes, which differs
    // from no bytes at all.
    const std::pair<std::string, const char*> cases[] = {{"", "0000"}, {"é€", "00e9 20ac 0000"}};
    for (const auto& [secret, bmp] : cases) {
        const std::string text = secret;
        const VEXBuffer file = exported("-legacy -descert", text);
        VEXASNPFX pfx;
        // As text, the first letter of the second password is the bytes c3 a9 and widens to 00c3
        // 00a9 instead of 00e9. The MAC key then differs and the import fails.
        EXPECT_ERROR(pfx.decode(text.c_str(), file.get()), VEXASNException, ASN_INVALID_VALUE);
        EXPECT_EQ(pfx.decode(unhex(bmp), file.get(), tripleDes), 0);
        EXPECT_EQ(certificatesOf(pfx), allCertificates());
        EXPECT_EQ(allKeysOf(pfx, unhex(bmp).get()), userKey());
    }
}

TEST_F(Pfx, WidensTextPasswordsBytewiseAndLeavesTheEmptyOneEmpty) {
    const std::pair<const char*, const char*> cases[] = {{"", ""}, {nullptr, ""}, {"é", "00c3 00a9 0000"}};
    VEXASNPFX pfx;
    fill(pfx);
    for (const auto& [secret, bmp] : cases) {
        VEXASNBuffer file;
        pfx.encode(secret, file, tripleDes);
        // Decoding with the expected BMP form shows which octets encode derived its keys from. A
        // null pointer counts as the empty password, and neither gets a terminator.
        EXPECT_EQ(pfx.decode(unhex(bmp), file, tripleDes), 0) << bmp;
        EXPECT_THAT(openedByOpenssl(file, secret ? secret : ""), HasSubstr("Certificate bag"));
    }
}

TEST_F(Pfx, ExportsWhatOpensslImports) {
    // The offline transport mode names no cipher of its own here and must give the same RC4 scheme
    // as the second row.
    const std::pair<VEXASNOID::Type, std::string> cases[] = {
        {VEXASNOID::TYPE_pkcs12OfflineTransportMode, "pbeWithSHA1And128BitRC4"},
        {rc4, "pbeWithSHA1And128BitRC4"},
        {tripleDes, "pbeWithSHA1And3-KeyTripleDES-CBC"},
        {rc2, "pbeWithSHA1And40BitRC2-CBC"}};
    VEXASNPFX pfx;
    fill(pfx);
    addShroudedKey(pfx);

    for (const auto& [type, scheme] : cases) {
        VEXASNBuffer file;
        ASSERT_EQ(pfx.encode(password, file, type), 0);
        // The shrouded key comes first, in a part that is not encrypted again, and keeps its own
        // scheme and count of 5. The plain key and the certificates share the encrypted part,
        // where the chosen scheme and 1024 iterations apply.
        EXPECT_EQ(openedByOpenssl(file),
                  "MAC: sha1, Iteration 1024\nMAC length: 20, salt length: 8\n"
                  "PKCS7 Data\nShrouded Keybag: pbeWithSHA1And3-KeyTripleDES-CBC, Iteration 5\n"
                  "PKCS7 Encrypted data: " +
                      scheme + ", Iteration 1024\nKey bag\nCertificate bag\nCertificate bag\n");
        // The key appears twice, once from the shrouded bag and once from the plain one, followed
        // by both certificates.
        EXPECT_EQ(pki.run("sed -n '/^-----BEGIN/,/^-----END/p' ours.pem"),
                  pki.run("cat user.key user.key user.pem root.pem"));
        // The plain key and the user's certificate give two lines each, a name and a key id, and
        // the root gives a name: 2 + 2 + 1 = 5. The shrouded key has no labels.
        EXPECT_EQ(pki.run("grep -c -e 'friendlyName: Zo' -e 'friendlyName: Root' -e localKeyID ours.pem"),
                  "5\n");

        VEXASNPFX imported;
        EXPECT_EQ(imported.decode(password, file), 0);
        EXPECT_EQ(certificatesOf(imported), allCertificates());
        EXPECT_EQ(plainKeysOf(imported), userKey());
        EXPECT_EQ(shroudedKeysOf(imported), shroudedKeysOf(pfx));
    }
}

TEST_F(Pfx, ExportsACertificateAsOpensslSignedIt) {
    const VEXBuffer issued = pki.spelledOut(pki.issueCA("ca", "root"), "root");
    VEXASNPFX pfx;
    pfx.addCert(*vex::decoded<VEXASNx509Certificate>(issued), VEXASNBMPString(), VEXASNOctetString());
    VEXASNBuffer file;
    ASSERT_EQ(pfx.encode(password, file, tripleDes), 0);
    openedByOpenssl(file);
    pki.openssl("x509 -in ours.pem -outform DER -out exported.der");
    // The signature covers the exact bytes of the certificate, so the export must pass them on
    // unchanged for the verification below to succeed.
    EXPECT_EQ(hex(pki.read("exported.der")), hex(issued));
    EXPECT_TRUE(pki.verifies(pki.read("exported.der"), "root"));
}

TEST_F(Pfx, ExportsWithRc4AndNewSaltsAfterWhatTheBufferHolds) {
    VEXASNPFX pfx;
    VEXASNBuffer out;
    out.append("kept");
    // With nothing to export, encode succeeds, appends nothing and leaves the object without even
    // a version.
    EXPECT_EQ(pfx.encode(password, out), 0);
    EXPECT_EQ(text(out), "kept");
    EXPECT_FALSE(pfx.version.is_present());

    fill(pfx);
    pfx.encode(password, out);
    // The new file goes behind the old content, and the object itself keeps the structure that was
    // written, so encoding the object gives the same bytes.
    EXPECT_EQ(hex(out), hex(bytes("kept")) + der(pfx));
    EXPECT_THAT(openedByOpenssl(unhex(der(pfx)).get()), HasSubstr("128BitRC4"));

    // Taken as strings before the next call, since encode overwrites both members with new salts
    // and cipher text.
    const std::string content = der(pfx.authSafe), salt = der(pfx.macData.macSalt);
    pfx.encode(password, out);
    EXPECT_NE(der(pfx.authSafe), content);
    EXPECT_NE(der(pfx.macData.macSalt), salt);
}

TEST_F(Pfx, RefusesAnUnknownSchemeOnlyWhenItHasSomethingToEncrypt) {
    VEXASNPFX pfx;
    VEXASNBuffer out;
    addShroudedKey(pfx);
    // A shrouded key needs no further encryption, so the unsupported scheme is never used and the
    // call succeeds.
    EXPECT_EQ(pfx.encode(password, out, VEXASNOID::TYPE_PKCS12pbeWithSHAAnd40BitRC4), 0);
    EXPECT_THAT(openedByOpenssl(out), testing::Not(HasSubstr("Encrypted data")));

    fill(pfx);
    out.clear();
    for (const auto type :
         {VEXASNOID::TYPE_PKCS12pbeWithSHAAnd40BitRC4, VEXASNOID::TYPE_PBEWithSHA1AndDESCBC})
        EXPECT_ERROR(pfx.encode(password, out, type), VEXASNException, ASN_PKCS12_UNSUPPORTED_ALGORITHM);
    // The failing calls must not leave half a file in the buffer.
    EXPECT_TRUE(out.empty());
}

TEST_F(Pfx, SharesNoBlobWithItsCaller) {
    VEXASNPFX pfx;
    fill(pfx);
    EXPECT_ERROR(pfx.addCert(VEXASNx509Certificate(), VEXASNBMPString(), VEXASNOctetString()),
                 VEXASNException, ASN_VALUE_NOT_SET);

    VEXASNP12CertificateBlobContainer blobs(VEX_OWNED);
    pfx.getCerts(blobs);
    pfx.getCerts(blobs);
    // getCerts appends to what the container holds, so two calls with two certificates give 4. The
    // refused certificate above has left no blob behind, or there would be 6.
    ASSERT_EQ(blobs.size(), 4U);
    blobs.front()->friendlyName.set_value_C("changed");
    EXPECT_EQ(certificatesOf(pfx), allCertificates());
}

TEST_F(Pfx, FreesNoBlockThatHoldsThePasswordOrAPlainKey) {
    // The password is looked for in both forms, as the bytes given by the caller and as the
    // widened text from which keys are derived.
    const VEXBuffer bmp = VEXKRYUtility::getVirtualPassword(password);
    const VEXBuffer inTheClear = exported("-legacy -certpbe NONE -keypbe NONE");
    VEXASNCBuffer keyTail = key.get();
    // The last 32 bytes are enough to recognize the key, and they also turn up in a block that
    // holds just the end of it.
    keyTail.skip(keyTail.size() - 32);

    const auto importAndExport = [&] {
        VEXASNPFX pfx;
        EXPECT_EQ(pfx.decode(password, inTheClear.get()), 0);
        fill(pfx);  // from a key object that is not secure
        for (const auto type : {rc4, tripleDes, rc2}) {
            VEXASNBuffer file;
            pfx.encode(password, file, type);
            EXPECT_EQ(pfx.decode(password, file), 0);
        }
        VEXASNP12PrivateKeyInfoBlobContainer keys(VEX_OWNED);
        pfx.getPrivateKeys(keys);
        // One key comes from the file and one from fill. Each round trip in the loop replaces the
        // list by the same two.
        EXPECT_EQ(keys.size(), 2U);
        // The failing import drops the two keys, so this path is watched as well.
        EXPECT_ERROR(pfx.decode("wrong", inTheClear.get()), VEXASNException, ASN_INVALID_VALUE);
    };
    EXPECT_EQ(freedBlocksHolding({VEXASNCBuffer(password), bmp.get(), keyTail}, importAndExport), 0);
}

}  // namespace
