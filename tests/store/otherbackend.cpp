// The store and the sources over a back end that implements only what it must.

#include "fixture.h"

using namespace test;

namespace {

class PlainManager : public VEXDBManager {
    using Value = const VEXASNObject&;

public:
    PlainManager(const VEXDBManager& real, bool enabled) : real_(real.duplicate()), enabled_(enabled) {}

    VEXDBManager* duplicate() const override { return new PlainManager(*real_, enabled_); }
    VEXDBIterator* getKeyRecordIterator() override { return real_->getKeyRecordIterator(); }
    VEXDBIterator* getKeyPairRecordIterator() override { return real_->getKeyPairRecordIterator(); }
    VEXDBIterator* getCRLRecordIterator() override { return nullptr; }
    VEXASNKeyRecord* getNextKeyRecord(VEXDBIterator& at) override { return real_->getNextKeyRecord(at); }
    VEXASNKeyPairRecord* getNextKeyPairRecord(VEXDBIterator& at) override {
        return real_->getNextKeyPairRecord(at);
    }
    VEXASNCRLRecord* getNextCRLRecord(VEXDBIterator&) override { return nullptr; }
    VEXASNKeyRecord* getKeyRecord(int, Value) override { return nullptr; }
    VEXASNKeyPairRecord* getKeyPairRecord(int, Value) override { return nullptr; }
    VEXASNCRLRecord* getCRLRecord(int, Value) override { return nullptr; }
    VEXASNObjectContainer* getKeyRecords(int i, Value v) override { return real_->getKeyRecords(i, v); }
    VEXASNObjectContainer* getKeyPairRecords(int i, Value v) override {
        return real_->getKeyPairRecords(i, v);
    }
    VEXASNObjectContainer* getCRLRecords(int i, Value v) override { return real_->getCRLRecords(i, v); }
    void insertKeyRecord(const VEXASNKeyRecord& record) override { real_->insertKeyRecord(record); }
    void insertKeyPairRecord(const VEXASNKeyPairRecord& record) override {
        real_->insertKeyPairRecord(record);
    }
    void insertCRLRecord(const VEXASNCRLRecord&) override {}
    int deleteKeyRecord(int i, Value v) override { return real_->deleteKeyRecord(i, v); }
    int deleteKeyPairRecord(int i, Value v) override { return real_->deleteKeyPairRecord(i, v); }
    int deleteCRLRecord(int, Value) override { return 0; }
    bool isKeyTableEnabled() override { return enabled_; }
    bool isCRLTableEnabled() override { return enabled_; }
    void beginTransaction() override { real_->beginTransaction(); }
    void commitTransaction() override { real_->commitTransaction(); }
    void rollbackTransaction() noexcept override { real_->rollbackTransaction(); }
    void changePassword(const VEXASNCBuffer& from, const VEXASNCBuffer& to, unsigned long) override {
        real_->changePassword(from, to, 0);
    }
    VEXString getLabel() override { return {}; }

private:
    std::unique_ptr<VEXDBManager> real_;
    bool enabled_;
};

using OtherBackEnd = KeyDbTest;

TEST_F(OtherBackEnd, KeepsEveryKeyThroughAChangeOfPassword) {
    pki.openssl("dsaparam -out dsa.parameters 1024");
    const VEXBuffer dsaCertificate =
        pki.issue("dsa", "root", {"", 0, days, "", "-newkey dsa:dsa.parameters"});
    VEXDBDataStore plain(PlainManager(*manager, true), password);
    plain.insertItem(keyCertItem("root"));
    plain.insertItem(VEXKeyCertItem(key("dsa"), dsaCertificate, bytes("dsa")));
    plain.insertItem(requestItem("root"));
    const std::vector<VEXBuffer> keys = {pki.privateKey("root"), pki.privateKey("dsa"),
                                         pki.privateKey("root")};

    EXPECT_ERROR(plain.setPassword(newPassword, newPassword), VEXDBException, VEXDB_ERR_INVALID_DB_PASSWORD);
    EXPECT_EQ(keysIn(store), keys);
    plain.setPassword(password, newPassword);
    VEXDBDataStore reopened(*connect(path, newPassword), newPassword);
    EXPECT_EQ(keysIn(reopened), keys);
}

TEST_F(OtherBackEnd, DisabledTablesGiveTheSourcesNothing) {
    VEXCertItem root = certItem("root");
    root.setTrusted(true);
    store.insertItem(root);
    store.insertItem(crlItem("list"));
    const auto parsedRoot = parsed(certificate("root"));
    const VEXASNx500Name& name = parsedRoot->tbsCertificate.subject;
    for (const bool enabled : {true, false}) {
        const PlainManager plain(*manager, enabled);
        const unsigned int expected = enabled ? 1 : 0;
        EXPECT_EQ(own(VEXDBDataSource(plain).getCACertificates(name))->size(), expected);
        EXPECT_EQ(own(VEXDBDataSource(plain).getCRLs(name))->size(), expected);
        EXPECT_EQ(own(VEXDBTrustPoints(plain).getCACertificates(name))->size(), expected);
    }
}

}  // namespace
