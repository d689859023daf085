// The members of VEXDBDataStore that change the database.

#include <vex/store/keydb/vexdbdatastore.h>

#include <vex/crypto/vexkryexception.h>
#include <vex/runtime/vextrace.h>

#include "store/keydb/itemkinds.h"
#include "store/keydb/storedkey.h"

#include <memory>
#include <vector>

namespace {

// A key under a password that does not open the database could be read by nobody who opens it, and would
// make every reader of all the keys fail.
template <class Record, class Item>
void insertWithKey(VEXDBManager& manager, void (VEXDBManager::*insert)(const Record&), const Item& item,
                   const VEXBuffer& password) {
    manager.atomically([&] {
        manager.refuseStalePassword(password.get());
        Record record;
        (manager.*insert)(VEXDBUtility::buildASNRecord(item, record, password));
    });
}

template <class Item>
int deleteCertificate(VEXDBManager& manager, const Item& item) {
    VEXASNx509Certificate certificate;
    return manager.deleteKeyRecord(VEXDBManager::BY_SIGNATURE,
                                   item.getCertificate(certificate).signatureValue);
}

template <class Item>
int replace(VEXDataStore& store, const Item& oldItem, const Item& newItem) {
    return store.deleteItem(oldItem) ? store.insertItem(newItem) : 0;
}

bool isStoredWithKey(VEXDBManager& manager, const VEXCertItem& item) {
    VEXASNx509Certificate certificate;
    const std::unique_ptr<VEXASNKeyRecord> record(
        manager.getKeyRecord(VEXDBManager::BY_SIGNATURE, item.getCertificate(certificate).signatureValue));
    return record && vex::keydb::KeyCerts::includes(*record);
}

// Only the key itself counts: an issuer may write the algorithm's parameters differently, or leave them out.
bool certifies(const VEXCertItem& item, const VEXKeyCertReqItem& request) {
    VEXASNx509Certificate certificate;
    VEXASNCertificationRequestInfo info;
    const auto& certified = item.getCertificate(certificate).tbsCertificate.subjectPublicKeyInfo;
    const auto& requested = request.getCertificationRequestInfo(info).subjectPKInfo;
    return VEXASNObject::compare(certified.subjectPublicKey, requested.subjectPublicKey) == 0;
}

// Through an iterator, which throws for a damaged record where a listing leaves it out: a key left under the
// old password could never be read again.
template <class Table>
std::vector<std::unique_ptr<typename Table::Record>> everyRecord(VEXDBManager& manager) {
    const std::unique_ptr<VEXDBIterator> cursor((manager.*Table::iterate)());
    std::vector<std::unique_ptr<typename Table::Record>> records;
    while (typename Table::Record* record = (manager.*Table::next)(*cursor))
        records.emplace_back(record);
    return records;
}

// This works on records, since items would drop the user fields and the flags that they do not know.
// They are all read first: an update may move a record, and an iterator then miss one or meet it twice.
template <class Table>
void reencryptTable(VEXDBManager& manager, const VEXBuffer& oldPassword, const VEXBuffer& newPassword) {
    for (const auto& record : everyRecord<Table>(manager)) {
        const bool hasKey = vex::keydb::withKeyUnder(
            manager, oldPassword, [&] { return vex::reencryptKey(record->entry, oldPassword, newPassword); });
        if (hasKey && !(manager.*Table::update)(*record))
            throw VEXDBException(VEX_HERE, VEXDB_ERR_UPDATE_RECORD_FAILED);
    }
}

}  // namespace

int VEXDBDataStore::insertItem(const VEXCrlItem& item) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:insertItem(VEXCrlItem)");
    VEXASNCRLRecord record;
    manager_->insertCRLRecord(VEXDBUtility::buildASNRecord(item, record));
    return 1;
}

int VEXDBDataStore::insertItem(const VEXCertItem& item) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:insertItem(VEXCertItem)");
    VEXASNKeyRecord record;
    manager_->insertKeyRecord(VEXDBUtility::buildASNRecord(item, record));
    return 1;
}

