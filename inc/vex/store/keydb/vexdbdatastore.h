#pragma once

#include <vex/store/keydb/vexdbmanager.h>
#include <vex/store/vexdatastore.h>
#include <vex/store/vexpasswordencryptor.h>
#include <vex/store/vexstoreiterator.h>

#include <memory>

class VEXDBDataStoreIterator : public VEXStoreIterator<VEXDBIterator> {
public:
    using VEXStoreIterator::VEXStoreIterator;
    VEX_SOLE_IDENTITY(VEXDBDataStoreIterator)
};

/// The store over a key database. Every change is one transaction: when it throws, or the process dies in it,
/// the database is as it was. The failures of VEXDBManager and of VEXDBUtility pass to the caller, and an
/// index outside its enumeration throws VEX_ERR_INVALID_ARGUMENT. A private key that does not decrypt throws
/// VEXDB_ERR_INVALID_DB_PASSWORD when the store's password does not open the database, and otherwise the
/// failure of the key's cipher or encoding, as for a damaged record.
///
/// Labels are visible ASCII. Certificates with and without keys share one set of unique values.
/// A certificate or CRL is stored as it writes itself, and comes back so: one that was read, and still holds
/// the values of the octets it was read from, comes back as those octets, DER or not, so that a signature
/// over them still verifies.
///
/// WARNING: private keys are encrypted by an old, weak scheme (see VEXDBUtility::buildASNRecord), and nothing
/// else in the file is encrypted or authenticated. Guard the file, and use a long random password.
class VEXDBDataStore : public VEXDataStore {
public:
    /// Works on a duplicate of `manager`. Private keys are encrypted under `password`, which is not checked
    /// here: give the one that opened the database. An empty one stands for VEXKRYUtility's default password.
    VEXDBDataStore(const VEXDBManager& manager, const VEXBuffer& password);
    VEXDBDataStore(const VEXDBDataStore& other);
    VEXDBDataStore& operator=(const VEXDBDataStore&) = delete;
    ~VEXDBDataStore() override;

    VEXDBDataStore* duplicate() const override;
    /// Always false. It is the connection that refuses changes, if it was opened READ_ONLY.
    bool isReadOnly() override;
    bool isEmpty() override;

    /// An iterator does not list items that are inserted or updated after it was made.
    Iterator* getCrlIterator() override;
    Iterator* getCertIterator() override;
    Iterator* getKeyCertIterator() override;
    Iterator* getKeyCertReqIterator() override;

    /// A damaged record or a key that does not decrypt throws, and the next call goes on behind it.
    VEXCrlItem* getNextCrlItem(Iterator& iterator) override;
    VEXCertItem* getNextCertItem(Iterator& iterator) override;
    VEXKeyCertItem* getNextKeyCertItem(Iterator& iterator) override;
    VEXKeyCertReqItem* getNextKeyCertReqItem(Iterator& iterator) override;

    /// Null also for a value of the wrong type.
    VEXCrlItem* getItem(CrlUniqueIndex index, const VEXASNObject& value) override;
    VEXCertItem* getItem(CertUniqueIndex index, const VEXASNObject& value) override;
    VEXKeyCertItem* getItem(KeyCertUniqueIndex index, const VEXASNObject& value) override;
    VEXKeyCertReqItem* getItem(KeyCertReqUniqueIndex index, const VEXASNObject& value) override;

    /// A record that is damaged, or whose item cannot be made, for a key that does not decrypt under the
    /// password that opens the database or a certificate that cannot be written, is left out, so that it
    /// hides no other: an iterator reports it. A password that does not open the database throws
    /// VEXDB_ERR_INVALID_DB_PASSWORD for the first key.
    VEXCrlItemContainer* getItems(CrlMultiIndex index, const VEXASNObject& value) override;
    VEXCertItemContainer* getItems(CertMultiIndex index, const VEXASNObject& value) override;
    VEXKeyCertItemContainer* getItems(KeyCertMultiIndex index, const VEXASNObject& value) override;
    VEXKeyCertReqItemContainer* getItems(KeyCertReqMultiIndex index, const VEXASNObject& value) override;

    /// Counting makes no item, and so decrypts nothing: it counts the records of the kind that are not
    /// damaged.
    unsigned int getItemCount(CrlMultiIndex index, const VEXASNObject& value) override;
    unsigned int getItemCount(CertMultiIndex index, const VEXASNObject& value) override;
    unsigned int getItemCount(KeyCertMultiIndex index, const VEXASNObject& value) override;
    unsigned int getItemCount(KeyCertReqMultiIndex index, const VEXASNObject& value) override;

    /// These give 1 or throw. A store whose password does not open the database, because it never did or
    /// because the password has been changed since, takes no key and throws VEXDB_ERR_INVALID_DB_PASSWORD.
    int insertItem(const VEXCrlItem& item) override;
    int insertItem(const VEXCertItem& item) override;
    int insertItem(const VEXKeyCertItem& item) override;
    /// WARNING: what is stored is a request signed afresh from the item's parts, and so WITHOUT attributes.
    int insertItem(const VEXKeyCertReqItem& item) override;

    /// 0 when `oldItem` is not stored. It is recognised as `deleteItem` recognises it.
    int updateItem(const VEXCrlItem& oldItem, const VEXCrlItem& newItem) override;
    /// 0 too, and no change, when the stored certificate has a private key.
    int updateItem(const VEXCertItem& oldItem, const VEXCertItem& newItem) override;
    int updateItem(const VEXKeyCertItem& oldItem, const VEXKeyCertItem& newItem) override;
    int updateItem(const VEXKeyCertReqItem& oldItem, const VEXKeyCertReqItem& newItem) override;
    /// The new item has the label of `certificate`, and no flags. It is stored even when `request` was not,
    /// and the result is then 0. A certificate for another public key throws VEXKRY_ERR_INVALID_KEY.
    int updateItem(const VEXKeyCertReqItem& request, const VEXCertItem& certificate) override;

    /// A CRL or certificate is recognised by its signature, a request by its public key.
    int deleteItem(const VEXCrlItem& item) override;
    /// WARNING: if the stored certificate has a private key, THE KEY IS DELETED with it.
    int deleteItem(const VEXCertItem& item) override;
    int deleteItem(const VEXKeyCertItem& item) override;
    int deleteItem(const VEXKeyCertReqItem& item) override;

    /// A key database has no login: false, and the other two do nothing.
    bool isLoginRequired() override;
    void login(const VEXBuffer& password) override;
    void logout() override;
    /// Changes the database's password, and encrypts every private key anew. After a failure the database
    /// and this store are as they were. Other stores keep the old password, and so can no longer read keys.
    void setPassword(const VEXBuffer& oldPassword, const VEXBuffer& newPassword) override;
    VEXString getLabel() override;

    VEX_IDENTITY(VEXDBDataStore, VEXDataStore)

private:
    std::unique_ptr<VEXDBManager> manager_;
    VEXPasswordEncryptor password_;
};
