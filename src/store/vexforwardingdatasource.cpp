#include <vex/store/vexforwardingdatasource.h>

#include <vex/asn1/vexasnstatus.h>
#include <vex/crypto/vexkryutility.h>
#include <vex/runtime/vextrace.h>
#include <vex/store/csp/vexcapidatasource.h>
#include <vex/store/token/vexpkcs11datasource.h>
#include <vex/x509/vexasnutility.h>

#include "store/factorycopy.h"
#include "store/slotorcsp.h"

#define TRACE_SOURCE(member)              \
    VEX_TRACE_SCOPE(VEX_COMPONENT_SOURCE, \
                    vex::slotOrCsp<Manager>("VEXPKCS11DataSource::" member, "VEXCAPIDataSource::" member))

#define TRACE_TRUST_POINTS_AS(slotMember, cspMember)                     \
    VEX_TRACE_SCOPE(                                                     \
        vex::slotOrCsp<Manager>(VEX_COMPONENT_SLOT, VEX_COMPONENT_CAPI), \
        vex::slotOrCsp<Manager>("VEXSlotTrustPoints::" slotMember, "VEXCspTrustPoints::" cspMember))
#define TRACE_TRUST_POINTS(member) TRACE_TRUST_POINTS_AS(member, member)

namespace {

using Index = VEXDataStore::CertMultiIndex;

Index allIf(bool nameIsEmpty) {
    return nameIsEmpty ? VEXDataStore::CERT_ALL : VEXDataStore::CERT_BY_SUBJECT;
}

// The text of the empty name is one separator.
Index sourceIndex(const VEXASNx500Name& subject) {
    VEXASNBuffer text;
    VEX_ASN_CHECK(subject.get_value_UTF8(text));
    return allIf(text.size() <= 1);
}

Index trustPointIndex(const VEXSlotManager&, const VEXASNx500Name& subject) {
    constexpr unsigned long emptySequenceLength = 2;
    VEXASNBuffer der;
    return allIf(subject.write(der) == 0 && der.size() == emptySequenceLength);
}

Index trustPointIndex(const VEXCspManager&, const VEXASNx500Name&) {
    return VEXDataStore::CERT_BY_SUBJECT;
}

template <class Manager, class Predicate>
void gather(VEXASNCertificateContainer& certificates, Manager& manager, Index index,
            const VEXASNx500Name& subject, Predicate wanted) {
    const std::unique_ptr<VEXCertItemContainer> items(manager.getItems(index, subject));
    if (!items)
        return;
    for (const VEXCertItem& item : *items) {
        auto certificate = vex::decoded<VEXASNx509Certificate>(item.getCertificateDER().get());
        if (wanted(*certificate))
            certificates.push_back(certificate.release());
    }
}

}  // namespace

template <class Manager>
VEXForwardingDataSource<Manager>::VEXForwardingDataSource(Manager* mgrPtr) : manager_(mgrPtr) {
    TRACE_SOURCE("ctor");
    if (!manager_)
        throw VEXException(VEX_HERE, VEX_ERR_INVALID_ARGUMENT, "mgrPtr is NULL");
}

template <class Manager>
VEXForwardingDataSource<Manager>::VEXForwardingDataSource(const VEXForwardingDataSource& other)
    : manager_(other.manager_->duplicate()) {}

template <class Manager>
VEXForwardingDataSource<Manager>::~VEXForwardingDataSource() {
    TRACE_SOURCE("dtor");
}

template <class Manager>
VEXASNCertificateContainer* VEXForwardingDataSource<Manager>::getCACertificates(
    const VEXASNx500Name& subject) {
    TRACE_SOURCE("getCACertificates");
    auto certificates = std::make_unique<VEXASNCertificateContainer>(VEX_OWNED);
    try {
        gather(*certificates, *manager_, sourceIndex(subject), subject,
               [](const VEXASNx509Certificate&) { return true; });
    } catch (...) {
        // A token that was pulled out must not stop a chain from being built from other sources.
    }
    return certificates.release();
}