int VEXDBDataStore::insertItem(const VEXKeyCertItem& item) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:insertItem(VEXKeyCertItem)");
    insertWithKey(*manager_, &VEXDBManager::insertKeyRecord, item, password_.getPassword());
    return 1;
}

int VEXDBDataStore::insertItem(const VEXKeyCertReqItem& item) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:insertItem(VEXKeyCertReqItem)");
    VEXKeyCertReqItem signedItem(item);
    signedItem.signCertificationRequest();
    insertWithKey(*manager_, &VEXDBManager::insertKeyPairRecord, signedItem, password_.getPassword());
    return 1;
}

int VEXDBDataStore::updateItem(const VEXCrlItem& oldItem, const VEXCrlItem& newItem) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:updateItem(VEXCrlItem,VEXCrlItem)");
    return manager_->atomically([&] { return replace(*this, oldItem, newItem); });
}

int VEXDBDataStore::updateItem(const VEXCertItem& oldItem, const VEXCertItem& newItem) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:updateItem(VEXCertItem,VEXCertItem)");
    return manager_->atomically(
        [&] { return isStoredWithKey(*manager_, oldItem) ? 0 : replace(*this, oldItem, newItem); });
}

int VEXDBDataStore::updateItem(const VEXKeyCertItem& oldItem, const VEXKeyCertItem& newItem) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:updateItem(VEXKeyCertItem,VEXKeyCertItem)");
    return manager_->atomically([&] { return replace(*this, oldItem, newItem); });
}

int VEXDBDataStore::updateItem(const VEXKeyCertReqItem& oldItem, const VEXKeyCertReqItem& newItem) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:updateItem(VEXKeyCertReqItem,VEXKeyCertReqItem)");
    return manager_->atomically([&] { return replace(*this, oldItem, newItem); });
}

int VEXDBDataStore::updateItem(const VEXKeyCertReqItem& request, const VEXCertItem& certificate) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:updateItem(VEXKeyCertReqItem,VEXCertItem)");
    if (!certifies(certificate, request))
        throw VEXKRYException(VEX_HERE, VEXKRY_ERR_INVALID_KEY, "The certificate is for another public key");
    const VEXKeyCertItem issued(request.getPrivateKeyItem(), certificate);
    return manager_->atomically([&] { return insertItem(issued) ? deleteItem(request) : 0; });
}

int VEXDBDataStore::deleteItem(const VEXCrlItem& item) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:deleteItem(VEXCrlItem)");
    VEXASNCertificateList crl;
    return manager_->deleteCRLRecord(VEXDBManager::BY_SIGNATURE, item.getCrl(crl).signatureValue);
}

int VEXDBDataStore::deleteItem(const VEXCertItem& item) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:deleteItem(VEXCertItem)");
    return deleteCertificate(*manager_, item);
}

int VEXDBDataStore::deleteItem(const VEXKeyCertItem& item) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:deleteItem(VEXKeyCertItem)");
    return deleteCertificate(*manager_, item);
}

int VEXDBDataStore::deleteItem(const VEXKeyCertReqItem& item) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:deleteItem(VEXKeyCertReqItem)");
    VEXASNCertificationRequestInfo info;
    return manager_->deleteKeyPairRecord(VEXDBManager::BY_REQUEST_KEY,
                                         item.getCertificationRequestInfo(info).subjectPKInfo);
}

void VEXDBDataStore::setPassword(const VEXBuffer& oldPassword, const VEXBuffer& newPassword) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:setPassword()");
    const VEXBuffer current = password_.getPassword();
    // Encrypting can fail, and after the commit nothing may.
    const VEXPasswordEncryptor next(newPassword);
    manager_->atomically([&] {
        reencryptTable<vex::keydb::KeyTable>(*manager_, current, newPassword);
        reencryptTable<vex::keydb::Requests>(*manager_, current, newPassword);
        manager_->changePassword(oldPassword.get(), newPassword.get(), 0);
    });
    password_ = next;
}
