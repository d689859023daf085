#pragma once

#include <vex/runtime/vexidentity.h>
#include <vex/x509/vexasncertificatelist.h>
#include <vex/x509/vexasnx509certificate.h>

/// A place to look up certificates and revocation lists, for building and checking chains.
///
/// Every result is new and belongs to the caller, and a container owns its elements. Finding nothing gives an
/// empty container; failures are thrown as VEXException.
class VEXDataSource {
public:
    virtual ~VEXDataSource();

    /// An independent source that gives the same answers.
    virtual VEXDataSource* duplicate() const = 0;

    virtual VEXASNCertificateContainer* getCACertificates(const VEXASNx500Name& subject) = 0;
    virtual VEXASNCertificateContainer* getUserCertificates(const VEXASNx500Name& subject) = 0;
    /// The lists of revoked authorities.
    virtual VEXASNCRLContainer* getARLs(const VEXASNx500Name& issuer) = 0;
    virtual VEXASNCRLContainer* getCRLs(const VEXASNx500Name& issuer) = 0;
    /// The lists that the source finds at `uri`.
    virtual VEXASNCRLContainer* getViaURI(const VEXString& uri) = 0;

    VEX_ROOT_IDENTITY(VEXDataSource)
};
