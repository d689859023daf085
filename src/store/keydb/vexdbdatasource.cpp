#include <vex/store/keydb/vexdbdatasource.h>

#include <vex/asn1/vexasnstatus.h>
#include <vex/crypto/vexkryutility.h>
#include <vex/x509/vexasnutility.h>

#include "store/factorycopy.h"
#include "store/keydb/itemkinds.h"

using vex::keydb::Crls;
using vex::keydb::KeyTable;
using vex::keydb::visitRecords;

namespace {

bool isTrusted(const VEXASNKeyRecord& record) {
    long mask = 0;
    VEX_ASN_CHECK(record.flags.get_value(mask));
    return (mask & VEXASNKeyRecordFlags::trustedMask) != 0;
}

template <class Predicate>
VEXASNCertificateContainer* trustedCertificates(VEXDBManager& manager, const VEXASNx500Name& subject,
                                                Predicate wanted) {
    auto certificates = std::make_unique<VEXASNCertificateContainer>(VEX_OWNED);
    if (!manager.isKeyTableEnabled())
        return certificates.release();
    visitRecords<KeyTable>(manager, VEXDBManager::BY_NAME, subject, [&](const VEXASNKeyRecord& record) {
        if (isTrusted(record) && wanted(record.getCertificate()))
            certificates->push_back(vex::copyOf(record.getCertificate()).release());
    });
    return certificates.release();
}

}  // namespace

VEXDBDataSource::VEXDBDataSource(const VEXDBManager& manager) : manager_(manager.duplicate()) {}

VEXDBDataSource::VEXDBDataSource(const VEXDBDataSource& other) : VEXDBDataSource(*other.manager_) {}

VEXDBDataSource* VEXDBDataSource::duplicate() const {
    return new VEXDBDataSource(*this);
}

VEXASNCertificateContainer* VEXDBDataSource::getCACertificates(const VEXASNx500Name& subject) {
    return trustedCertificates(*manager_, subject, [](const VEXASNx509Certificate&) { return true; });
}

VEXASNCertificateContainer* VEXDBDataSource::getUserCertificates(const VEXASNx500Name& subject) {
    return getCACertificates(subject);
}

VEXASNCRLContainer* VEXDBDataSource::getARLs(const VEXASNx500Name& issuer) {
    return getCRLs(issuer);
}

VEXASNCRLContainer* VEXDBDataSource::getCRLs(const VEXASNx500Name& issuer) {
    auto crls = std::make_unique<VEXASNCRLContainer>(VEX_OWNED);
    if (!manager_->isCRLTableEnabled())
        return crls.release();
    visitRecords<Crls>(*manager_, VEXDBManager::BY_NAME, issuer, [&](const VEXASNCRLRecord& record) {
        crls->push_back(vex::copyOf(record.crl).release());
    });
    return crls.release();
}

VEXASNCRLContainer* VEXDBDataSource::getViaURI(const VEXString&) {
    return new VEXASNCRLContainer(VEX_OWNED);
}

VEXDBTrustPoints::VEXDBTrustPoints(const VEXDBManager& manager, const VEXKRYAlgorithmFactory* factory)
    : manager_(manager.duplicate()), factory_(vex::duplicateOrDefault(factory)) {}

VEXDBTrustPoints::VEXDBTrustPoints(const VEXDBTrustPoints& other)
    : VEXDBTrustPoints(*other.manager_, other.factory_.get()) {}

VEXDBTrustPoints::~VEXDBTrustPoints() = default;

VEXDBTrustPoints* VEXDBTrustPoints::duplicate() const {
    return new VEXDBTrustPoints(*this);
}

VEXASNCertificateContainer* VEXDBTrustPoints::getCACertificates(const VEXASNx500Name& subject) {
    return trustedCertificates(*manager_, subject, [&](const VEXASNx509Certificate& certificate) {
        return VEXKRYUtility::isSelfSigned(certificate, factory_.get());
    });
}

VEXASNCertificateContainer* VEXDBTrustPoints::getUserCertificates(const VEXASNx500Name&) {
    return new VEXASNCertificateContainer(VEX_OWNED);
}

VEXASNCRLContainer* VEXDBTrustPoints::getARLs(const VEXASNx500Name&) {
    return new VEXASNCRLContainer(VEX_OWNED);
}

VEXASNCRLContainer* VEXDBTrustPoints::getCRLs(const VEXASNx500Name&) {
    return new VEXASNCRLContainer(VEX_OWNED);
}

VEXASNCRLContainer* VEXDBTrustPoints::getViaURI(const VEXString&) {
    return new VEXASNCRLContainer(VEX_OWNED);
}
