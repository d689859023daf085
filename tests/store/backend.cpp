#include "fixture.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

using namespace test;
using testing::AnyOf;
using testing::ElementsAre;

namespace fs = std::filesystem;

namespace {

using BackEnd = KeyDbTest;
using BackEndThreads = KeyDbTest;

TEST_F(BackEnd, PasswordThatHasChangedIsNotReportedAsUnchanged) {
    store.insertItem(keyCertItem("root"));
    ChildProcess change([&] {
        VEXDBDataStore victim(*connect(path, password), password);
        Saboteur::spoilFolders();
        victim.setPassword(password, newPassword);
        keysIn(victim);
    });
    EXPECT_EQ(change.wait(), 0);
    VEXDBDataStore reopened(*connect(path, newPassword), newPassword);
    EXPECT_THAT(keysIn(reopened), ElementsAre(pki.privateKey("root")));
}

/// Makes the default provider one whose random generator can be made to fail: the engine behind it, with a
/// provider that offers nothing put in charge of random data on demand. For a process of its own.
class FailingRandom {
public:
    FailingRandom() {
        composite().attachImpl(VEXKRYAttachInfo::ZEL(false, true));
        VEXLibraryManager::loadLibrary("vex7krrb",
                                       builtFile("tests/plugins/vex7krrb/libvex7krrb.so").c_str());
        refuser = composite().attachImpl(VEXKRYAttachInfo::RAINBOW());
        engine = VEXLibraryManager::loadLibrary("vex7kzel");
        VEXLibraryManager::addLibEntry(
            "vex7kzel", [](void* info) -> void* { return info ? engine(info) : &composite(); });
    }

    void fail(bool failing) {
        composite().setImplHandler(VEXKRYCompositeAlgorithmFactory::AFMID_RANDOMDATAGEN_DEFAULT,
                                   failing ? refuser : nullptr);
    }

private:
    static VEXKRYCompositeAlgorithmFactory& composite() {
        static VEXKRYCompositeAlgorithmFactory shared;
        return shared;
    }

    static inline VEXLibraryManager::Entry engine;
    const VEXKRYAlgorithmFactory* refuser;
};

class Accident : public KeyDbTest, public testing::WithParamInterface<Saboteur::Blow> {
protected:
    Accident() {
        store.insertItem(pair);
        store.insertItem(request);
    }

    /// Runs `change` on fresh copies of the file, each with the blow one call later, until it gets through.
    void atEveryWrite(const std::function<void(VEXDataStore&)>& change, const VEXBuffer& passwordAfter) {
        const std::string copy = pki.path("copy.db");
        int calls = 0;
        for (int status = -1; status != 0; ++calls) {
            fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
            status = ChildProcess([&] { suffer(copy, calls, change); }).wait();
            ASSERT_THAT(status, AnyOf(0, GetParam() == Saboteur::KILL ? 128 + SIGKILL : refused));

            const VEXBuffer& secret = status == 0 ? passwordAfter : password;
            VEXDBDataStore survivor(*connect(copy, secret, Info::OPEN, Info::READ_ONLY), secret);
            ASSERT_THAT(keysIn(survivor), testing::UnorderedElementsAreArray(keys)) << calls;
        }
        EXPECT_GT(calls, 10);
    }

    const VEXKeyCertItem pair = keyCertItem("root");
    const VEXKeyCertReqItem request = requestItem("a");
    const std::vector<VEXBuffer> keys = {pki.privateKey("root"), pki.privateKey("a")};

private:
    static constexpr int refused = 7;

    void suffer(const std::string& file, int sparedCalls, const std::function<void(VEXDataStore&)>& change) {
        VEXDBDataStore victim(*connect(file, password), password);
        Saboteur::arm(sparedCalls, GetParam());
        if (thrownBy([&] { change(victim); }).getError() == VEXDB_ERR_DB_WRITE_FAILED &&
            keysIn(victim) == keys)
            _exit(refused);
    }
};

INSTANTIATE_TEST_SUITE_P(, Accident, testing::Values(Saboteur::KILL, Saboteur::IO_ERROR),
                         [](const auto& blow) { return blow.param == Saboteur::KILL ? "Kill" : "IoError"; });

}  // namespace

