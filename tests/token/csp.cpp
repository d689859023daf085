// The CSP front end over its double, and with it the code that it shares with the token front end.

#include <vex/zrt.h>

#include "support/errors.h"
#include "support/items.h"
#include "support/pki.h"
#include "support/trace.h"

using namespace test;
using Store = VEXDataStore;

namespace {

// The double is registered under "vex7msca", the name by which the CryptoAPI front end looks for
// its back end. This runs again for each manager that a test asks for.
void loadDouble() {
    VEXLibraryManager::loadLibrary("vex7msca", builtFile("tests/plugins/memory_capi/libvex7msca.so").c_str());
}

// The name picks how the double behaves: the tests use "memory", "hollow", "failing" and "absent".
// The CryptoAPI manager is a temporary that is destroyed on return, so the CSP manager has to work
// without the one it came from.
std::unique_ptr<VEXCspManager> cspNamed(const char* name) {
    loadDouble();
    return own(own(VEXCAPIManager::connectCAPI())->getCspManager(name));
}

// Makes an item of each kind for a given label. The certificate and the subject are the same
// throughout, so two items of one kind differ in their label alone, and a duplicate is a matter of
// the label.
struct Csp : testing::Test {
    VEXCertItem cert(const std::string& label) const { return {root, bytes(label)}; }
    VEXKeyCertItem pair(const std::string& label) const { return {VEXKRYKey(), root, bytes(label)}; }
    VEXKeyCertReqItem request(const std::string& label) const {
        return {VEXKRYKey(), VEXKRYKey(), *subject, *utf8(label)};
    }