template <class Manager>
VEXASNCertificateContainer* VEXForwardingDataSource<Manager>::getUserCertificates(
    const VEXASNx500Name& subject) {
    TRACE_SOURCE("getUserCertificates");
    return getCACertificates(subject);
}

template <class Manager>
VEXASNCRLContainer* VEXForwardingDataSource<Manager>::getARLs(const VEXASNx500Name& issuer) {
    TRACE_SOURCE("getARLs");
    return getCRLs(issuer);
}

template <class Manager>
VEXASNCRLContainer* VEXForwardingDataSource<Manager>::getCRLs(const VEXASNx500Name&) {
    TRACE_SOURCE("getCRLs");
    return new VEXASNCRLContainer(VEX_OWNED);
}

template <class Manager>
VEXASNCRLContainer* VEXForwardingDataSource<Manager>::getViaURI(const VEXString&) {
    return new VEXASNCRLContainer(VEX_OWNED);
}

template <class Manager>
VEXForwardingTrustPoints<Manager>::VEXForwardingTrustPoints(const Manager& original,
                                                            const VEXKRYAlgorithmFactory* factory)
    : manager_(original.duplicate()), factory_(vex::duplicateOrDefault(factory)) {
    TRACE_TRUST_POINTS_AS("VEXSlotTrustPoints()", "VEXCspTrustPoints()");
}

template <class Manager>
VEXForwardingTrustPoints<Manager>::VEXForwardingTrustPoints(const VEXForwardingTrustPoints& other)
    : manager_(other.manager_->duplicate()), factory_(other.factory_->duplicate()) {
    TRACE_TRUST_POINTS_AS("VEXSlotTrustPoints(VEXSlotTrustPoints&)", "VEXCspTrustPoints(VEXCspTrustPoints&)");
}

template <class Manager>
VEXForwardingTrustPoints<Manager>::~VEXForwardingTrustPoints() {
    TRACE_TRUST_POINTS_AS("~VEXSlotTrustPoints()", "~VEXCspTrustPoints()");
}

template <class Manager>
VEXASNCertificateContainer* VEXForwardingTrustPoints<Manager>::getCACertificates(
    const VEXASNx500Name& subject) {
    TRACE_TRUST_POINTS("getCACertificates()");
    auto roots = std::make_unique<VEXASNCertificateContainer>(VEX_OWNED);
    gather(*roots, *manager_, trustPointIndex(*manager_, subject), subject,
           [&](const VEXASNx509Certificate& certificate) {
               return VEXKRYUtility::isSelfSigned(certificate, factory_.get());
           });
    return roots.release();
}

template <class Manager>
VEXASNCertificateContainer* VEXForwardingTrustPoints<Manager>::getUserCertificates(const VEXASNx500Name&) {
    TRACE_TRUST_POINTS("getUserCertificates()");
    return new VEXASNCertificateContainer(VEX_OWNED);
}

template <class Manager>
VEXASNCRLContainer* VEXForwardingTrustPoints<Manager>::getARLs(const VEXASNx500Name&) {
    TRACE_TRUST_POINTS("getARLs()");
    return new VEXASNCRLContainer(VEX_OWNED);
}

template <class Manager>
VEXASNCRLContainer* VEXForwardingTrustPoints<Manager>::getCRLs(const VEXASNx500Name&) {
    TRACE_TRUST_POINTS("getCRLs()");
    return new VEXASNCRLContainer(VEX_OWNED);
}

template <class Manager>
VEXASNCRLContainer* VEXForwardingTrustPoints<Manager>::getViaURI(const VEXString&) {
    return new VEXASNCRLContainer(VEX_OWNED);
}

template class VEXForwardingDataSource<VEXSlotManager>;
template class VEXForwardingDataSource<VEXCspManager>;
template class VEXForwardingTrustPoints<VEXSlotManager>;
template class VEXForwardingTrustPoints<VEXCspManager>;
