// The back end "vex7dbfl": a key database in one SQLite file.

#include <vex/runtime/vexlibrarymanager.h>
#include <vex/store/keydb/vexdbmanager.h>
#include <vex/store/vexpasswordencryptor.h>

#include "file.h"
#include "password.h"
#include "table.h"

#include <memory>

namespace keydb {
namespace {

/// What a manager has in common with its duplicates.
struct Settings {
    std::string path;
    bool readOnly;
    VEXString label;
};

class Manager final : public VEXDBManager {
public:
    Manager(Settings settings, const VEXKRYAlgorithmFactory& factory, const VEXASNCBuffer& password)
        : settings_(std::move(settings)), factory_(factory.duplicate()) {
        accept(PasswordVerifier(database_), password);
        adoptFormat();
    }
    Manager(const Manager& other)
        : settings_(other.settings_), factory_(other.factory_->duplicate()), accepted_(other.accepted_) {
        adoptFormat();
    }

    VEXDBManager* duplicate() const override { return new Manager(*this); }

    VEXDBIterator* getKeyRecordIterator() override { return keys_.iterate(); }
    VEXDBIterator* getKeyPairRecordIterator() override { return keyPairs_.iterate(); }
    VEXDBIterator* getCRLRecordIterator() override { return crls_.iterate(); }

    VEXASNKeyRecord* getNextKeyRecord(VEXDBIterator& iterator) override { return keys_.next(iterator); }
    VEXASNKeyPairRecord* getNextKeyPairRecord(VEXDBIterator& iterator) override {
        return keyPairs_.next(iterator);
    }
    VEXASNCRLRecord* getNextCRLRecord(VEXDBIterator& iterator) override { return crls_.next(iterator); }

    VEXASNKeyRecord* getKeyRecord(int index, const VEXASNObject& value) override {
        return keys_.find(index, value);
    }
    VEXASNKeyPairRecord* getKeyPairRecord(int index, const VEXASNObject& value) override {
        return keyPairs_.find(index, value);
    }
    VEXASNCRLRecord* getCRLRecord(int index, const VEXASNObject& value) override {
        return crls_.find(index, value);
    }

    VEXASNKeyRecordContainer* getKeyRecords(int index, const VEXASNObject& value) override {
        return keys_.findAll(index, value);
    }
    VEXASNKeyPairRecordContainer* getKeyPairRecords(int index, const VEXASNObject& value) override {
        return keyPairs_.findAll(index, value);
    }
    VEXASNCRLRecordContainer* getCRLRecords(int index, const VEXASNObject& value) override {
        return crls_.findAll(index, value);
    }

    void insertKeyRecord(const VEXASNKeyRecord& record) override {
        atomically([&] { keys_.insert(record); });
    }
    void insertKeyPairRecord(const VEXASNKeyPairRecord& record) override {
        atomically([&] { keyPairs_.insert(record); });
    }
    void insertCRLRecord(const VEXASNCRLRecord& record) override {
        atomically([&] { crls_.insert(record); });
    }

    int updateKeyRecord(const VEXASNKeyRecord& record) override {
        return atomically([&] { return keys_.update(record); });
    }
    int updateKeyPairRecord(const VEXASNKeyPairRecord& record) override {
        return atomically([&] { return keyPairs_.update(record); });
    }

    int deleteKeyRecord(int index, const VEXASNObject& value) override {
        return atomically([&] { return keys_.erase(index, value); });
    }
    int deleteKeyPairRecord(int index, const VEXASNObject& value) override {
        return atomically([&] { return keyPairs_.erase(index, value); });
    }
    int deleteCRLRecord(int index, const VEXASNObject& value) override {
        return atomically([&] { return crls_.erase(index, value); });
    }

    bool isKeyTableEnabled() override { return true; }
    bool isCRLTableEnabled() override { return true; }

    void beginTransaction() override { database_.begin(); }
    void commitTransaction() override { database_.commit(); }
    void rollbackTransaction() noexcept override { database_.rollback(); }

    // Deriving the verifier is slow by design, so the password that last passed, in either spelling, is not
    // checked again until the database's password changes.
    void refuseStalePassword(const VEXASNCBuffer& password) override {
        PasswordVerifier current(database_);
        if (!accepted_->covers(current, password))
            accept(std::move(current), password);
    }

