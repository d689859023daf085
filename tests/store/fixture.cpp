/*
 * Backs the store tests with faults injected into SQLite's system calls, with names and
 * certificates built to order, and with key database access both through the manager and past it.
 * Saboteur replaces entries in the default VFS's system call table; writes and unlinks share one
 * countdown in file-level state, so a test can strike at each successive change to a file. The
 * item builders draw on the fixture's PKI, which issues a certificate under "root" the first time
 * its name is asked for. The database helpers read records back in a fixed order or change the
 * file over a second SQLite connection.
 */
#include "fixture.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>

namespace test {
namespace {

// Calls still to be let through; negative once the blow has fallen.
int spared;
Saboteur::Blow blow;

// Strikes once: with 2 spared, two calls pass, the third finds 0 and is struck, and the counter
// then runs on below zero.
bool strikes() {
    if (spared-- != 0)
        return false;
    if (blow == Saboteur::KILL)
        std::raise(SIGKILL);
    // SQLite reads errno after a failed call; a leftover ENOENT from unlink would pass for a file
    // already gone.
    errno = EIO;
    return true;
}

ssize_t sabotagedWrite(int file, const void* data, size_t size, off64_t at) {
    return strikes() ? -1 : pwrite64(file, data, size, at);
}

int sabotagedUnlink(const char* name) {
    return strikes() ? -1 : unlink(name);
}

// Reports success so that SQLite goes on to flush the descriptor, and fsync on /dev/null fails.
int openUnflushable(const char*, int* file) {
    *file = open("/dev/null", O_RDONLY);
    return SQLITE_OK;
}

}  // namespace

void Saboteur::arm(int sparedCalls, Blow chosen) {
    spared = sparedCalls;
    blow = chosen;
    sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    system->xSetSystemCall(system, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(sabotagedWrite));
    system->xSetSystemCall(system, "unlink", reinterpret_cast<sqlite3_syscall_ptr>(sabotagedUnlink));
}

void Saboteur::spoilFolders() {
    sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    system->xSetSystemCall(system, "openDirectory", reinterpret_cast<sqlite3_syscall_ptr>(openUnflushable));
}

std::unique_ptr<VEXASNx500Name> commonName(const std::string& tag, const std::string& text) {
    return vex::decoded<VEXASNx500Name>(unhex(nameWithCN(element(tag, hex(bytes(text))))));
}

std::unique_ptr<VEXASNx500Name> nameAboveUFFFF(int count, const std::vector<std::string>& tags) {
    std::string rdns;
    for (int at = 0; at < count; ++at) {
        const std::string& tag = tags[static_cast<std::size_t>(at) % tags.size()];
        // The last octet picks the character: for at = 1, UTF-8 gives f09f9881 and a BMPString
        // d83dde01, both U+1F601. A UTF-8 continuation octet ends at bf, so that type holds only
        // while at is below 64.
        const unsigned char low = static_cast<unsigned char>(tag == "0c" ? 0x80 + at : at);
        const std::string value = tag == "1e" ? "d83dde" : tag == "0c" ? "f09f98" : "0001f6";
        rdns += element("31", element("30", "0603550403" + element(tag, value + hex(VEXBuffer(&low, 1)))));
    }
    return vex::decoded<VEXASNx500Name>(unhex(element("30", rdns)));
}

std::unique_ptr<VEXASNx509Certificate> parsed(const VEXBuffer& certificate) {
    return vex::decoded<VEXASNx509Certificate>(certificate);
}

VEXBuffer variantOf(const VEXBuffer& model, long serial, const VEXASNx500Name& subject) {
    const auto certificate = parsed(model);
    VEX_ASN_CHECK(certificate->tbsCertificate.serialNumber.set_value(serial));
    vex::copyInto(certificate->tbsCertificate.subject, subject);
    // The serial's digits serve as signature, so variants with different serials also differ in
    // signature.
    VEXASNUtility::setASNBitString(certificate->signatureValue, bytes(std::to_string(serial)));
    return VEXASNUtility::getDEREncoding(*certificate);
}

VEXBuffer ItemTest::certificate(const std::string& name) {
    return std::filesystem::exists(pki.path(name + ".der")) ? pki.certificate(name) : pki.issue(name, "root");
}

VEXKRYKey ItemTest::key(const std::string& name) {
    // Called for its side effect: the private key read next exists once the certificate has been
    // issued.
    certificate(name);
    return VEXKRYUtility::convertPrivateKey(*vex::decoded<VEXASNPrivateKeyInfo>(pki.privateKey(name)));
}

VEXKeyCertReqItem ItemTest::requestItem(const std::string& name) {
    const VEXKRYKey privateKey = key(name);
    const auto request = vex::decoded<VEXASNCertificationRequest>(pki.request(name));
    return {privateKey, request->certificationRequestInfo, bytes(name)};
}

VEXCrlItem ItemTest::crlItem(const std::string& label, const CrlProfile& profile) {
    return {*vex::decoded<VEXASNCertificateList>(pki.crl("root", profile)), bytes(label)};
}

std::unique_ptr<VEXDBManager> KeyDbTest::connect(const std::string& file, const VEXBuffer& secret,
                                                 Info::ConnectType type, Info::AccessMode mode) {
    return own(
        VEXDBManager::connectDB(Info::FILE("my keys", secret.get(), type, mode, nullptr, VEXString(file))));
}

std::vector<VEXBuffer> KeyDbTest::records() {
    std::vector<VEXBuffer> all = encodingsOf(manager->getKeyRecords(VEXDBManager::ALL, any));
    for (const auto& table : {encodingsOf(manager->getKeyPairRecords(VEXDBManager::ALL, any)),
                              encodingsOf(manager->getCRLRecords(VEXDBManager::ALL, any))})
        all.insert(all.end(), table.begin(), table.end());
    return all;
}

std::vector<VEXBuffer> KeyDbTest::keysIn(VEXDataStore& source) {
    const auto certificates = own(source.getItems(Store::KEYCERT_ALL, VEXASNNull()));
    const auto requests = own(source.getItems(Store::KEYCERTREQ_ALL, VEXASNNull()));
    std::vector<VEXBuffer> keys;
    for (const auto& item : *certificates)
        keys.push_back(item.getKey().getKeyBlob());
    for (const auto& item : *requests)
        keys.push_back(item.getPrivateKeyItem().getKey().getKeyBlob());
    return keys;
}

// The statement runs on its own connection while the manager still has the file open; failing SQL
// fails the test but does not stop it.
void KeyDbTest::tamper(const std::string& sql) {
    sqlite3* database = nullptr;
    sqlite3_open(path.c_str(), &database);
    EXPECT_EQ(sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(database);
}

}  // namespace test
