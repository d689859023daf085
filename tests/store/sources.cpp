/*
 * Checks the certificate and CRL sources, in memory and over a key database, by the encodings that
 * their lookups return. MemorySource issues its certificates and CRLs anew for each test, make()
 * decodes them into fresh containers for the source under test, and encodingsOf() deletes each
 * returned list once it is read. The tests contrast a source that falls back to comparing names
 * with one that takes exact names, and trusted items with self-signed ones. Outside the thread
 * test, a duplicate is queried after its original is gone.
 */
#include "fixture.h"

#include "support/trace.h"

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

template <class Container>
Container* containerOf(const std::vector<VEXBuffer>& encodings) {
    auto* container = new Container(VEX_OWNED);
    for (const VEXBuffer& encoding : encodings)
        container->push_back(vex::decoded<typename Container::iterator::value_type>(encoding).release());
    return container;
}

class MemorySource : public ItemTest {
protected:
    template <class Source>
    Source make() {
        // CRLs go in as root, other and are expected back as other, root, so a source that merely
        // echoed the insertion order would fail.
        return {containerOf<VEXASNCertificateContainer>({longer, second, first}),
                containerOf<VEXASNCRLContainer>({rootCrl, otherCrl})};
    }

    // `respelt` differs from `name` only in case and a leading space, so the two encode
    // differently but are expected to compare equal.
    const std::unique_ptr<VEXASNx500Name> name = commonName("13", "Box"), respelt = commonName("13", " BOX"),
                                          unknown = commonName("13", "nobody"),
                                          other = commonName("0c", "other");
    // Members are initialised in the order written: `second` and `longer` are built from `first`,
    // which itself needs `name`.
    const VEXBuffer first = variantOf(certificate("root"), 1, *name), second = variantOf(first, 2, *name),
                    longer = variantOf(first, 3, *commonName("13", "A longer name"));
    // Needed for what it leaves in the folder: the key and certificate that pki.crl("other")
    // reads. The explicit subject replaces the default /O=Test/CN=other, so that it can match
    // `other`.
    const VEXBuffer otherCa = pki.issue("other", "other", {caExtensions, 0, days, "/CN=other"});
    const VEXBuffer rootCrl = pki.crl("root"), otherCrl = pki.crl("other");
};

using MemorySourceThreads = MemorySource;
using KeyDbSource = KeyDbTest;

}  // namespace

TEST_F(MemorySource, FallsBackFromEncodingToComparison) {
    const auto source = own(make<VEXMemoryDataSource>().duplicate());
    EXPECT_THAT(encodingsOf(source->getCACertificates(*name)), ElementsAre(second, first));
    EXPECT_THAT(encodingsOf(source->getUserCertificates(*respelt)), ElementsAre(second, first));
    EXPECT_THAT(encodingsOf(source->getCACertificates(*unknown)), IsEmpty());
    // A default-constructed name selects all three certificates, as none of them bears an empty
    // name.
    EXPECT_THAT(encodingsOf(source->getCACertificates(VEXASNx500Name())), ElementsAre(second, first, longer));

    EXPECT_THAT(encodingsOf(source->getCRLs(*other)), ElementsAre(otherCrl));
    EXPECT_THAT(encodingsOf(source->getARLs(*commonName("13", "other"))), ElementsAre(otherCrl));
    // An unknown issuer yields both CRLs, whereas an unknown subject yielded no certificate.
    EXPECT_THAT(encodingsOf(source->getCRLs(*unknown)), ElementsAre(otherCrl, rootCrl));
    EXPECT_THAT(encodingsOf(source->getViaURI("http://anywhere/")), ElementsAre(otherCrl, rootCrl));
    // Null containers must still give a list, as encodingsOf dereferences what it gets.
    EXPECT_THAT(encodingsOf(VEXMemoryDataSource(nullptr, nullptr).getCRLs(*other)), IsEmpty());
}

TEST_F(MemorySource, EmptyNameFindsOnlyItsBearerIfThereIsOne) {
    // 3000 is a SEQUENCE without elements, an empty name. Now that a certificate bears it, the
    // exact match wins and `first` stays out.
    const VEXBuffer nameless = variantOf(first, 4, *vex::decoded<VEXASNx500Name>(unhex("3000")));
    VEXMemoryDataSource source(containerOf<VEXASNCertificateContainer>({first, nameless}), nullptr);
    EXPECT_THAT(encodingsOf(source.getCACertificates(VEXASNx500Name())), ElementsAre(nameless));
}

