#pragma once

#include <vex/store/vexdatasource.h>

#include <memory>

/// A source over certificates and CRLs that the caller has in memory.
///
/// Its content never changes, and copies share it, so any number of threads may ask one source at once.
class VEXMemoryDataSource : public VEXDataSource {
public:
    /// Takes over both containers, even when it throws VEXASNException for an element that cannot be encoded.
    /// Either may be null.
    VEXMemoryDataSource(VEXASNCertificateContainer* certificates, VEXASNCRLContainer* crls);
    VEXMemoryDataSource(const VEXMemoryDataSource&) = default;
    VEXMemoryDataSource& operator=(const VEXMemoryDataSource&) = default;
    ~VEXMemoryDataSource() override;

    VEXMemoryDataSource* duplicate() const override;

    /// The certificates whose subject is encoded just like `subject`. Failing that, those whose subject
    /// compares equal to it, or all of them for the empty name.
    VEXASNCertificateContainer* getCACertificates(const VEXASNx500Name& subject) override;
    /// The same as `getCACertificates`.
    VEXASNCertificateContainer* getUserCertificates(const VEXASNx500Name& subject) override;
    /// The same as `getCRLs`.
    VEXASNCRLContainer* getARLs(const VEXASNx500Name& issuer) override;
    /// The CRLs whose issuer is encoded just like `issuer`. Failing that, those whose issuer compares equal.
    ///
    /// WARNING: failing that too, EVERY CRL. Check the issuer of each before you rely on it.
    VEXASNCRLContainer* getCRLs(const VEXASNx500Name& issuer) override;
    /// Ignores `uri`, and gives `getCRLs` of the empty name.
    VEXASNCRLContainer* getViaURI(const VEXString& uri) override;

    VEX_IDENTITY(VEXMemoryDataSource, VEXDataSource)

private:
    friend class VEXDNMappedMemoryDataSource;
    struct Content;

    std::shared_ptr<const Content> content_;
};

/// A memory source that answers only a name which is encoded just like the one it holds.
class VEXDNMappedMemoryDataSource : public VEXMemoryDataSource {
public:
    using VEXMemoryDataSource::VEXMemoryDataSource;

    VEXDNMappedMemoryDataSource* duplicate() const override;
    VEXASNCertificateContainer* getCACertificates(const VEXASNx500Name& subject) override;
    VEXASNCRLContainer* getCRLs(const VEXASNx500Name& issuer) override;

    VEX_IDENTITY(VEXDNMappedMemoryDataSource, VEXMemoryDataSource)

    /// Everything that the source holds, ordered by encoded name. The containers are the caller's.
    virtual VEXASNCertificateContainer* getCertificates();
    virtual VEXASNCRLContainer* getCRLs();
};
