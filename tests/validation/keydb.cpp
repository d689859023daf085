/*
 * Writes authorities and CRLs into a database file and validates against it from several threads
 * at once. Certificates come first: leafBelow() notes each intermediate in `authorities`, and
 * newDatabase() stores what is noted by then. Trust points, certificates and cached CRLs are then
 * read from that one database by duplicates of a single manager.
 */
#include "fixture.h"

using namespace test;

namespace {

class KeyDatabaseThreads : public NativeValidator {
protected:
    // A leaf below a new intermediate, which goes into the database.
    VEXBuffer leafBelow(const std::string& name, const std::string& issuer,
                        const std::string& extensions = caExtensions) {
        // The issuer must have been issued before, and a call after newDatabase() would leave the
        // new intermediate out of the database.
        authorities.push_back(pki.issue(name, issuer, {extensions}));
        return pki.issue("leaf", name, {"subjectAltName=DNS:leaf.example"});
    }

    std::unique_ptr<VEXDBManager> newDatabase(const Ders& crls) {
        const VEXBuffer password = bytes("password");
        std::unique_ptr<VEXDBManager> database(
            VEXDBManager::connectDB({"test", password.get(), VEXDBConnectInfo::CREATE,
                                     VEXDBConnectInfo::READ_WRITE, nullptr, pki.path("keys.db").c_str()}));
        VEXDBDataStore store(*database, password);
        for (std::size_t i = 0; i < authorities.size(); ++i) {
            VEXCertItem item(authorities[i], bytes("authority " + std::to_string(i)));
            // Intermediates are marked trusted like the root, yet the test expects their own
            // faults, such as a revocation, to be reported.
            item.setTrusted(true);
            store.insertItem(item);
        }
        for (std::size_t i = 0; i < crls.size(); ++i)
            store.insertItem(
                VEXCrlItem(*vex::decoded<VEXASNCertificateList>(crls[i]), bytes(std::to_string(i))));
        return database;
    }

    // Begins with the fixture's pair, so leaves directly below "ca" find their path too.
    Ders authorities{root, ca};
};

TEST_F(KeyDatabaseThreads, ServesDuplicatesOfAValidatorListThroughTheCache) {
    const VEXBuffer good = pki.issue("good", "ca");
    // The rows are evaluated from top to bottom, so "last" exists when "beyond" is issued below
    // it. Its pathlen of 0 allows a leaf but no further CA. The stranger is not noted in
    // `authorities` and stays unknown to the database.
    const struct {
        VEXBuffer certificate;
        int code;
    } cases[] = {
        {good, 0},
        {forged(good), VEXVAL_ERR_SIGNATURE_MISMATCH},
        {pki.issue("expired", "ca", {"", -2 * days, -days}), VEXVAL_ERR_CERT_EXPIRED},
        {pki.issue("early", "ca", {"", days, 2 * days}), VEXVAL_ERR_CERT_NOT_YET_VALID},
        {pki.issue("revoked", "ca"), VEXVAL_ERR_REVOKED_CERT},
        {pki.issue("inDelta", "ca"), VEXVAL_ERR_REVOKED_CERT},
        {leafBelow("revokedCa", "root"), VEXVAL_ERR_REVOKED_CERT},
        {leafBelow("noCa", "root", "basicConstraints=CA:false"), VEXVAL_ERR_BASIC_CONTRAINTS_NOT_CA},
        {leafBelow("last", "root", "basicConstraints=CA:true,pathlen:0"), VEXVAL_ERR_CRL_EXPIRED},
        {leafBelow("beyond", "last"), VEXVAL_ERR_BASIC_CONSTRAINTS_PATHLENGTH_EXCEEEDED},
        {leafBelow("narrow", "root", caExtensions + "nameConstraints=excluded;DNS:leaf.example"),
         VEXVAL_ERR_NAME_EXCLUDED},
        {leafBelow("forgedCrl", "root"), VEXVAL_ERR_SIGNATURE_MISMATCH},
        {leafBelow("noCrl", "root"), VEXVAL_ERR_REVOCATIONSTATUS_UNDETERMINED},
        {pki.issueRoot("stranger"), VEXVAL_ERR_ROOT_NOT_TRUSTED},
    };
    // "inDelta" is revoked in the delta CRL alone, so its row fails if that list is ignored. The
    // CRL of "last" ran out a day ago, that of "forgedCrl" has a broken signature, and "noCrl"
    // gets none, which gives these three their different codes.
    const auto database =
        newDatabase({pki.crl("root", {{"revokedCa"}}), pki.crl("ca", {{"revoked"}}),
                     pki.crl("ca", {{"inDelta"}, "deltaCRL=critical,ASN1:INTEGER:2"}),
                     pki.crl("last", {{}, "", -2 * days, -days}), forged(pki.crl("forgedCrl"))});
    VEXDBTrustPoints trustPoints(*database);
    VEXDBDataSource content(*database);
    VEXCRLCacheManager cache(content, 0, 0);
    use(&trustPoints, &content, {&cache});
    // Borrowed, because the fixture still owns the validator and deletes it itself.
    VEXVALManager::Validators list(VEX_BORROWED);
    list.push_back(validator.get());
    const VEXVALManager manager(&list, VEX_BORROWED);

    onThreads(4, [&](int) {
        // Duplicates are made inside the threads, so copying runs concurrently as well. Database
        // and cache are shared by them all.
        const std::unique_ptr<VEXVALManager> own(manager.duplicate());
        for (const auto& row : cases)
            EXPECT_EQ(
                own->validateCertificate(*vex::decoded<VEXASNx509Certificate>(row.certificate), nullptr),
                row.code);
    });
}

}  // namespace
