// Lookups in a key database, which must not grow with it.

#include <vex/zrt.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "crl.h"
#include "figures.h"

namespace {

using Store = VEXDataStore;

constexpr long requestCount = 20;

std::string labelFor(long number) {
    return "host " + std::to_string(number);
}

void setSubject(VEXASNx500Name& subject, long number) {
    VEX_ASN_CHECK(subject.set_value_C(("/C=US/O=Lab/CN=" + labelFor(number)).c_str(), '?'));
}

/// A database of so many certificates, in a folder that goes away with it.
class Database {
public:
    explicit Database(long certificates) {
        if (!mkdtemp(folder_.data()))
            throw std::runtime_error("no temporary folder");
        const std::unique_ptr<VEXDBManager> manager(
            VEXDBManager::connectDB({"bench", password_.get(), VEXDBConnectInfo::CREATE,
                                     VEXDBConnectInfo::READ_WRITE, nullptr, VEXString(path("keys.db"))}));
        manager->atomically([&] { addCertificates(*manager, certificates); });
        store_ = std::make_unique<VEXDBDataStore>(*manager, password_);
    }
    ~Database() { std::filesystem::remove_all(folder_); }

    Store& store() { return *store_; }
    std::string path(const char* name) const { return folder_ + '/' + name; }
    const VEXBuffer& password() const { return password_; }

    /// Adds a certificate of this subject, with a serial number that none of the others has.
    void addCertificate(const VEXASNx500Name& subject, long serial, const std::string& label) {
        signedPart(serial);
        vex::copyInto(model_.tbsCertificate.subject, subject);
        VEXASNUtility::setASNBitString(model_.signatureValue,
                                       VEXKRYUtility::generateRandomData(256, nullptr));
        store().insertItem(VEXCertItem(model_, VEXString(label)));
    }

    /// The signed part of the certificate `number`, which the next call changes.
    const VEXASNTBSCertificate& signedPart(long number) {
        VEXASNTBSCertificate& part = model_.tbsCertificate;
        VEX_ASN_CHECK(part.serialNumber.set_value(number));
        setSubject(part.subject, number);
        return part;
    }

private:
    // The signatures are random bytes, since no lookup verifies them.
    void addCertificates(VEXDBManager& manager, long count) {
        VEXASNTBSCertificate& part = model_.tbsCertificate;
        VEXKRYUtility::convertPublicKey(VEXKRYUtility::generateKeyPair_RSA(2048).getPublicKey(),
                                        part.subjectPublicKeyInfo);
        VEX_ASN_CHECK(part.signature.algorithm.set_value(VEXASNOID::VALUE_SHA256WithRSASignature));
        vex::copyInto(model_.signatureAlgorithm, part.signature);
        VEX_ASN_CHECK(part.validity.notBefore.set_now());
        VEX_ASN_CHECK(part.validity.notAfter.set_now());
        setSubject(part.issuer, 0);
        for (long number = 0; number < count; ++number) {
            signedPart(number);
            VEXASNUtility::setASNBitString(model_.signatureValue,
                                           VEXKRYUtility::generateRandomData(256, nullptr));
            VEXASNKeyRecord record;
            const VEXCertItem item(model_, VEXString(labelFor(number)));
            manager.insertKeyRecord(VEXDBUtility::buildASNRecord(item, record));
        }
    }

