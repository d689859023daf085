#pragma once

#include <vex/store/keydb/vexdbmanager.h>
#include <vex/store/vexdatasource.h>

#include <memory>

/// The trusted certificates and the CRLs of a key database. Each query asks the database afresh. A record
/// that is damaged, or whose certificate or CRL cannot be copied, is left out, so that it hides no other.
class VEXDBDataSource : public VEXDataSource {
public:
    /// Works on a duplicate of `manager`.
    explicit VEXDBDataSource(const VEXDBManager& manager);
    VEXDBDataSource(const VEXDBDataSource& other);
    VEXDBDataSource& operator=(const VEXDBDataSource&) = delete;

    VEXDBDataSource* duplicate() const override;

    /// The trusted certificates of that subject, with or without a private key.
    VEXASNCertificateContainer* getCACertificates(const VEXASNx500Name& subject) override;
    /// The same as `getCACertificates`.
    VEXASNCertificateContainer* getUserCertificates(const VEXASNx500Name& subject) override;
    /// The same as `getCRLs`.
    VEXASNCRLContainer* getARLs(const VEXASNx500Name& issuer) override;
    VEXASNCRLContainer* getCRLs(const VEXASNx500Name& issuer) override;
    /// Always empty.
    VEXASNCRLContainer* getViaURI(const VEXString& uri) override;

    VEX_IDENTITY(VEXDBDataSource, VEXDataSource)

    VEXDBManager& getDBManager() { return *manager_; }

private:
    std::unique_ptr<VEXDBManager> manager_;
};

/// The trust anchors of a key database. Every query but `getCACertificates` gives an empty container.
class VEXDBTrustPoints : public VEXDataSource {
public:
    /// Works on duplicates of `manager` and of `factory`, or of the default factory for null.
    explicit VEXDBTrustPoints(const VEXDBManager& manager, const VEXKRYAlgorithmFactory* factory = nullptr);
    VEXDBTrustPoints(const VEXDBTrustPoints& other);
    VEXDBTrustPoints& operator=(const VEXDBTrustPoints&) = delete;
    ~VEXDBTrustPoints() override;

    VEXDBTrustPoints* duplicate() const override;

    /// The trusted certificates of that subject whose signature verifies with their own key.
    VEXASNCertificateContainer* getCACertificates(const VEXASNx500Name& subject) override;
    VEXASNCertificateContainer* getUserCertificates(const VEXASNx500Name& subject) override;
    VEXASNCRLContainer* getARLs(const VEXASNx500Name& issuer) override;
    VEXASNCRLContainer* getCRLs(const VEXASNx500Name& issuer) override;
    VEXASNCRLContainer* getViaURI(const VEXString& uri) override;

    VEX_IDENTITY(VEXDBTrustPoints, VEXDataSource)

    VEXDBManager& getDBManager() { return *manager_; }

private:
    std::unique_ptr<VEXDBManager> manager_;
    std::unique_ptr<const VEXKRYAlgorithmFactory> factory_;
};
