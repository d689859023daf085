#pragma once

#include <vex/keys/vexasnkeyrecord.h>
#include <vex/store/keydb/vexdbconnectinfo.h>
#include <vex/store/keydb/vexdbexception.h>
#include <vex/store/vexreserved.h>

#include <type_traits>

/// A position in one table of a key database. It holds no lock between calls.
class VEXDBIterator {
public:
    virtual ~VEXDBIterator();
    VEX_ROOT_IDENTITY(VEXDBIterator)
};

/// A connection to a key database, as the back end "vex7dbfl" implements it. Applications wrap it in a
/// VEXDBDataStore, a VEXDBDataSource or VEXDBTrustPoints.
///
/// There are three tables, each in the order of insertion: key records (a certificate, with or without its
/// private key), key-pair records (a request with its private key) and CRL records. Every pointer returned is
/// new and belongs to the caller. Failures are thrown as VEXDBException:
///  - VEXDB_ERR_DB_BUSY when someone else has kept the database locked for some seconds;
///  - VEXDB_ERR_DB_CORRUPTION for a damaged file or record;
///  - VEXDB_ERR_DB_WRITE_FAILED for a change that cannot be written, or that is made on a read-only
///  connection;
///  - VEX_ERR_INVALID_ARGUMENT for an index that the table lacks, a value of the wrong type for its index,
///    or an iterator of another table.
///
/// Wherever a password is given, an empty one and VEXKRYUtility's default password are the same password, as
/// they are to private keys.
///
/// A manager is for one thread at a time. Its duplicates, and other processes, may work beside it.
///
/// The order of the virtual members is fixed, reserved ones included: back ends are built against it.
class VEXDBManager {
public:
    /// What identifies one record of a table, and the type of the value.
    enum UniqueIndex : int {
        BY_LABEL = 1,                   ///< VEXASNLabelString
        BY_SIGNATURE = 2,               ///< key and CRL records: VEXASNBitString
        BY_REQUEST_KEY = BY_SIGNATURE,  ///< key-pair records: VEXASNSubjectPublicKeyInfo
        BY_SIGNED_PART = 3,             ///< key records: VEXASNTBSCertificate; CRLs: VEXASNTBSCertList
        /// key records: VEXASNIssuerAndSerialNumber. The serial is matched by the octets it was written
        /// with, not by its value, since files index records by those octets; nearly every serial is in its
        /// shortest form, in which the two agree.
        BY_ISSUER_AND_SERIAL = 4,
    };
    /// What several records may have in common.
    enum MultiIndex : int {
        ALL = 0,            ///< the value is ignored
        BY_NAME = 1,        ///< the subject, or a CRL's issuer: a VEXASNx500Name that compares equal
        BY_PUBLIC_KEY = 2,  ///< key and key-pair records: VEXASNSubjectPublicKeyInfo
    };

    /// Opens or creates a database. A file in an earlier version of the format is brought to this version
    /// when it is opened READ_WRITE, in one transaction that leaves it as it was if it fails, and from then
    /// on a program of an earlier build that still holds it open fails to store or replace a record in it;
    /// one of the versions that indexed signed parts by the octets they were read from is indexed anew on the
    /// way. READ_ONLY, it is read as it is.
    /// Besides the loader's VEX_ERR_LOAD_LIBRARY_FAILED it throws:
    ///  - VEXDB_ERR_INVALID_IMPL_LIBRARY for a back end that gives no manager;
    ///  - VEXDB_ERR_DB_OPEN_FAILED for a file that is missing or cannot be opened;
    ///  - VEXDB_ERR_DB_CREATE_FAILED for one that exists already or cannot be created;
    ///  - VEXDB_ERR_INVALID_DB_HEADER for one that is no key database;
    ///  - VEXDB_ERR_INVALID_DB_MAJOR for a key database in a version of the format that this build does not
    ///    know;
    ///  - VEXDB_ERR_INVALID_DB_PASSWORD;
    ///  - VEXDB_ERR_DB_BUSY or VEXDB_ERR_DB_WRITE_FAILED when a file in the earlier format cannot be
    ///    brought to this one.
    static VEXDBManager* connectDB(const VEXDBConnectInfo::FILE& info);

    virtual ~VEXDBManager();

    /// Another connection to the same database, which takes no part in this one's transaction.
    virtual VEXDBManager* duplicate() const = 0;

    /// An iterator lists the records that the table held when it was made, unless they have gone since.
    virtual VEXDBIterator* getKeyRecordIterator() = 0;
    virtual VEXDBIterator* getKeyPairRecordIterator() = 0;
    virtual VEXDBIterator* getCRLRecordIterator() = 0;
    /// Null after the last record. A damaged record throws, and the next call goes on behind it.
    virtual VEXASNKeyRecord* getNextKeyRecord(VEXDBIterator& iterator) = 0;
    virtual VEXASNKeyPairRecord* getNextKeyPairRecord(VEXDBIterator& iterator) = 0;
    virtual VEXASNCRLRecord* getNextCRLRecord(VEXDBIterator& iterator) = 0;

