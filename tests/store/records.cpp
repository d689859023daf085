#include "fixture.h"

using namespace test;

using Records = ItemTest;

TEST_F(Records, CertificateRecordHasItsFixedLayout) {
    const struct {
        bool trusted, isDefault;
        const char* flags;
    } cases[] = {{false, false, "030100"},
                 {true, false, "03020780"},
                 {false, true, "03020640"},
                 {true, true, "030206c0"}};
    for (const auto& [trusted, isDefault, flags] : cases) {
        VEXCertItem item(certificate("root"), bytes("abc"));
        item.setTrusted(trusted);
        item.setDefault(isDefault);
        VEXASNKeyRecord record;
        EXPECT_EQ(der(VEXDBUtility::buildASNRecord(item, record)),
                  element("30", "020100" + element("a1", hex(certificate("root"))) + "1a03616263" + flags));
        EXPECT_EQ(VEXDBUtility::buildCertItem(record).isTrusted(), trusted);
        EXPECT_EQ(VEXDBUtility::buildCertItem(record).isDefault(), isDefault);
        EXPECT_ERROR(VEXDBUtility::buildKeyCertItem(record, {}), VEXASNException, ASN_SELECTION_OUT_OF_RANGE);
    }
}

TEST_F(Records, KeyIsStoredUnderTheFixedScheme) {
    VEXASNKeyRecord record;
    VEXDBUtility::buildASNRecord(keyCertItem("root"), record, bytes("secret"));
    EXPECT_EQ(der(record.getEncryptedPrivateKeyInfo()->encryptionAlgorithm.algorithm),
              "060b2a864886f70d010c050103");
    EXPECT_EQ(VEXDBUtility::buildKeyCertItem(record, bytes("secret")).getKey().getKeyBlob(),
              pki.privateKey("root"));
    EXPECT_ERROR(VEXDBUtility::buildCertItem(record), VEXASNException, ASN_SELECTION_OUT_OF_RANGE);
}

TEST_F(Records, KeyThatCouldNotBeReadBackIsRefused) {
    const VEXBuffer curve =
        pki.issue("ec", "root", {"", 0, days, "", "-newkey ec -pkeyopt ec_paramgen_curve:P-256"});
    const VEXKRYKey curveKey(VEXKRYKey::TYPE_PRIVATE, VEXKRYKey::ALGORITHM_NONE,
                             VEXKRYKey::FORMAT_ASNPRIVATEKEYINFO_DER, pki.privateKey("ec").get());
    VEXASNKeyRecord record;
    EXPECT_ERROR(
        VEXDBUtility::buildASNRecord(VEXKeyCertItem(curveKey, curve, bytes("ec")), record, bytes("secret")),
        VEXKRYException, VEX_ERR_INVALID_ARGUMENT);
}

TEST(RecordLabel, HoldsOnlyTheCharactersOfItsType) {
    VEXASNLabelString label;
    EXPECT_EQ(der(VEXDBUtility::buildASNLabelString(bytes("a b"), label, false)), "1303612062");
    EXPECT_EQ(der(VEXDBUtility::buildASNLabelString(bytes("a@~"), label, true)), "1a0361407e");
    EXPECT_ERROR(VEXDBUtility::buildASNLabelString(bytes("a@"), label, false), VEXASNException,
                 ASN_CANT_CONVERT);
    for (const char* text : {"610062", "0a", "7f", "c3a9"})
        EXPECT_ERROR(VEXDBUtility::buildASNLabelString(unhex(text), label, true), VEXASNException,
                     ASN_CANT_CONVERT);
    EXPECT_EQ(text(VEXDBUtility::asnToLabelBuffer(label)), "a@~");

    VEXDBUtility::setDefaultLabel(label);
    EXPECT_THAT(text(VEXDBUtility::asnToLabelBuffer(label)), testing::MatchesRegex("[0-9]{2,20}"));
}

TEST(RecordHelpers, ConvertIdsAndCheckTypes) {
    VEXASNInteger id;
    VEXDBUtility::recordIDToASN(0xFFFFFFFF, id);
    EXPECT_EQ(der(id), "0201ff");
    EXPECT_EQ(VEXDBUtility::asnToRecordID(VEXDBUtility::downcastInteger(id)), 0xFFFFFFFF);
    EXPECT_EQ(thrownBy<VEXDBException>([&] { VEXDBUtility::downcastX500name(id); }).getMessage(),
              "asnObj type does not match index type - VEXASNx500Name");

    const TempDir folder;
    folder.write("id", unhex("0201ff"));
    EXPECT_THAT(folder.openssl("sha1 -r id"), testing::StartsWith(hex(VEXDBUtility::getSHA1Digest(id))));
}

TEST(ConnectInfo, CopiesDeeplyAndForgetsAnEmptiedPassword) {
    using Info = VEXDBConnectInfo;
    Info::FILE info("name", VEXASNCBuffer("secret"), Info::CREATE, Info::READ_WRITE, nullptr, "1", "2", "3");
    const auto copy = own(info.duplicate());
    info.setKRYAlgorithmFactory(info.algorithmFactory);
    info.setKRYAlgorithmFactory(nullptr);
    EXPECT_TRUE(VEXKRYUtility::isAESSupported(info.algorithmFactory));
    info.setLogicalDBPassword({});
    EXPECT_TRUE(info.logicalDBPassword.getPassword().empty());
    EXPECT_EQ(text(copy->logicalDBPassword.getPassword()), "secret");

    *copy = Info::FILE("other", {}, Info::OPEN, Info::READ_ONLY, nullptr, "a", "b", "c");
    EXPECT_TRUE(copy->logicalDBPassword.getPassword().empty());
    EXPECT_EQ(VEXString(copy->logicalDBName), "other");
    EXPECT_EQ(VEXString(copy->fileName3), "c");
    EXPECT_EQ(copy->accessMode, Info::READ_ONLY);
    EXPECT_TRUE(copy->isKindOf("VEXDBConnectInfo::OBJECT"));
}

TEST(ConnectDB, ReportsABackEndThatGivesNoManager) {
    const struct {
        VEXLibraryManager::Entry entry;
        const char* message;
    } cases[] = {{nullptr, "vex7dbfl"}, {[](void*) -> void* { return nullptr; }, "connect failed"}};
    for (const auto& row : cases) {
        inChildProcess([&] {
            using Info = VEXDBConnectInfo;
            VEXLibraryManager::addLibEntry("vex7dbfl", row.entry);
            const Info::FILE info("name", {}, Info::OPEN, Info::READ_ONLY, nullptr, "keys.db");
            const VEXException failure = thrownBy<VEXDBException>([&] { VEXDBManager::connectDB(info); });
            EXPECT_EQ(failure.getError(), VEXDB_ERR_INVALID_IMPL_LIBRARY);
            EXPECT_EQ(failure.getMessage(), row.message);
        });
    }
}