TEST_F(BackEnd, PasswordThatPassedIsRememberedWholeOrNotAtAll) {
    inChildProcess([&] {
        FailingRandom random;
        const auto watcher = connect(path, password);
        store.setPassword(password, newPassword);
        random.fail(true);
        EXPECT_ERROR(watcher->refuseStalePassword(newPassword.get()), VEXKRYException,
                     VEXKRY_ERR_ALGORITHM_NOT_SUPPORTED);
        random.fail(false);
        EXPECT_ERROR(watcher->refuseStalePassword(password.get()), VEXDBException,
                     VEXDB_ERR_INVALID_DB_PASSWORD);
        EXPECT_ERROR(VEXDBDataStore(*watcher, password).insertItem(keyCertItem("a")), VEXDBException,
                     VEXDB_ERR_INVALID_DB_PASSWORD);
        EXPECT_NO_THROW(watcher->refuseStalePassword(newPassword.get()));
        EXPECT_THAT(keysIn(store), testing::IsEmpty());
    });
}

TEST_P(Accident, InAPasswordChangeLosesNoKey) {
    atEveryWrite([&](VEXDataStore& victim) { victim.setPassword(password, newPassword); }, newPassword);
}

TEST_P(Accident, InAnUpdateLosesNoKey) {
    atEveryWrite([&](VEXDataStore& victim) { victim.updateItem(pair, pair); }, password);
}

TEST_P(Accident, InReceivingACertificateLosesNoKey) {
    const VEXCertItem issued = certItem("a");
    atEveryWrite([&](VEXDataStore& victim) { victim.updateItem(request, issued); }, password);
}

TEST_F(BackEnd, CreatesOnePrivateFileAndReplacesNone) {
    store.insertItem(certItem("root"));
    EXPECT_EQ(pki.run("stat -c '%n %a' keys.db*"), "keys.db 600\n");

    const VEXBuffer before = readFile(path);
    fs::create_symlink("elsewhere", pki.path("link"));
    for (const std::string& file :
         {path, pki.path("link"), pki.path("no/folder"), std::string(), pki.path("a") + '\0'})
        EXPECT_ERROR(connect(file, password, Info::CREATE), VEXDBException, VEXDB_ERR_DB_CREATE_FAILED)
            << file;
    EXPECT_EQ(readFile(path), before);
}

TEST_F(BackEnd, FileNameIsAlwaysAPath) {
    inChildProcess([&] {
        for (const char* name : {":memory:", "file:other?mode=memory"}) {
            fs::current_path(pki.path());
            const auto relative = connect(name, password, Info::CREATE);
            fs::current_path("/");
            VEXDBDataStore(*relative, password).insertItem(certItem("root"));
            EXPECT_FALSE(VEXDBDataStore(*connect(pki.path(name), password), password).isEmpty());
        }
    });
}

TEST_F(BackEnd, SaysWhyItCannotOpen) {
    const auto refusal = [](const std::string& file, const VEXBuffer& secret) {
        return thrownBy<VEXDBException>([&] { connect(file, secret); }).getError();
    };
    pki.write("empty", {});
    pki.write("cut", readFile(path).get().first(6000));
    connect(pki.path("short"), bytes("ab"), Info::CREATE);

    EXPECT_EQ(refusal(pki.path("missing"), password), VEXDB_ERR_DB_OPEN_FAILED);
    EXPECT_FALSE(fs::exists(pki.path("missing")));
    EXPECT_EQ(refusal(pki.path(), password), VEXDB_ERR_DB_OPEN_FAILED);
    EXPECT_EQ(refusal(pki.path("empty"), password), VEXDB_ERR_INVALID_DB_HEADER);
    EXPECT_EQ(refusal(pki.path("root.pem"), password), VEXDB_ERR_INVALID_DB_HEADER);
    EXPECT_EQ(refusal(pki.path("cut"), password), VEXDB_ERR_DB_CORRUPTION);
    for (const char* guess : {"", "a", "AB", "abab"})
        EXPECT_EQ(refusal(pki.path("short"), bytes(guess)), VEXDB_ERR_INVALID_DB_PASSWORD) << guess;

    const std::pair<const char*, int> damages[] = {
        {"UPDATE password SET verifier = x''", VEXDB_ERR_INVALID_DB_PASSWORD},
        {"DELETE FROM password", VEXDB_ERR_DB_CORRUPTION},
        {"DROP TABLE password", VEXDB_ERR_DB_CORRUPTION},
        {"PRAGMA user_version = 6", VEXDB_ERR_INVALID_DB_MAJOR},
        {"PRAGMA user_version = 0", VEXDB_ERR_INVALID_DB_MAJOR},
        {"PRAGMA application_id = 0", VEXDB_ERR_INVALID_DB_HEADER}};
    for (const auto& [sql, error] : damages) {
        tamper(sql);
        EXPECT_EQ(refusal(path, password), error) << sql;
    }
}

