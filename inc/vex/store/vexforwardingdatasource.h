#pragma once

#include <vex/crypto/vexkryalgorithmfactory.h>
#include <vex/store/vexdatasource.h>

#include <memory>

/// What VEXPKCS11DataSource and VEXCAPIDataSource have in common: the certificates that a manager lists,
/// asked for afresh by each query. There are no CRLs.
template <class Manager>
class VEXForwardingDataSource : public VEXDataSource {
public:
    VEXForwardingDataSource& operator=(const VEXForwardingDataSource&) = delete;
    ~VEXForwardingDataSource() override;

    /// Every certificate of that subject, or all of them for the empty name. A failure is not reported: it
    /// ends the query with the certificates gathered so far.
    VEXASNCertificateContainer* getCACertificates(const VEXASNx500Name& subject) override;
    /// The same as `getCACertificates`.
    VEXASNCertificateContainer* getUserCertificates(const VEXASNx500Name& subject) override;
    /// The same as `getCRLs`.
    VEXASNCRLContainer* getARLs(const VEXASNx500Name& issuer) override;
    VEXASNCRLContainer* getCRLs(const VEXASNx500Name& issuer) override;
    VEXASNCRLContainer* getViaURI(const VEXString& uri) override;

protected:
    explicit VEXForwardingDataSource(Manager* mgrPtr);
    VEXForwardingDataSource(const VEXForwardingDataSource& other);

private:
    std::unique_ptr<Manager> manager_;
};

/// What VEXSlotTrustPoints and VEXCspTrustPoints have in common. Every query but `getCACertificates` gives an
/// empty container.
template <class Manager>
class VEXForwardingTrustPoints : public VEXDataSource {
public:
    VEXForwardingTrustPoints& operator=(const VEXForwardingTrustPoints&) = delete;
    ~VEXForwardingTrustPoints() override;

    /// The certificates of that subject whose signature verifies with their own key. Failures pass.
    ///
    /// WARNING: no trusted flag is looked at. Whoever can store a self-signed certificate adds a trust
    /// anchor.
    VEXASNCertificateContainer* getCACertificates(const VEXASNx500Name& subject) override;
    VEXASNCertificateContainer* getUserCertificates(const VEXASNx500Name& subject) override;
    VEXASNCRLContainer* getARLs(const VEXASNx500Name& issuer) override;
    VEXASNCRLContainer* getCRLs(const VEXASNx500Name& issuer) override;
    VEXASNCRLContainer* getViaURI(const VEXString& uri) override;

protected:
    VEXForwardingTrustPoints(const Manager& original, const VEXKRYAlgorithmFactory* factory);
    VEXForwardingTrustPoints(const VEXForwardingTrustPoints& other);

    Manager& manager() { return *manager_; }

private:
    std::unique_ptr<Manager> manager_;
    std::unique_ptr<const VEXKRYAlgorithmFactory> factory_;
};
