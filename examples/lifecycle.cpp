// The life of a certificate, from its key to its revocation. Leaves its files in the folder that it is given.

#include <vex/zrt.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

#include "authority.h"

namespace {

// The request and the certificate that replaces it both carry this label, and findByLabel looks
// the key up by it.
constexpr char serverLabel[] = "server";
constexpr auto tripleDes = VEXASNOID::TYPE_PKCS12pbeWithSHAAnd3KeyTripleDESCBC;

// Whatever the library returns by pointer is the caller's.
template <class Object>
std::unique_ptr<Object> owned(Object* object) {
    // A null result becomes an empty pointer, which findByLabel tests for.
    return std::unique_ptr<Object>(object);
}

// Throws the library's own exception type, so a failed check reaches the same handler in main as a
// library error.
void expect(bool condition, const char* failure) {
    if (!condition)
        throw VEXException(VEX_HERE, VEX_ERR_INVALID_DATA, failure);
}

VEXString subjectOf(const VEXASNx509Certificate& certificate) {
    return VEXASNUtility::getRFC2253String(certificate.tbsCertificate.subject, /*bigEndian=*/false,
                                           VEXASN_REP_UTF8);
}

// Meant for a path where no database exists yet, which unusable() checks beforehand. The store and
// the validation sources work on the returned manager, so it has to outlive them; run declares it
// before the store for that reason.
std::unique_ptr<VEXDBManager> createDatabase(const VEXString& path, const VEXBuffer& password) {
    const VEXDBConnectInfo::FILE info("example", password.get(), VEXDBConnectInfo::CREATE,
                                      VEXDBConnectInfo::READ_WRITE, nullptr, path);
    return owned(VEXDBManager::connectDB(info));
}

// The flag is set before the insert, so it is stored with the item. validate later draws its trust
// points from this same database.
void trust(VEXDataStore& store, const VEXASNx509Certificate& root) {
    VEXCertItem item(root, VEXString("root"));
    item.setTrusted(true);
    store.insertItem(item);
}

// The returned item holds the private key as well as the request, so storing it saves both.
VEXKeyCertReqItem newRequest(const char* subjectText) {
    VEXASNx500Name subject;
    VEXASNUtility::setRFC2253CName(subject, subjectText, /*bigEndian=*/false);
    const VEXKRYKeyPair keys = VEXKRYUtility::generateKeyPair_RSA(2048);
    VEXKeyCertReqItem request(keys.getPublicKey(), keys.getPrivateKey(),
                              VEXASNUtility::getDEREncoding(subject), VEXString(serverLabel));

    // Left alone, a request is signed with MD5.
    const auto& sha256 = VEXASNOID::VALUE_SHA256WithRSASignature;
    // `sha256` is a reference to the array, so std::size still sees its element count. The
    // algorithm must be chosen before the signing below.
    request.setAlgorithmIdentifier(sha256, std::size(sha256));
    // This signature, made with the request's own key, is what Authority::issue checks.
    request.signCertificationRequest();
    return request;
}

// Never returns null: a missing label ends in an exception, so callers may dereference the result
// at once.
std::unique_ptr<VEXKeyCertItem> findByLabel(VEXDataStore& store, const char* text) {
    VEXASNUTF8String label;
    VEX_ASN_CHECK(label.set_value_UTF8(text));
    auto item = owned(store.getItem(VEXDataStore::KEYCERT_BY_LABEL, label));
    expect(item != nullptr, "The store has no such key");
    return item;
}

// Writes the certificate and its private key into one password-protected file. Both entries get
// the same name and the same key id.
void exportPkcs12(const VEXKeyCertItem& item, const char* password, const VEXString& path) {
    VEXASNx509Certificate certificate;
    item.getCertificate(certificate);
    VEXASNPrivateKeyInfo key(VEXASN_SECURE);
    VEXKRYUtility::convertPrivateKey(item.getKey(), key);

    // Readers pair a key with its certificate by these two.
    VEXASNBMPString name;
    VEX_ASN_CHECK(name.set_value_C(item.getLabelAsString().c_str()));
    VEXASNOctetString keyId;
    // The id only has to be equal on both entries; a hash of the certificate is a handy value for
    // it.
    VEXASNUtility::setASNOctetString(keyId, VEXKRYUtility::digestData_SHA1(item.getCertificateDER().get()));

    VEXASNPFX pfx;
    pfx.addCert(certificate, name, keyId);
    pfx.addPrivateKey(key, name, keyId);
    VEXASNBuffer file;
    VEX_ASN_CHECK(pfx.encode(password, file, tripleDes));  // the default is RC4
    VEXASNUtility::writeDEREncodingToFile(path, file);
}

// Accepts just the shape that exportPkcs12 writes. The item it returns is not put into a store.
VEXKeyCertItem importPkcs12(const char* password, const VEXString& path) {
    VEXBuffer file;
    expect(VEXUtility::readBinaryFile(path, file) == 0, "The file cannot be read");
    VEXASNPFX pfx;
    VEX_ASN_CHECK(pfx.decode(password, file.get(), tripleDes));

    // Other tools encrypt each key once more. Those come from getEncryptedPrivateKeys.
    VEXASNP12CertificateBlobContainer certificates(VEX_OWNED);
    VEXASNP12PrivateKeyInfoBlobContainer keys(VEX_OWNED);
    pfx.getCerts(certificates);
    pfx.getPrivateKeys(keys);
    // Guards the [0] accesses below. A file whose key is encrypted once more leaves `keys` empty
    // and is refused here, as is one that also carries a CA certificate.
    expect(certificates.size() == 1 && keys.size() == 1,
           "The file does not hold one key and its certificate");
    return {VEXKRYUtility::convertPrivateKey(keys[0]->privateKeyInfo),
            VEXASNUtility::getDEREncoding(certificates[0]->certificate), VEXString("imported")};
}

// 0, or a VEXVAL_ERR_* code.
int validate(const VEXASNx509Certificate& certificate, const VEXDBManager& database) {
    // The source lists hold pointers to these two locals, so both must stay alive until the
    // validation has finished.
    VEXDBTrustPoints anchors(database);
    VEXDBDataSource content(database);
    VEXVALMethod::Sources trustPoints, sources;
    trustPoints.push_back(&anchors);
    sources.push_back(&content);

    // Without a source of CRLs, revocation would go unchecked.
    VEXVALMethod::X509 method(&trustPoints, /*certificateSources=*/&sources, /*crlSources=*/&sources);
    // The temporary validator lives to the end of the full expression, so it is destroyed only
    // after the verdict has been obtained.
    return owned(VEXValidator::create(method))->validateCertificate(certificate, nullptr);
}

// Each step relies on what earlier ones left in the database: the trusted root and a CRL come
// before any validation, and the request before its certificate. A failing step throws and ends
// the run, leaving the files made so far.
void run(const VEXString& folder, const char* password) {
    const VEXBuffer secret = VEXKRYUtility::getPasswordAsBuffer(password);
    const auto database = createDatabase(folder + "/keys.db", secret);
    VEXDBDataStore store(*database, secret);
    std::cout << "Created the key database keys.db\n";

    Authority authority("CN=Example Root,O=Example");
    trust(store, authority.certificate());
    // CRL number 1, with no entries. It gives the first validation a list to consult, and the item
    // is kept because the update after the revocation names it as the one to replace.
    const VEXCrlItem emptyCrl(*authority.crl(), VEXString("root crl"));
    store.insertItem(emptyCrl);
    std::cout << "Made the CA " << subjectOf(authority.certificate()) << " and stored its root and its CRL\n";

    const VEXKeyCertReqItem pending = newRequest("CN=server.example.org,O=Example");
    store.insertItem(pending);
    std::cout << "Made an RSA 2048 key pair and stored it with its request\n";

    VEXASNCertificationRequest request;
    const auto certificate = authority.issue(pending.getCertificationRequest(request));
    // Replaces the pending request with the certificate under the same label, so the key is now
    // found together with its certificate.
    store.updateItem(pending, VEXCertItem(*certificate, VEXString(serverLabel)));
    std::cout << "Issued a certificate to " << subjectOf(*certificate) << " and stored it with its key\n";

    // Read back from the store instead of reusing the objects at hand, so the export also shows
    // that the update worked.
    const auto stored = findByLabel(store, serverLabel);
    exportPkcs12(*stored, password, folder + "/server.p12");
    std::cout << "Exported both to server.p12 under triple DES\n";

    const VEXKeyCertItem imported = importPkcs12(password, folder + "/server.p12");
    // Compares the encoded certificate and the key blob, not the labels, which differ: "server"
    // against "imported".
    expect(imported.getCertificateDER() == stored->getCertificateDER() &&
               imported.getKey().getKeyBlob() == stored->getKey().getKeyBlob(),
           "What was imported differs");
    std::cout << "Imported the same key and certificate from it\n";

    // Has to succeed before the revocation; otherwise the later failure would prove nothing about
    // it.
    expect(validate(*certificate, *database) == 0, "The certificate is not valid");
    std::cout << "Validated the certificate\n";

    authority.revoke(*certificate);
    // revoke changes only the Authority's own list. Validation reads the database, so CRL number
    // 2, with its one entry, must take the place of number 1 there.
    store.updateItem(emptyCrl, VEXCrlItem(*authority.crl(), emptyCrl.getLabel()));
    const int verdict = validate(*certificate, *database);
    // Asks for this exact code, so a failure for another reason, such as a missing issuer, doesn't
    // pass as a detected revocation.
    expect(verdict == VEXVAL_ERR_REVOKED_CERT, "The revocation went unnoticed");
    std::cout << "Revoked it, and validation now fails with " << VEXUtility::getErrorString(verdict) << '\n';
}

// What keeps the example from making its files in the folder, or nothing. It makes its key database anew,
// and never opens one that it did not make.
std::string unusable(const std::string& folder) {
    // An empty result means that the folder can be used; otherwise the text is the message for the
    // user.
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0)
        return folder + ": " + std::strerror(errno);
    if (!S_ISDIR(status.st_mode))
        return folder + ": not a folder";
    const std::string database = folder + "/keys.db";
    // lstat looks at the entry itself, so even a symbolic link that points nowhere counts as
    // existing. The stat above follows links, so a link to a folder is accepted.
    if (lstat(database.c_str(), &status) == 0)
        return database + " exists: give a folder without one";
    return {};
}

}  // namespace

// Exits with 2 when the arguments or the folder are unsuitable, with 1 when a step fails with a
// VEXException, and with 0 on success.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: lifecycle <folder>  (reads a password from standard input)\n";
        return 2;
    }
    if (const std::string problem = unusable(argv[1]); !problem.empty()) {
        std::cerr << "lifecycle: " << problem << '\n';
        return 2;
    }
    char password[128] = "";
    // Declared outside the try block, so the guard is still alive in the handler and ends only
    // when main returns, on success and failure alike.
    const vex::WipeGuard wipe(password);
    try {
        // The buffer takes up to 127 characters and a terminator; a longer line makes getline
        // fail. An empty line reads successfully, so the first character is tested too.
        expect(std::cin.getline(password, sizeof password) && *password,
               "No password, or one that is too long");
        run(argv[1], password);
    } catch (const VEXException& failure) {
        failure.dump(std::cerr);
        return 1;
    }
}