TEST_F(BackEnd, NamesTheSqliteCallThatFailed) {
    constexpr char unit[] = "backends/keydb/database.cpp";
    const auto failure = [&](const std::string& file) {
        return thrownBy<VEXDBException>([&] { connect(file, password); });
    };
    const VEXException opening = failure(pki.path());
    tamper("DROP TABLE password");
    const VEXException preparing = failure(path);
    EXPECT_EQ(opening.getFile(), unit);
    EXPECT_EQ(opening.getLine(), sourceLine(unit, "check(VEX_HERE, connection, status,"));
    EXPECT_EQ(preparing.getFile(), unit);
    EXPECT_EQ(preparing.getLine(), sourceLine(unit, "sqlite3_prepare_v2("));
}

TEST_F(BackEnd, ReadOnlyConnectionChangesNothing) {
    store.insertItem(keyCertItem("root"));
    const VEXBuffer before = readFile(path);
    VEXDBDataStore reader(*connect(path, password, Info::OPEN, Info::READ_ONLY), password);
    EXPECT_ERROR(reader.insertItem(crlItem("crl")), VEXDBException, VEXDB_ERR_DB_WRITE_FAILED);
    EXPECT_ERROR(reader.deleteItem(certItem("root")), VEXDBException, VEXDB_ERR_DB_WRITE_FAILED);
    EXPECT_ERROR(reader.setPassword(password, newPassword), VEXDBException, VEXDB_ERR_DB_WRITE_FAILED);
    EXPECT_EQ(readFile(path), before);
}

TEST_F(BackEnd, WriteToAFileThatIsGoneFails) {
    fs::remove(path);
    EXPECT_ERROR(store.insertItem(keyCertItem("root")), VEXDBException, VEXDB_ERR_DB_WRITE_FAILED);
}

TEST_F(BackEnd, TransactionsNestAndMakeOtherWritersWaitABoundedTime) {
    VEXASNKeyRecord kept, undone;
    manager->beginTransaction();
    manager->insertKeyRecord(VEXDBUtility::buildASNRecord(certItem("root"), kept));
    EXPECT_ERROR(manager->insertKeyRecord(kept), VEXDBException, VEXDB_ERR_DUP_UNIQUE_KEY_LABEL);
    manager->beginTransaction();
    manager->insertKeyRecord(VEXDBUtility::buildASNRecord(certItem("a"), undone));
    manager->rollbackTransaction();

    EXPECT_TRUE(store.isEmpty());
    EXPECT_ERROR(store.insertItem(certItem("a")), VEXDBException, VEXDB_ERR_DB_BUSY);
    manager->commitTransaction();
    EXPECT_THAT(labelsOf(store.getItems(Store::CERT_ALL, any)), ElementsAre("root"));
    EXPECT_EQ(store.insertItem(certItem("a")), 1);
    EXPECT_ERROR(manager->commitTransaction(), VEXDBException, VEX_ERR_INVALID_ARGUMENT);
}

TEST_F(BackEndThreads, RivalWritersStoreEachItemOnce) {
    constexpr long count = 12;
    const VEXKeyCertItem model = keyCertItem("root");
    const auto offerAll = [&](VEXDataStore& rival) {
        for (long serial = 0; serial < count; ++serial) {
            const VEXBuffer variant = variantOf(model.getCertificateDER(), serial, *commonName("0c", "same"));
            const VEXKeyCertItem item(model.getKey(), variant, bytes(std::to_string(serial)));
            EXPECT_THAT(thrownBy([&] { rival.insertItem(item); }).getError(),
                        AnyOf(0, VEXDB_ERR_DUP_UNIQUE_KEY_LABEL));
            EXPECT_EQ(rival.updateItem(item, item), 1);
        }
    };
    ChildProcess process([&] { offerAll(*own(store.duplicate())); });
    onThreads(3, [&](int) { offerAll(*own(store.duplicate())); });
    EXPECT_EQ(process.wait(), 0);
    EXPECT_EQ(keysIn(store), std::vector(count, model.getKey().getKeyBlob()));
}