TEST_F(MemorySource, MappedOneAnswersExactNamesOnly) {
    const auto source = own(make<VEXDNMappedMemoryDataSource>().duplicate());
    EXPECT_THAT(encodingsOf(source->getUserCertificates(*name)), ElementsAre(second, first));
    EXPECT_THAT(encodingsOf(source->getUserCertificates(*respelt)), IsEmpty());
    EXPECT_THAT(encodingsOf(source->getARLs(*other)), ElementsAre(otherCrl));
    EXPECT_THAT(encodingsOf(source->getARLs(*unknown)), IsEmpty());
    EXPECT_THAT(encodingsOf(source->getViaURI("http://anywhere/")), IsEmpty());
    EXPECT_THAT(encodingsOf(source->getCertificates()), ElementsAre(second, first, longer));
    EXPECT_THAT(encodingsOf(source->getCRLs()), ElementsAre(otherCrl, rootCrl));
}

TEST_F(MemorySource, TracesTheQueryAndEachCandidate) {
    VEXMemoryDataSource source(containerOf<VEXASNCertificateContainer>({first}), nullptr);
    EXPECT_THAT(
        tracedBy(VEX_COMPONENT_VALIDATION, VEX_LEVEL_DATA, [&] { own(source.getCACertificates(*unknown)); }),
        ElementsAre("\nVEXMemoryDataSource - Looking for :\nCN=nobody\n",
                    "\nVEXMemoryDataSource - Trying:\nCN=Box\n"));
}

TEST_F(MemorySourceThreads, ServesManyAtOnce) {
    auto source = make<VEXMemoryDataSource>();
    onThreads(4, [&](int) {
        for (int round = 0; round < 20; ++round) {
            // `respelt` takes the comparison path, so the threads share more than the exact
            // lookup.
            EXPECT_EQ(own(source.getCACertificates(*respelt))->size(), 2U);
            EXPECT_EQ(own(own(source.duplicate())->getCRLs(*other))->size(), 1U);
        }
    });
}

TEST_F(KeyDbSource, ServesWhatIsTrustedAndAnchorsWhatSignedItself) {
    const auto root = parsed(certificate("root"));
    const VEXASNx500Name& name = root->tbsCertificate.subject;
    VEXKeyCertItem anchor = keyCertItem("root");
    // Trusted like the anchor and under the same name, so the data source returns it, but the
    // trust points must leave it out.
    VEXCertItem forged(variantOf(certificate("root"), 1, name), bytes("forged"));
    anchor.setTrusted(true);
    forged.setTrusted(true);
    store.insertItem(anchor);
    store.insertItem(forged);
    store.insertItem(VEXCertItem(variantOf(certificate("root"), 2, name), bytes("untrusted")));
    store.insertItem(VEXCertItem(pki.issueRoot("stranger"), bytes("stranger")));
    const VEXCrlItem crl = crlItem("crl");
    store.insertItem(crl);

    const auto source = own(VEXDBDataSource(*connect(path, password)).duplicate());
    EXPECT_THAT(encodingsOf(source->getUserCertificates(name)),
                ElementsAre(certificate("root"), forged.getCertificateDER()));
    EXPECT_THAT(encodingsOf(source->getARLs(name)), ElementsAre(crl.getCrlDER()));
    EXPECT_THAT(encodingsOf(source->getCRLs(*commonName("13", "nobody"))), IsEmpty());

    const auto anchors = own(VEXDBTrustPoints(*connect(path, password)).duplicate());
    const auto stranger = parsed(certificate("stranger"));
    EXPECT_THAT(encodingsOf(anchors->getCACertificates(name)), ElementsAre(certificate("root")));
    // The stranger signed itself but was never marked as trusted, so it is no anchor.
    EXPECT_THAT(encodingsOf(anchors->getCACertificates(stranger->tbsCertificate.subject)), IsEmpty());
    EXPECT_THAT(encodingsOf(anchors->getUserCertificates(name)), IsEmpty());
    EXPECT_THAT(encodingsOf(anchors->getCRLs(name)), IsEmpty());
}