    // The members depend on the order of their declaration: `root` is issued by `pki`, `subject`
    // is taken from `root`, and `store` is built on `manager`.
    Pki pki;
    const VEXBuffer root = pki.issueRoot("root");
    // The decoded certificate is a temporary, so its subject has to be copied before the statement
    // ends.
    const std::unique_ptr<VEXASNx500Name> subject =
        vex::copyOf(vex::decoded<VEXASNx509Certificate>(root)->tbsCertificate.subject);
    const std::unique_ptr<VEXCspManager> manager = cspNamed("memory");
    VEXCspDataStore store{*manager};
    // Passed as the value for lookups that compare nothing, such as CERT_ALL, and where the index
    // is expected to be refused whatever the value.
    const VEXASNNull any;
};

TEST_F(Csp, ForwardsEveryOperationOnEachKind) {
    // Member pointers let one sequence run over certificates, key certificates and requests. It
    // expects an empty store at its start and must leave one behind, or the next kind fails at its
    // first line.
    const auto exercise = [&](auto make, auto iterate, auto next, auto byLabel, auto all, auto bySubject) {
        EXPECT_TRUE(store.isEmpty());
        EXPECT_TRUE(store.insertItem((this->*make)("a")));
        EXPECT_TRUE(store.insertItem((this->*make)("b")));
        EXPECT_ERROR(store.insertItem((this->*make)("b")), VEXCAPIException, VEXCAPI_ERR_DUP_ENTRY_FAILED);
        EXPECT_FALSE(store.isEmpty());

        // A change that fails leaves the store as it was.
        EXPECT_ERROR(store.updateItem((this->*make)("a"), (this->*make)("b")), VEXCAPIException,
                     VEXCAPI_ERR_DUP_ENTRY_FAILED);
        EXPECT_EQ(store.getItemCount(all, any), 2u);
        // Replacing an item by one with its own label is no duplicate and succeeds. The next line
        // renames "a" to "c", so from there on "a" must be found neither by label nor for
        // deletion.
        EXPECT_TRUE(store.updateItem((this->*make)("a"), (this->*make)("a")));
        EXPECT_TRUE(store.updateItem((this->*make)("a"), (this->*make)("c")));
        EXPECT_EQ(labelsAlong(store, (store.*iterate)(), next), (Labels{"b", "c"}));
        EXPECT_EQ(labelOf(store.getItem(byLabel, *utf8("c"))), "c");
        EXPECT_EQ(labelOf(store.getItem(byLabel, *utf8("a"))), "(none)");
        EXPECT_EQ(labelsOf(store.getItems(bySubject, *subject)), (Labels{"b", "c"}));
        EXPECT_EQ(store.getItemCount(bySubject, *nameOf("/CN=other")), 0u);
        EXPECT_EQ(store.getItemCount(all, any), 2u);

        // Deleting what isn't there answers false and throws nothing.
        EXPECT_FALSE(store.deleteItem((this->*make)("a")));
        EXPECT_TRUE(store.deleteItem((this->*make)("b")) && store.deleteItem((this->*make)("c")));
    };
    exercise(&Csp::cert, &Store::getCertIterator, &Store::getNextCertItem, Store::CERT_BY_LABEL,
             Store::CERT_ALL, Store::CERT_BY_SUBJECT);
    exercise(&Csp::pair, &Store::getKeyCertIterator, &Store::getNextKeyCertItem, Store::KEYCERT_BY_LABEL,
             Store::KEYCERT_ALL, Store::KEYCERT_BY_SUBJECT);
    exercise(&Csp::request, &Store::getKeyCertReqIterator, &Store::getNextKeyCertReqItem,
             Store::KEYCERTREQ_BY_LABEL, Store::KEYCERTREQ_ALL, Store::KEYCERTREQ_BY_SUBJECT);

    // Updating a request with a certificate turns it into a key certificate item under the
    // certificate's label. The first try collides with the "issued" item already there, and the
    // request must still be pending afterwards; once that item is deleted, the same update
    // succeeds.
    store.insertItem(request("pending"));
    store.insertItem(pair("issued"));
    EXPECT_ERROR(store.updateItem(request("pending"), cert("issued")), VEXCAPIException,
                 VEXCAPI_ERR_DUP_ENTRY_FAILED);
    EXPECT_EQ(labelsOf(store.getItems(Store::KEYCERTREQ_ALL, any)), Labels{"pending"});
    store.deleteItem(pair("issued"));
    EXPECT_TRUE(store.updateItem(request("pending"), cert("issued")));
    EXPECT_EQ(labelsOf(store.getItems(Store::KEYCERT_ALL, any)), Labels{"issued"});
}

// Changes to CRLs are answered with false, and lookups with an empty result, not with an
// exception.
TEST_F(Csp, KeepsNoCrlsAndHasNoLogin) {
    const VEXCrlItem crl(*vex::decoded<VEXASNCertificateList>(pki.crl("root")), bytes("crl"));
    EXPECT_FALSE(store.insertItem(crl) || store.updateItem(crl, crl) || store.deleteItem(crl));
    EXPECT_EQ(labelsAlong(store, store.getCrlIterator(), &Store::getNextCrlItem), Labels{});
    EXPECT_EQ(labelOf(store.getItem(Store::CRL_BY_LABEL, *utf8("crl"))), "(none)");
    EXPECT_EQ(labelsOf(store.getItems(Store::CRL_ALL, any)), Labels{});
    EXPECT_EQ(store.getItemCount(Store::CRL_ALL, any), 0u);

    // The login calls must return quietly for whatever password they get, although the store says
    // that it needs no login.
    store.login(bytes("any"));
    store.setPassword(bytes("any"), bytes("other"));
    store.logout();
    EXPECT_FALSE(store.isLoginRequired() || store.isReadOnly());
    EXPECT_EQ(store.getLabel(), "");
}

// 99 names no member of the enumeration. The file in the exception shows that the forwarding layer
// refuses it.
TEST_F(Csp, RefusesAnIndexOutsideItsEnumerationWhereItIsForwarded) {
    const VEXException outOfRange = thrownBy([&] { store.getItem(Store::CertUniqueIndex(99), any); });
    EXPECT_EQ(outOfRange.getError(), VEX_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(outOfRange.getFile(), "src/store/vexforwardingdatastore.cpp");
}

TEST_F(Csp, RefusesAnIteratorOfAnotherKindOrStore) {
    // The manager passed in is a temporary that is gone after this line, so the store has to hold
    // on to one of its own for the iterator below.
    VEXCspDataStore hollow(*cspNamed("hollow"));
    // Two iterators of other kinds from the same store, one of the right kind from another store,
    // and a bare base object. They are created together with the list, and the loop takes
    // ownership of each as its turn comes.
    for (Store::Iterator* iterator : {store.getCrlIterator(), store.getKeyCertIterator(),
                                      hollow.getCertIterator(), new Store::Iterator}) {
        const VEXException failure = thrownBy([&] { store.getNextCertItem(*own(iterator)); });
        EXPECT_EQ(failure.getError(), VEX_ERR_INVALID_ARGUMENT);
        EXPECT_EQ(failure.getMessage(), "The iterator is not compatible with the function");
    }
    const auto certs = own(store.getCertIterator());
    EXPECT_ERROR(store.getNextCrlItem(*certs), VEXException, VEX_ERR_INVALID_ARGUMENT);
    // The iterator answers to the name of its own class but not to that of its base, so the base
    // name is no test for iterators of this store.
    EXPECT_TRUE(certs->isKindOf("VEXCspDataStoreIterator") && !certs->isKindOf("VEXDataStore::Iterator"));
}

TEST_F(Csp, PassesAnIndexOnOnlyFromWithinItsEnumeration) {
    // These indexes belong to their enumerations, so they are passed on, and the refusal comes
    // back as a return value in the message.
    EXPECT_EQ(thrownBy([&] { store.getItem(Store::KEYCERT_BY_ISSUER_AND_SERIAL, any); }).getMessage(),
              "getItem returned value rc=0x00000003");
    EXPECT_EQ(thrownBy([&] { store.getItems(Store::CERT_BY_PUBLIC_KEY, any); }).getMessage(),
              "getItems returned value rc=0x00000002");

    // These lie outside their enumerations, with -1 for the lower end, and give the general
    // argument error instead of a return value.
    EXPECT_ERROR(store.getItem(Store::CertUniqueIndex(4), any), VEXException, VEX_ERR_INVALID_ARGUMENT);
    EXPECT_ERROR(store.getItem(Store::KeyCertReqUniqueIndex(1), any), VEXException, VEX_ERR_INVALID_ARGUMENT);
    EXPECT_ERROR(store.getItems(Store::KeyCertMultiIndex(-1), any), VEXException, VEX_ERR_INVALID_ARGUMENT);
    EXPECT_ERROR(store.getItemCount(Store::KeyCertReqMultiIndex(2), any), VEXException,
                 VEX_ERR_INVALID_ARGUMENT);
}

TEST_F(Csp, SourceGivesEveryCertificateAndTrustPointsTheSelfSignedOnes) {
    // This certificate bears the root's subject but is issued by the root, so its subject and
    // issuer names are equal although its own key didn't sign it. Comparing names alone would make
    // it a trust point; the test expects just `root` there.
    const VEXBuffer namesake = pki.issue("namesake", "root", {"", -days, days, "/O=Test/CN=root"});
    const VEXBuffer leaf = pki.issue("leaf", "root");
    for (const char* name : {"namesake", "root", "leaf"})
        store.insertItem(VEXCertItem(pki.certificate(name), bytes(name)));
    // Copies work after their originals are gone.
    const auto source = own(VEXCAPIDataSource(manager->duplicate()).duplicate());
    const auto trustPoints = own(VEXCspTrustPoints(*manager).duplicate());

    EXPECT_EQ(encodingsOf(source->getCACertificates(*subject)), (Encodings{namesake, root}));
    // An empty name matches every certificate in the source, but none in the trust points, as the
    // lines below expect. Trust points also give no user certificates, even for the root's own
    // name.
    EXPECT_EQ(encodingsOf(source->getUserCertificates(*nameOf(""))), (Encodings{namesake, root, leaf}));
    EXPECT_EQ(encodingsOf(trustPoints->getCACertificates(*subject)), Encodings{root});
    EXPECT_EQ(encodingsOf(trustPoints->getCACertificates(*nameOf(""))), Encodings{});
    EXPECT_EQ(encodingsOf(trustPoints->getUserCertificates(*subject)), Encodings{});
    for (VEXDataSource* each : std::initializer_list<VEXDataSource*>{source.get(), trustPoints.get()}) {
        for (auto* lists : {each->getCRLs(*subject), each->getARLs(*subject), each->getViaURI("ldap:///")})
            EXPECT_EQ(encodingsOf(lists), Encodings{});
    }
}

TEST_F(Csp, SourceDropsTheFailuresThatTrustPointsReport) {
    store.insertItem(cert("before"));
    // These three octets don't decode as a certificate. The source must pass over them and still
    // give the root, whereas the trust points must let the decoding exception through.
    store.insertItem(VEXCertItem(unhex("010203"), bytes("damaged")));
    store.insertItem(cert("after"));
    EXPECT_EQ(encodingsOf(VEXCAPIDataSource(manager->duplicate()).getCACertificates(*subject)),
              Encodings{root});
    EXPECT_THROW(VEXCspTrustPoints(*manager).getCACertificates(*subject), VEXASNException);

    // The source takes its manager by pointer and keeps it, hence release() here and duplicate()
    // above. Trust points take a reference, and the caller's manager remains the caller's.
    EXPECT_EQ(encodingsOf(VEXCAPIDataSource(cspNamed("failing").release()).getCACertificates(*subject)),
              Encodings{});
    EXPECT_ERROR(VEXCspTrustPoints(*cspNamed("failing")).getCACertificates(*subject), VEXCAPIException,
                 VEXCAPI_ERR_QUERY_ENTRY_FAILED);
    // One that cannot list cannot say that it is empty.
    const std::unique_ptr<VEXCspManager> failing = cspNamed("failing");
    EXPECT_ERROR(VEXCspDataStore(*failing).isEmpty(), VEXCAPIException, VEXCAPI_ERR_QUERY_ENTRY_FAILED);

    // A hollow manager is no failure: both classes answer with an empty list, where the failing
    // one makes the trust points throw.
    EXPECT_EQ(encodingsOf(VEXCAPIDataSource(cspNamed("hollow").release()).getCACertificates(*subject)),
              Encodings{});
    EXPECT_EQ(encodingsOf(VEXCspTrustPoints(*cspNamed("hollow")).getCACertificates(*subject)), Encodings{});
    EXPECT_EQ(thrownBy([] { VEXCAPIDataSource source(nullptr); }).getMessage(), "mgrPtr is NULL");
}

// The trace texts are compared exactly as they stand, the single colon in front of getItemCount
// included, so a change of wording in an entry trace breaks this test.
TEST_F(Csp, TracesUnderItsOwnNames) {
    EXPECT_EQ(
        tracedBy(VEX_COMPONENT_GENERAL, VEX_LEVEL_ENTRY,
                 [&] { own(store.duplicate())->getItemCount(Store::CERT_ALL, any); }),
        (Labels{"VEXCspDataStore::duplicate()", "VEXCspDataStore::VEXCspDataStore()",
                "VEXCspDataStore:getItemCount(CertMultiIndex)", "VEXCspDataStore::~VEXCspDataStore()"}));
    // The source's getARLs is followed by an entry for getCRLs, which it calls to do the work. The
    // lists belong to the caller, hence the deletes.
    EXPECT_EQ(tracedBy(VEX_COMPONENT_SOURCE | VEX_COMPONENT_CAPI, VEX_LEVEL_ENTRY,
                       [&] {
                           delete VEXCAPIDataSource(manager->duplicate()).getARLs(*subject);
                           delete VEXCspTrustPoints(*manager).getCRLs(*subject);
                       }),
              (Labels{"VEXCAPIDataSource::ctor", "VEXCAPIDataSource::getARLs", "VEXCAPIDataSource::getCRLs",
                      "VEXCAPIDataSource::dtor", "VEXCspTrustPoints::VEXCspTrustPoints()",
                      "VEXCspTrustPoints::getCRLs()", "VEXCspTrustPoints::~VEXCspTrustPoints()"}));
}

TEST(CspProvider, IsAttachedOnlyWhenThereIsOne) {
    loadDouble();
    VEXKRYCompositeAlgorithmFactory composite;
    const auto attach = [&](const char* name) {
        return composite.attachImpl(VEXKRYAttachInfo::MSCAPI(name));
    };
    // A name without a manager and a hollow manager both count as an invalid library. A manager
    // that fails keeps its own exception, which passes through attachImpl unchanged.
    EXPECT_ERROR(attach("absent"), VEXKRYException, VEXKRY_ERR_INVALID_IMPL_LIBRARY);
    EXPECT_ERROR(attach("hollow"), VEXKRYException, VEXKRY_ERR_INVALID_IMPL_LIBRARY);
    EXPECT_ERROR(attach("failing"), VEXCAPIException, VEXCAPI_ERR_QUERY_ENTRY_FAILED);

    const VEXKRYAlgorithmFactory* provider = attach("memory");
    // Random data that is known beforehand shows that the double produced it, and the next line
    // that the composite remembers which provider did the work.
    EXPECT_EQ(text(VEXKRYUtility::generateRandomData(3, nullptr, &composite)), "ccc");
    EXPECT_EQ(composite.getLastImplHandler(composite.AFMID_RANDOMDATAGEN_DEFAULT), provider);
}

}  // namespace
