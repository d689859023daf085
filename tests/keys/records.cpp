#include <vex/zrt.h>

#include <gtest/gtest.h>

#include <sstream>

#include "support/asn1.h"
#include "support/errors.h"
#include "support/pki.h"
#include "support/shell.h"

namespace {

using namespace test;
using namespace std::string_literals;

const std::string encryptedKey = "300b300506032a03040402aabb";
const std::string label = "1a0161", trusted = "03020780";

std::string record(const std::string& entry, const std::string& rest = label + trusted) {
    return element("30", "020100" + entry + rest);
}

class Record : public testing::Test {
protected:
    Pki pki;
    const std::string certificate = hex(pki.issueRoot("root"));
    const std::string request = hex(pki.request("root"));
    const std::string pending = element("a0", element("30", request + encryptedKey));
    const std::string alone = element("a1", certificate);
    const std::string withKey = element("a2", element("30", certificate + encryptedKey));
};

TEST_F(Record, HandsOutOnlyWhatItsKindOfEntryHolds) {
    VEXASNKeyRecord key;
    EXPECT_ERROR(key.getCertificate(), VEXASNException, ASN_WRONG_TYPE);
    EXPECT_EQ(der(key), failure(ASN_VALUE_NOT_SET));
    EXPECT_EQ(reencoded(key, record(withKey)), record(withKey));
    EXPECT_EQ(der(key.getCertificate()), certificate);
    EXPECT_EQ(der(*key.getEncryptedPrivateKeyInfo()), encryptedKey);
    EXPECT_EQ(reencoded(key, record(alone)), record(alone));
    EXPECT_EQ(der(key.getCertificate()), certificate);
    EXPECT_EQ(key.getEncryptedPrivateKeyInfo(), nullptr);
    ASSERT_EQ(decode(key, record(pending)), 0);
    EXPECT_ERROR(key.getEncryptedPrivateKeyInfo(), VEXASNException, ASN_WRONG_TYPE);

    VEXASNKeyPairRecord pair;
    EXPECT_EQ(reencoded(pair, record(pending)), record(pending));
    EXPECT_EQ(der(pair.getKeyPair().certificationRequest), request);
    ASSERT_EQ(decode(pair, record(alone)), 0);
    EXPECT_ERROR(pair.getKeyPair(), VEXASNException, ASN_WRONG_TYPE);
}

TEST_F(Record, IsBuiltThroughItsAccessors) {
    VEXASNKeyRecord key;
    key.version.set_value(0);
    key.entry.select(VEXASNKeyRecordEntry::CERTIFICATE_WITH_PRIVATE_KEY);
    ASSERT_EQ(decode(key.getCertificate(), certificate), 0);
    ASSERT_EQ(decode(*key.getEncryptedPrivateKeyInfo(), encryptedKey), 0);
    key.label.visible.set_value_visible("a");
    key.label.select(VEXASNLabelString::VISIBLE);

    const std::pair<long, const char*> flags[] = {{VEXASNKeyRecordFlags::trustedMask, "03020780"},
                                                  {VEXASNKeyRecordFlags::defaultMask, "03020640"},
                                                  {0x41, "03020182"},
                                                  {0x80, "030100"}};
    for (const auto& [mask, encoding] : flags) {
        key.flags.set_value(mask);
        EXPECT_EQ(der(key), record(withKey, label + encoding));
    }
}

TEST(RecordEntry, IsSelectedWithoutAChangeToWhatItHasRead) {
    const std::string algorithm = "300506032b6570", time = element("17", hex(bytes("200101000000Z")));
    const std::string members = "020107" + algorithm + "3000" + element("30", time + time) + "3000" +
                                element("30", algorithm + "030200aa");
    const std::string noExtensions = "a3023000";
    const std::string certificate =
        element("30", element("30", members + noExtensions) + algorithm + "030100");
    VEXASNKeyRecordEntry entry;
    ASSERT_EQ(decode(entry.certificate.inner, certificate), 0);
    entry.select(VEXASNKeyRecordEntry::CERTIFICATE);
    EXPECT_EQ(der(entry), element("a1", certificate));
}

TEST_F(Record, KeepsItsUserFields) {
    const std::string crl = hex(pki.crl("root"));
    VEXASNKeyRecord key;
    VEXASNCRLRecord revocations;
    for (const char* fields : {"3009 3007 06032a0304 0500", "3000", ""}) {
        const std::string keyRecord = record(alone, label + trusted + fields);
        const std::string crlRecord = record(crl, label + fields);
        EXPECT_EQ(reencoded(key, keyRecord), keyRecord);
        EXPECT_EQ(reencoded(revocations, crlRecord), crlRecord);
    }
    EXPECT_EQ(decode(key, record(alone, label + trusted + "3000 0500")), ASN_UNCONSUMED_DATA);
}

TEST(TokenKeyRecord, HasOneEncodingUnderBothNames) {
    const VEXBuffer alice = unhex(nameWithCN("1305416c696365"));
    const std::string encoding = element("30", "04020102 0403546f0a 02020400" + hex(alice));
    EXPECT_EQ(hex(VEXPKCS11ASNKeyRecord("To\n", unhex("0102"), 1024, alice).getBuffer()), encoding);

    const VEXCAPIASNKeyRecord key(unhex(encoding));
    EXPECT_EQ(key.getSubjectName(), alice);
    std::ostringstream shown;
    key.dump(shown << std::hex);
    EXPECT_EQ(shown.str(),
              "\n  TokenLabel: To\\0a\n  ObjectId  : 0x0102\n  KeySize   : 1024\n  Subject   : CN=Alice");

    // A subject that holds no text of its string type is shown in hex, as names are.
    const VEXPKCS11ASNKeyRecord odd("", {}, 0, unhex(nameWithCN("130241e9")));
    std::ostringstream oddShown;
    odd.dump(oddShown);
    EXPECT_EQ(oddShown.str().substr(oddShown.str().rfind("Subject")), "Subject   : CN=#130241e9");
}

// The subject of a request that openssl makes for `subject`, read as UTF-8, with each value in the first of
// PrintableString and UTF8String that holds it (RFC 5280, 4.1.2.4); countryName, serialNumber and
// dnQualifier are PrintableString only (Appendix A).
std::string subjectByOpenssl(const TempDir& folder, const std::string& subject) {
    folder.write("mask.cnf", bytes("[req]\ndistinguished_name=dn\nstring_mask=MASK:0x2002\n[dn]\n"));
    folder.run("openssl req -new -key key.pem -utf8 -config mask.cnf -subj " + quoted(subject) +
               " -outform DER -out request.der");
    const auto request = vex::decoded<VEXASNCertificationRequest>(folder.read("request.der"));
    return hex(VEXASNUtility::getDEREncoding(request->certificationRequestInfo.subject));
}

TEST(TokenKeyRecord, WritesUTF8NameTextAsOpensslDoes) {
    const TempDir folder;
    folder.run("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out key.pem");
    VEXPKCS11ASNKeyRecord key;
    for (const std::string subject :
         {"/C=DE/O=M\xc3\xbcller/CN=Alice", "/CN=caf\xc3\xa9/2.5.4.5=123/2.5.4.46=x",
          "/O=A&B/OU=\xe6\x97\xa5\xe6\x9c\xac/CN=Zo\xc3\xab"}) {
        key.setSubjectName(bytes(subject));
        EXPECT_EQ(hex(key.getSubjectName()), subjectByOpenssl(folder, subject)) << subject;
    }
}

// Text that is not UTF-8 is taken as Latin-1, as ASCII text is, and each value is in the first code set that
// holds it: here TeletexString, in which an accent comes before its letter (ITU-T T.61).
TEST(TokenKeyRecord, TakesNameTextThatIsNotUTF8AsLatin1) {
    const std::pair<std::string, const char*> cases[] = {
        {"/CN=caf\xe9", "636166c265"}, {"/CN=\xff\xfe", "c879fc"}, {"/CN=a\xc3", "61c441"}};
    VEXPKCS11ASNKeyRecord key;
    for (const auto& [subject, teletex] : cases) {
        key.setSubjectName(bytes(subject));
        EXPECT_EQ(hex(key.getSubjectName()), nameWithCN(element("14", teletex))) << hex(bytes(subject));
    }
}

TEST(TokenKeyRecord, TakesASubjectAsEncodingAsNameTextOrAsOneCommonName) {
    const std::pair<std::string, const char*> cases[] = {
        {"/O=Example/CN=Alice", "CN=Alice,O=Example"},
        {"/O=Example/CN=caf\xc3\xa9", R"(CN=caf\c3\a9,O=Example)"},
        {"Alice/O=Example", "O=Example,CN=Alice"},
        {R"( a\/b )", "CN=a/b"},
        {"", ","},
    };
    for (const auto& [subject, shown] : cases) {
        const auto name =
            vex::decoded<VEXASNx500Name>(VEXPKCS11ASNKeyRecord("", {}, 0, bytes(subject)).getSubjectName());
        EXPECT_STREQ(VEXASNUtility::getRFC2253String(*name, false, VEXASN_REP_UTF8).c_str(), shown);
    }

    const std::pair<std::string, std::string> values[] = {
        {"Alice", "Alice"}, {"a/b", "a/b"},        {"0=a", "0=a"},    {"a/0=b", "a/0=b"}, {"a, b", "a, b"},
        {"\"a\\", "\"a\\"}, {" a/\xeb ", " a/? "}, {"Zo\xeb", "Zo?"}, {"a\0b"s, "a"},     {"\0b"s, "\0b"s}};
    VEXPKCS11ASNKeyRecord key;
    for (const auto& [subject, value] : values) {
        VEXASNDirectoryString string;
        ASSERT_EQ(string.set_value_IA5(VEXASNCBuffer(value), true), 0);
        key.setSubjectName(bytes(subject));
        EXPECT_EQ(hex(key.getSubjectName()), nameWithCN(der(string))) << subject;
    }
}

TEST(TokenKeyRecord, RefusesASubjectThatReadsButCannotBeWritten) {
    const VEXBuffer alice = unhex(nameWithCN("1305416c696365"));
    // The type of each is 0.4 or 1.2: two arcs, which no object identifier that is written may have.
    const std::string subjects[] = {
        "300c310a30080601040403546f6402020400300c310a300806010425307a3041",
        element("30", element("31", element("30", "06012a" + element("0c", "61"))))};
    for (const std::string& subject : subjects) {
        VEXPKCS11ASNKeyRecord key("", {}, 0, alice);
        EXPECT_ERROR(key.setSubjectName(unhex(subject)), VEXASNException, ASN_OID_TOO_FEW_ARCS);
        EXPECT_EQ(key.getSubjectName(), alice);
        EXPECT_EQ(VEXPKCS11ASNKeyRecord(key.getBuffer()).getSubjectName(), alice);
        EXPECT_ERROR(VEXPKCS11ASNKeyRecord("", {}, 0, unhex(subject)), VEXASNException, ASN_OID_TOO_FEW_ARCS);
    }
}

/// Holds a record, as a structure of an application would.
struct HeldRecord : VEXASNSequence {
    HeldRecord() { register_children({&record}); }
    VEXPKCS11ASNKeyRecord record;
};

TEST(TokenKeyRecord, RefusesARecordWhoseSubjectReadsButCannotBeWrittenOnEveryPath) {
    const std::string unwritable[] = {
        "300c310a30080601040403546f64",
        element("30", element("31", element("30", "06012a" + element("0c", "61"))))};
    for (const std::string& subject : unwritable) {
        const std::string record = element("30", "04020102040161020104" + subject);
        EXPECT_ERROR(VEXPKCS11ASNKeyRecord{unhex(record)}, VEXASNException, ASN_OID_TOO_FEW_ARCS);
        VEXPKCS11ASNKeyRecord read;
        EXPECT_EQ(decode(read, record), ASN_OID_TOO_FEW_ARCS);
        EXPECT_FALSE(read.is_present());
        HeldRecord held;
        EXPECT_EQ(decode(held, element("30", record)), ASN_OID_TOO_FEW_ARCS);
    }
}

TEST(TokenKeyRecord, KeepsWhatItHeldWhenItRefusesARecord) {
    const VEXBuffer alice = unhex(nameWithCN("1305416c696365"));
    const std::pair<std::string, int> refused[] = {
        {element("30", "04020102040161020104300c310a30080601040403546f64"), ASN_OID_TOO_FEW_ARCS},
        {element("30", "040201020401610401043000"), ASN_WRONG_TYPE},
        {"3100", ASN_WRONG_TYPE}};
    for (const auto& refusal : refused) {
        // Named apart, since a structured binding cannot be captured in C++17.
        const std::string& record = refusal.first;
        const int status = refusal.second;
        VEXPKCS11ASNKeyRecord key("To", unhex("03"), 1024, alice);
        const VEXBuffer before = key.getBuffer();
        EXPECT_ERROR(key.setBuffer(unhex(record)), VEXASNException, status) << record;
        EXPECT_EQ(key.getBuffer(), before) << record;

        VEXPKCS11ASNKeyRecord partial;
        partial.setKeySize(512);
        EXPECT_ERROR(partial.setBuffer(unhex(record)), VEXASNException, status) << record;
        EXPECT_EQ(partial.getKeySize(), 512U);
        EXPECT_EQ(hex(partial.getSubjectName()), "3000");
        EXPECT_ERROR(partial.getObjectId(), VEXASNException, ASN_VALUE_NOT_SET);

        // One set from a record falls back on it, and after a change on what the change made.
        const std::string good = element("30", "0401070400020102" + hex(alice));
        VEXPKCS11ASNKeyRecord read;
        read.setBuffer(unhex(good));
        EXPECT_ERROR(read.setBuffer(unhex(record)), VEXASNException, status) << record;
        EXPECT_EQ(hex(read.getBuffer()), good);
        read.setKeySize(256);
        EXPECT_ERROR(read.setBuffer(unhex(record)), VEXASNException, status) << record;
        EXPECT_EQ(read.getKeySize(), 256U);
        EXPECT_EQ(read.getSubjectName(), alice);
    }
}

TEST(TokenKeyRecord, CutsALabelAtANulOnlyWhenItIsSet) {
    VEXPKCS11ASNKeyRecord key(unhex("300c 0400 0403410042 020101 3000"));
    EXPECT_EQ(key.getTokenLabel().size(), 3U);
    key.setTokenLabel(key.getTokenLabel());
    EXPECT_EQ(key.getTokenLabel().size(), 1U);
}

TEST(TokenKeyRecord, ThrowsTheStatusOfWhatFails) {
    VEXPKCS11ASNKeyRecord key;
    EXPECT_ERROR(key.getKeySize(), VEXASNException, ASN_VALUE_NOT_SET);
    EXPECT_ERROR(key.getObjectId(), VEXASNException, ASN_VALUE_NOT_SET);
    EXPECT_ERROR(key.getTokenLabel(), VEXASNException, ASN_VALUE_NOT_SET);
    EXPECT_ERROR(key.getBuffer(), VEXASNException, ASN_VALUE_NOT_SET);
    EXPECT_ERROR(key.setBuffer(unhex("3100")), VEXASNException, ASN_WRONG_TYPE);
    key.setKeySize(0xFFFFFFFF);
    EXPECT_EQ(key.getKeySize(), 0xFFFFFFFF);
}

}  // namespace