    void changePassword(const VEXASNCBuffer& oldPassword, const VEXASNCBuffer& newPassword,
                        unsigned long) override {
        atomically([&] {
            PasswordVerifier(database_).check(oldPassword, *factory_);
            PasswordVerifier(newPassword, *factory_).store(database_);
        });
    }

    VEXString getLabel() override { return settings_.label; }

private:
    /// A password, as keys take it, and the verifier that it satisfied.
    struct Accepted {
        Accepted(PasswordVerifier satisfied, const VEXASNCBuffer& given)
            : verifier(std::move(satisfied)), password(keyPasswordOf(given)) {}

        /// Whether `given`, in either spelling, has passed `current`.
        bool covers(const PasswordVerifier& current, const VEXASNCBuffer& given) const {
            return current == verifier &&
                   VEXASNCBuffer::isSameSecret(keyPasswordOf(given).get(), password.getPassword().get());
        }

        const PasswordVerifier verifier;
        const VEXPasswordEncryptor password;
    };

    // A file of the first two versions indexes some signed parts by other octets than their values, which a
    // search by its values misses, and one of the first four a name with a BMPString beyond U+FFFF by other
    // hints than an equal name of another string type, which a search by one hint misses. A writer indexes
    // every record anew, all in one transaction, so that a failure or a kill leaves the file as it was. A
    // reader may not write: it computes the signed parts' keys once and holds them, and seeks a name under
    // every hint it may have been stored under. Another writer may have done it meanwhile, and a reader that
    // finds these keys can trust them, since no writer goes back to an earlier version. A program of an
    // earlier build may still hold the file open, and would go on writing records that it indexes its own
    // way: the table that the upgrade makes anew refuses each such write, which stores nothing.
    void adoptFormat() {
        const std::int64_t version = versionOf(database_);
        if (version == formatVersion)
            return;
        if (settings_.readOnly) {
            if (version < firstVersionOfTheseKeys) {
                keys_.distrustSignedParts();
                crls_.distrustSignedParts();
            }
            keys_.distrustNames();
            keyPairs_.distrustNames();
            crls_.distrustNames();
            return;
        }
        atomically([&] { upgrade(); });
    }

    void upgrade() {
        if (versionOf(database_) == formatVersion)
            return;
        // Only a name with a BMPString beyond U+FFFF has another hint since the fifth version, and only
        // signed parts of the first two versions other keys.
        const bool every = versionOf(database_) < firstVersionOfTheseKeys;
        makeRecordTableAnew(database_);
        keys_.reindex(every);
        keyPairs_.reindex(every);
        crls_.reindex(every);
        markCurrent(database_);
    }

    // The pair is built whole before it replaces the last one, so that a failure on the way, of the random
    // generator or of memory, cannot leave a password paired with a verifier that it never satisfied.
    void accept(PasswordVerifier verifier, const VEXASNCBuffer& password) {
        verifier.check(password, *factory_);
        accepted_ = std::make_shared<const Accepted>(std::move(verifier), password);
    }

    Settings settings_;
    std::unique_ptr<const VEXKRYAlgorithmFactory> factory_;
    Database database_ = openFile(settings_.path, settings_.readOnly);
    /// The last to pass here. Duplicates share it, since it never changes.
    std::shared_ptr<const Accepted> accepted_;
    Table<VEXASNKeyRecordContainer> keys_{database_, *factory_, keySchema()};
    Table<VEXASNKeyPairRecordContainer> keyPairs_{database_, *factory_, keyPairSchema()};
    Table<VEXASNCRLRecordContainer> crls_{database_, *factory_, crlSchema()};
};

void* connect(void* connectInfo) {
    const auto& info = *static_cast<const VEXDBConnectInfo::FILE*>(connectInfo);
    const Settings settings = {pathOf(info), info.accessMode != VEXDBConnectInfo::READ_WRITE,
                               info.logicalDBName};
    if (info.connectType == VEXDBConnectInfo::CREATE)
        createFile(settings.path, info);
    VEXDBManager* manager =
        new Manager(settings, *info.algorithmFactory, info.logicalDBPassword.getPassword().get());
    return manager;
}

const VEXPluginRegistration registration("vex7dbfl", connect);

}  // namespace
}  // namespace keydb