    VEXASNx509Certificate model_;
    const VEXBuffer password_ = VEXString("password");
    std::string folder_ = std::filesystem::temp_directory_path() / "vex-bench-XXXXXX";
    std::unique_ptr<Store> store_;
};

Database& databaseOf(long certificates) {
    static std::map<long, Database> databases;
    return databases.try_emplace(certificates, certificates).first->second;
}

Store& storeOf(long certificates) {
    return databaseOf(certificates).store();
}

/// A copy of a database in the first format of the file, which indexed a signed part by the octets that it
/// was read from, opened only to be read. Its index holds none by the DER of its values, so that every lookup
/// by signed part goes past it, as those of parts read from other encodings do.
class EarlierCopy {
public:
    explicit EarlierCopy(Database& database) {
        const std::string path = database.path("earlier.db");
        std::filesystem::copy_file(database.path("keys.db"), path);
        sqlite3* file = nullptr;
        const bool changed =
            sqlite3_open(path.c_str(), &file) == SQLITE_OK &&
            sqlite3_exec(file, "PRAGMA user_version = 1; UPDATE record SET signed_part = zeroblob(20)",
                         nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(file);
        if (!changed)
            throw std::runtime_error("the copy cannot be changed");
        manager_.reset(VEXDBManager::connectDB({"bench", database.password().get(), VEXDBConnectInfo::OPEN,
                                                VEXDBConnectInfo::READ_ONLY, nullptr, VEXString(path)}));
        store_ = std::make_unique<VEXDBDataStore>(*manager_, database.password());
    }

    Store& store() { return *store_; }

private:
    std::unique_ptr<VEXDBManager> manager_;
    std::unique_ptr<Store> store_;
};

Store& earlierStoreOf(long certificates) {
    static std::map<long, EarlierCopy> copies;
    return copies.try_emplace(certificates, databaseOf(certificates)).first->second.store();
}

/// Visits the whole database in a scattered order, so that the larger one gains nothing from a cache.
template <class Lookup>
void lookUp(benchmark::State& state, Lookup isFound) {
    constexpr long stride = 7919;
    Store& store = storeOf(state.range());
    long number = 0;
    for (auto _ : state) {
        number = (number + stride) % state.range();
        if (!isFound(store, number))
            state.SkipWithError("not found");
    }
}

void keydbByLabel(benchmark::State& state) {
    VEXASNUTF8String label;
    lookUp(state, [&](Store& store, long number) {
        label.set_value_UTF8(labelFor(number).c_str());
        return std::unique_ptr<VEXCertItem>(store.getItem(Store::CERT_BY_LABEL, label)) != nullptr;
    });
}

void keydbBySubject(benchmark::State& state) {
    VEXASNx500Name subject;
    lookUp(state, [&](Store& store, long number) {
        setSubject(subject, number);
        return std::unique_ptr<VEXCertItemContainer>(store.getItems(Store::CERT_BY_SUBJECT, subject))
                   ->size() == 1;
    });
}

/// A name of `count` RDNs, each a CN of one character above U+FFFF in a BMPString, as a surrogate pair. In a
/// file of an earlier version each value may have been stored under two hints, and so the name under 2^count.
std::unique_ptr<VEXASNx500Name> nameAboveUFFFF(long count) {
    VEXASNBuffer rdns;
    for (long at = 0; at < count; ++at) {
        const unsigned char rdn[] = {0x31, 0x0d, 0x30, 0x0b, 0x06,
                                     0x03, 0x55, 0x04, 0x03, 0x1e,
                                     0x04, 0xd8, 0x3d, 0xde, static_cast<unsigned char>(at)};
        rdns.append(rdn, sizeof rdn);
    }
    VEXASNBuffer name;
    const unsigned char header[] = {0x30, 0x82, static_cast<unsigned char>(rdns.size() >> 8),
                                    static_cast<unsigned char>(rdns.size())};
    name.append(header, sizeof header);
    name.append(rdns);
    return vex::decoded<VEXASNx500Name>(VEXBuffer(std::move(name)));
}

/// By such a name of so many values, beside as many certificates as keydbBySubject: a lookup that stays
/// indexed costs about as much among 10,000 as among 100.
void keydbByNameAboveUFFFF(benchmark::State& state) {
    const long values = state.range(1);
    Database& database = databaseOf(state.range(0));
    Store& store = database.store();
    const auto name = nameAboveUFFFF(values);
    const auto lookUpName = [&] {
        return std::unique_ptr<VEXCertItemContainer>(store.getItems(Store::CERT_BY_SUBJECT, *name))->size();
    };
    if (lookUpName() == 0)
        database.addCertificate(*name, state.range(0) + values, "above U+FFFF " + std::to_string(values));
    for (auto _ : state)
        bench::require(lookUpName() == 1);
}

// The first lookup reads every record once, as opening the file for writing would, and is not timed.
template <class Lookup>
void lookUpEarlier(benchmark::State& state, Lookup isExpected) {
    constexpr long stride = 7919;
    Store& store = earlierStoreOf(state.range());
    Database& database = databaseOf(state.range());
    isExpected(store, database, 0);
    long number = 0;
    for (auto _ : state) {
        number = (number + stride) % state.range();
        if (!isExpected(store, database, number))
            state.SkipWithError("not as expected");
    }
}

void keydbEarlierBySignedPart(benchmark::State& state) {
    lookUpEarlier(state, [](Store& store, Database& database, long number) {
        const auto found = std::unique_ptr<VEXCertItem>(
            store.getItem(Store::CERT_BY_SIGNED_PART, database.signedPart(number)));
        return found && found->getLabel() == VEXString(labelFor(number));
    });
}

void keydbEarlierMissBySignedPart(benchmark::State& state) {
    lookUpEarlier(state, [&](Store& store, Database& database, long number) {
        return !std::unique_ptr<VEXCertItem>(
            store.getItem(Store::CERT_BY_SIGNED_PART, database.signedPart(state.range() + number)));
    });
}

void addRequests(Store& store) {
    VEXASNx500Name subject;
    for (long number = 0; number < requestCount; ++number) {
        const VEXKRYKeyPair pair = VEXKRYUtility::generateKeyPair_RSA(1024);
        setSubject(subject, number);
        store.insertItem(VEXKeyCertReqItem(pair.getPublicKey(), pair.getPrivateKey(),
                                           VEXASNUtility::getDEREncoding(subject),
                                           VEXString(labelFor(number))));
    }
}

/// How often `action` decrypts a key or a password, by the library's own trace.
template <class Action>
double decryptionsIn(const std::string& traceFile, Action action) {
    VEXTrace& trace = *VEXTrace::s_defaultTracePtr;
    trace.turnOn(0, VEX_COMPONENT_CRYPTO, VEX_LEVEL_ENTRY, traceFile.c_str(), VEXTrace::defaultFileSize, 1);
    action();
    trace.turnOff();
    std::ifstream file(traceFile);
    const std::string records(std::istreambuf_iterator<char>(file), {});
    double count = 0;
    for (auto at = records.find("decryptData"); at != std::string::npos;
         at = records.find("decryptData", at + 1))
        ++count;
    return count;
}

void keydbCount(benchmark::State& state) {
    Database database(0);
    Store& store = database.store();
    addRequests(store);
    const VEXASNNull any;
    const auto count = [&] { benchmark::DoNotOptimize(store.getItemCount(Store::KEYCERTREQ_ALL, any)); };
    for (auto _ : state)
        count();
    state.counters["counting"] = decryptionsIn(database.path("counting"), count);
    state.counters["listing"] =
        decryptionsIn(database.path("listing"), [&] { delete store.getItems(Store::KEYCERTREQ_ALL, any); });
}

/// A database that holds a CRL of 100,000 entries, whose operations key it by the DER of its values.
class CrlDatabase {
public:
    CrlDatabase() { store().insertItem(VEXCrlItem(crl(), VEXString(label))); }

