#pragma once

// For each kind of item: the table that holds it, which of that table's records are of the kind, and how such
// a record becomes an item.

#include <vex/runtime/vextrace.h>
#include <vex/store/keydb/vexdbmanager.h>
#include <vex/store/keydb/vexdbutility.h>
#include <vex/store/vexstoreiterator.h>

#include <memory>

namespace vex::keydb {

/// Runs `open`, which reads a private key under `password`. A wrong password and a damaged key look alike to
/// the cipher, so when it throws, the database's verifier tells them apart: a password that it refuses throws
/// VEXDB_ERR_INVALID_DB_PASSWORD, and otherwise the failure passes as it was.
template <class Open>
auto withKeyUnder(VEXDBManager& manager, const VEXBuffer& password, Open open) {
    try {
        return open();
    } catch (const VEXException&) {
        manager.refuseStalePassword(password.get());
        throw;
    }
}

struct Crls {
    using Item = VEXCrlItem;
    using Container = VEXCrlItemContainer;
    using Record = VEXASNCRLRecord;
    static constexpr VEXItemKind kind = VEX_ITEM_CRL;
    static constexpr auto iterate = &VEXDBManager::getCRLRecordIterator;
    static constexpr auto next = &VEXDBManager::getNextCRLRecord;
    static constexpr auto find = &VEXDBManager::getCRLRecord;
    static constexpr auto findAll = &VEXDBManager::getCRLRecords;

    static bool includes(const Record&) { return true; }
    static Item itemOf(VEXDBManager&, const Record& record, const VEXPasswordEncryptor&) {
        return VEXDBUtility::buildCrlItem(record);
    }
};

struct KeyTable {
    using Record = VEXASNKeyRecord;
    static constexpr auto iterate = &VEXDBManager::getKeyRecordIterator;
    static constexpr auto next = &VEXDBManager::getNextKeyRecord;
    static constexpr auto find = &VEXDBManager::getKeyRecord;
    static constexpr auto findAll = &VEXDBManager::getKeyRecords;
    static constexpr auto update = &VEXDBManager::updateKeyRecord;
};

struct Certs : KeyTable {
    using Item = VEXCertItem;
    using Container = VEXCertItemContainer;
    static constexpr VEXItemKind kind = VEX_ITEM_CERT;

    static bool includes(const Record& record) {
        return record.entry.selected() == VEXASNKeyRecordEntry::CERTIFICATE;
    }
    static Item itemOf(VEXDBManager&, const Record& record, const VEXPasswordEncryptor&) {
        return VEXDBUtility::buildCertItem(record);
    }
};

struct KeyCerts : KeyTable {
    using Item = VEXKeyCertItem;
    using Container = VEXKeyCertItemContainer;
    static constexpr VEXItemKind kind = VEX_ITEM_KEYCERT;

    static bool includes(const Record& record) {
        return record.entry.selected() == VEXASNKeyRecordEntry::CERTIFICATE_WITH_PRIVATE_KEY;
    }
    static Item itemOf(VEXDBManager& manager, const Record& record, const VEXPasswordEncryptor& password) {
        const VEXBuffer secret = password.getPassword();
        return withKeyUnder(manager, secret, [&] { return VEXDBUtility::buildKeyCertItem(record, secret); });
    }
};

struct Requests {
    using Item = VEXKeyCertReqItem;
    using Container = VEXKeyCertReqItemContainer;
    using Record = VEXASNKeyPairRecord;
    static constexpr VEXItemKind kind = VEX_ITEM_KEYCERTREQ;
    static constexpr auto iterate = &VEXDBManager::getKeyPairRecordIterator;
    static constexpr auto next = &VEXDBManager::getNextKeyPairRecord;
    static constexpr auto find = &VEXDBManager::getKeyPairRecord;
    static constexpr auto findAll = &VEXDBManager::getKeyPairRecords;
    static constexpr auto update = &VEXDBManager::updateKeyPairRecord;

    static bool includes(const Record&) { return true; }
    static Item itemOf(VEXDBManager& manager, const Record& record, const VEXPasswordEncryptor& password) {
        const VEXBuffer secret = password.getPassword();
        return withKeyUnder(manager, secret,
                            [&] { return VEXDBUtility::buildKeyCertReqItem(record, secret); });
    }
};

/// Shows `visit` each record that a multi index finds in the table. A record that `visit` fails on for a
/// cause of its own, such as a key that does not decrypt or a certificate that cannot be written, is passed
/// over, so that it hides no other. A failure of the database, a wrong password included, passes.
template <class Table, class Visitor>
void visitRecords(VEXDBManager& manager, int index, const VEXASNObject& value, Visitor visit) {
    const std::unique_ptr<VEXASNObjectContainer> records((manager.*Table::findAll)(index, value));
    for (unsigned int i = 0; records && i < records->size(); ++i) {
        try {
            visit(static_cast<typename Table::Record&>(*(*records)[i]));
        } catch (const VEXDBException&) {
            throw;
        } catch (const VEXException& failure) {
            VEX_TRACE_EXCEPTION(VEX_COMPONENT_GENERAL, failure);
        }
    }
}

}  // namespace vex::keydb