    /// By a UniqueIndex. Null when nothing matches. When nothing else matches, a damaged record that may be
    /// the one sought throws VEXDB_ERR_DB_CORRUPTION.
    virtual VEXASNKeyRecord* getKeyRecord(int index, const VEXASNObject& value) = 0;
    virtual VEXASNKeyPairRecord* getKeyPairRecord(int index, const VEXASNObject& value) = 0;
    virtual VEXASNCRLRecord* getCRLRecord(int index, const VEXASNObject& value) = 0;
    /// By a MultiIndex. The container owns its records, which are of the table's type, and is empty when
    /// nothing matches. A damaged record is left out, so that it hides no other: an iterator reports it.
    virtual VEXASNObjectContainer* getKeyRecords(int index, const VEXASNObject& value) = 0;
    virtual VEXASNObjectContainer* getKeyPairRecords(int index, const VEXASNObject& value) = 0;
    virtual VEXASNObjectContainer* getCRLRecords(int index, const VEXASNObject& value) = 0;

    VEX_RESERVED(14)
    VEX_RESERVED(15)
    VEX_RESERVED(16)
    VEX_RESERVED(17)
    VEX_RESERVED(18)
    VEX_RESERVED(19)

    /// A value that a unique index holds already throws that index's VEXDB_ERR_DUP_UNIQUE_KEY_* code, and
    /// a damaged record that may hold it VEXDB_ERR_DB_CORRUPTION.
    virtual void insertKeyRecord(const VEXASNKeyRecord& record) = 0;
    virtual void insertKeyPairRecord(const VEXASNKeyPairRecord& record) = 0;
    virtual void insertCRLRecord(const VEXASNCRLRecord& record) = 0;

    /// Puts `record` in the place of the one with the same label; 0 when there is none. Fails as inserting
    /// does. Unless overridden, these delete and insert in one transaction, which moves the record to the
    /// end.
    virtual int updateKeyRecord(const VEXASNKeyRecord& record);
    virtual int updateKeyPairRecord(const VEXASNKeyPairRecord& record);

    VEX_RESERVED(25)

    /// By a UniqueIndex. 0 when nothing matches.
    virtual int deleteKeyRecord(int index, const VEXASNObject& value) = 0;
    virtual int deleteKeyPairRecord(int index, const VEXASNObject& value) = 0;
    virtual int deleteCRLRecord(int index, const VEXASNObject& value) = 0;

    VEX_RESERVED(29)
    VEX_RESERVED(30)
    VEX_RESERVED(31)

    virtual bool isKeyTableEnabled() = 0;

    VEX_RESERVED(33)

    virtual bool isCRLTableEnabled() = 0;

    /// The changes from here to the commit are made together or not at all, whatever becomes of the process,
    /// and other writers wait meanwhile. Transactions nest; only the outermost commit makes changes last.
    /// Outside a transaction each change is one of its own. `atomically` pairs these calls.
    virtual void beginTransaction() = 0;
    /// After a failure the transaction is still to be rolled back.
    virtual void commitTransaction() = 0;
    /// Undoes the innermost transaction, if there is one.
    virtual void rollbackTransaction() noexcept = 0;

    /// For the writer of a private key to call first, in the same transaction, and for a reader whose key did
    /// not decrypt, to tell a wrong password from a damaged key. Throws VEXDB_ERR_INVALID_DB_PASSWORD when
    /// `password` is not the one that opens the database now, whether it never was or the password has been
    /// changed since. A back end that cannot tell need not override it.
    virtual void refuseStalePassword(const VEXASNCBuffer& password);

    VEX_RESERVED(39)
    VEX_RESERVED(40)
    VEX_RESERVED(41)

    /// Changes the password that opens the database; a wrong `oldPassword` throws
    /// VEXDB_ERR_INVALID_DB_PASSWORD. The third argument has no meaning yet, and is 0.
    ///
    /// WARNING: the private keys stay encrypted under the old password. VEXDBDataStore::setPassword does
    /// both.
    virtual void changePassword(const VEXASNCBuffer& oldPassword, const VEXASNCBuffer& newPassword,
                                unsigned long reserved) = 0;
    /// The logical name of the connect info.
    virtual VEXString getLabel() = 0;

    VEX_RESERVED(44)
    VEX_RESERVED(45)

    VEX_ROOT_IDENTITY(VEXDBManager)

    /// Runs `change` in a transaction and returns its result. When anything throws, the change is undone.
    template <class Change>
    std::invoke_result_t<Change> atomically(Change change) {
        Transaction transaction(*this);
        if constexpr (std::is_void_v<std::invoke_result_t<Change>>) {
            change();
            transaction.commit();
        } else {
            auto result = change();
            transaction.commit();
            return result;
        }
    }

private:
    class Transaction {
    public:
        explicit Transaction(VEXDBManager& manager) : manager_(manager) { manager.beginTransaction(); }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        ~Transaction() {
            if (!committed_)
                manager_.rollbackTransaction();
        }

        void commit() {
            manager_.commitTransaction();
            committed_ = true;
        }

    private:
        VEXDBManager& manager_;
        bool committed_ = false;
    };
};