    Store& store() { return database_.store(); }
    const VEXASNCertificateList& crl() const { return *crl_; }
    const VEXASNCertificateList& other() const { return *other_; }

    static constexpr const char* label = "large";

private:
    Database database_{0};
    const std::unique_ptr<VEXASNCertificateList> crl_ =
        vex::decoded<VEXASNCertificateList>(bench::largeCrl());
    const std::unique_ptr<VEXASNCertificateList> other_ =
        vex::decoded<VEXASNCertificateList>(bench::otherLargeCrl());
};

CrlDatabase& crlDatabase() {
    static CrlDatabase database;
    return database;
}

void keydbLargeCrlByLabel(benchmark::State& state) {
    CrlDatabase& database = crlDatabase();
    VEXASNUTF8String label;
    label.set_value_UTF8(CrlDatabase::label);
    for (auto _ : state)
        bench::require(std::unique_ptr<VEXCrlItem>(database.store().getItem(Store::CRL_BY_LABEL, label)) !=
                       nullptr);
}

void keydbLargeCrlsByIssuer(benchmark::State& state) {
    CrlDatabase& database = crlDatabase();
    for (auto _ : state)
        bench::require(std::unique_ptr<VEXCrlItemContainer>(
                           database.store().getItems(Store::CRL_BY_ISSUER, database.crl().tbsCertList.issuer))
                           ->size() == 1);
}

void keydbLargeCrlBySignedPart(benchmark::State& state) {
    CrlDatabase& database = crlDatabase();
    for (auto _ : state)
        bench::require(std::unique_ptr<VEXCrlItem>(database.store().getItem(
                           Store::CRL_BY_SIGNED_PART, database.crl().tbsCertList)) != nullptr);
}

/// Inserts another such CRL, and deletes it again untimed.
void keydbInsertLargeCrl(benchmark::State& state) {
    CrlDatabase& database = crlDatabase();
    const VEXCrlItem item(database.other(), VEXString("other"));
    for (auto _ : state) {
        bench::require(database.store().insertItem(item) == 1);
        state.PauseTiming();
        bench::require(database.store().deleteItem(item) == 1);
        state.ResumeTiming();
    }
}

/// The CRL that is stored, under another label.
void keydbRefuseLargeCrl(benchmark::State& state) {
    CrlDatabase& database = crlDatabase();
    const VEXCrlItem item(database.crl(), VEXString("again"));
    for (auto _ : state) {
        try {
            database.store().insertItem(item);
            state.SkipWithError("stored twice");
        } catch (const VEXException&) {
        }
    }
}

BENCHMARK(keydbByLabel)->Arg(100)->Arg(10000);
BENCHMARK(keydbBySubject)->Arg(100)->Arg(10000);
BENCHMARK(keydbByNameAboveUFFFF)->Args({100, 7})->Args({10000, 7})->Args({100, 40})->Args({10000, 40});
BENCHMARK(keydbEarlierBySignedPart)->Arg(100)->Arg(10000);
BENCHMARK(keydbEarlierMissBySignedPart)->Arg(100)->Arg(10000);
BENCHMARK(keydbCount)->Iterations(100);
BENCHMARK(keydbLargeCrlByLabel);
BENCHMARK(keydbLargeCrlsByIssuer);
BENCHMARK(keydbLargeCrlBySignedPart);
BENCHMARK(keydbInsertLargeCrl);
BENCHMARK(keydbRefuseLargeCrl);

const bench::Figure byLabel("key database, by label: 10,000 / 100 certificates",
                            bench::ratio("keydbByLabel/10000", "keydbByLabel/100"), bench::AT_MOST, 2);
const bench::Figure bySubject("key database, by subject: 10,000 / 100 certificates",
                              bench::ratio("keydbBySubject/10000", "keydbBySubject/100"), bench::AT_MOST, 2);
const bench::Figure byNameAboveUFFFF[] = {
    {"key database, by a name of 7 values above U+FFFF: 10,000 / 100 certificates",
     bench::ratio("keydbByNameAboveUFFFF/10000/7", "keydbByNameAboveUFFFF/100/7"), bench::AT_MOST, 2},
    {"the same of 40 values: 10,000 / 100 certificates",
     bench::ratio("keydbByNameAboveUFFFF/10000/40", "keydbByNameAboveUFFFF/100/40"), bench::AT_MOST, 2},
};
const bench::Figure earlierBySignedPart(
    "key database of the first format, read-only, by signed part: 10,000 / 100",
    bench::ratio("keydbEarlierBySignedPart/10000", "keydbEarlierBySignedPart/100"), bench::AT_MOST, 2);
const bench::Figure earlierMiss(
    "key database of the first format, read-only, missing signed part: 10,000 / 100",
    bench::ratio("keydbEarlierMissBySignedPart/10000", "keydbEarlierMissBySignedPart/100"), bench::AT_MOST,
    2);
const bench::Figure counting("key database: decryptions in counting 20 requests",
                             bench::counter("keydbCount", "counting"), bench::AT_MOST, 0);
const bench::Figure listing("key database: decryptions in listing them",
                            bench::counter("keydbCount", "listing"), bench::AT_LEAST, requestCount);

// Each at most twice what the library took before it kept the octets as read, as a ratio to the same i2d on
// one machine: the octets of the CRL are what they cost, whatever the store does with them.
const bench::Figure largeCrlFigures[] = {
    {"key database beside a CRL of 100,000 entries, by label: ours / libcrypto's i2d of it",
     bench::ratio("keydbLargeCrlByLabel", "writeCrlLibcrypto"), bench::AT_MOST, 56},
    {"CRLs by issuer: ours / that i2d", bench::ratio("keydbLargeCrlsByIssuer", "writeCrlLibcrypto"),
     bench::AT_MOST, 52},
    {"CRL by signed part: ours / that i2d", bench::ratio("keydbLargeCrlBySignedPart", "writeCrlLibcrypto"),
     bench::AT_MOST, 80},
    {"insert another such CRL: ours / that i2d", bench::ratio("keydbInsertLargeCrl", "writeCrlLibcrypto"),
     bench::AT_MOST, 170},
    {"refuse that CRL again: ours / that i2d", bench::ratio("keydbRefuseLargeCrl", "writeCrlLibcrypto"),
     bench::AT_MOST, 104},
};

}  // namespace
