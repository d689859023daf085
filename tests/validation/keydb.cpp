#include "fixture.h"

using namespace test;

namespace {

// The database holds the root, the CA and their CRLs.
class KeyDatabaseThreads : public NativeValidator {
protected:
    void insertTrusted(VEXDataStore& store, const std::string& name) {
        VEXCertItem item(pki.certificate(name), bytes(name));
        item.setTrusted(true);
        store.insertItem(item);
    }

    std::unique_ptr<VEXDBManager> newDatabase(const Ders& crls) {
        const VEXBuffer password = bytes("password");
        std::unique_ptr<VEXDBManager> database(
            VEXDBManager::connectDB({"test", password.get(), VEXDBConnectInfo::CREATE,
                                     VEXDBConnectInfo::READ_WRITE, nullptr, pki.path("keys.db").c_str()}));
        VEXDBDataStore store(*database, password);
        insertTrusted(store, "root");
        insertTrusted(store, "ca");
        for (std::size_t i = 0; i < crls.size(); ++i)
            store.insertItem(
                VEXCrlItem(*vex::decoded<VEXASNCertificateList>(crls[i]), bytes(std::to_string(i))));
        return database;
    }
};

TEST_F(KeyDatabaseThreads, ServesDuplicatesOfAValidatorListThroughTheCache) {
    const VEXBuffer good = pki.issue("good", "ca");
    const struct {
        VEXBuffer certificate;
        int code;
    } cases[] = {
        {good, 0},
        {forged(good), VEXVAL_ERR_SIGNATURE_MISMATCH},
        {pki.issue("revoked", "ca"), VEXVAL_ERR_REVOKED_CERT},
        {pki.issueRoot("stranger"), VEXVAL_ERR_ROOT_NOT_TRUSTED},
    };
    const auto database = newDatabase({pki.crl("root"), pki.crl("ca", {{"revoked"}})});
    VEXDBTrustPoints trustPoints(*database);
    VEXDBDataSource content(*database);
    VEXCRLCacheManager cache(content, 0, 0);
    use(&trustPoints, &content, {&cache});
    VEXVALManager::Validators list(VEX_BORROWED);
    list.push_back(validator.get());
    const VEXVALManager manager(&list, VEX_BORROWED);

    onThreads(4, [&](int) {
        const std::unique_ptr<VEXVALManager> own(manager.duplicate());
        for (const auto& row : cases)
            EXPECT_EQ(
                own->validateCertificate(*vex::decoded<VEXASNx509Certificate>(row.certificate), nullptr),
                row.code);
    });
    EXPECT_EQ(unchecked(), "");
}

}  // namespace
