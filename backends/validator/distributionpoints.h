#pragma once

#include <vex/runtime/vexstring.h>

#include "objects.h"

namespace validator {

using Scope = ossl::Owned<ISSUING_DIST_POINT, ISSUING_DIST_POINT_free>;

/// The issuingDistributionPoint of a CRL, with a relative point name made whole under the CRL's issuer (RFC
/// 5280, 5.2.5); null when it has none, or it does not decode.
Scope scopeOf(const X509_CRL* crl);

/// Whether the CRL may list the certificates of other issuers (RFC 5280, 5.2.5).
bool isIndirect(const X509_CRL* crl);

/// The places that a cRLDistributionPoints or freshestCRL extension names (RFC 5280, 4.2.1.13). An
/// extension that is missing or does not decode names none.
class DistributionPoints {
public:
    /// A relative point name is made whole under the point's CRL issuer, or where it names none, under
    /// `issuer`: that of the certificate, or of the CRL, that holds the extension.
    DistributionPoints(const STACK_OF(X509_EXTENSION) * extensions, int nid, const X509_NAME* issuer);

    const std::vector<VEXString>& uris() const { return uris_; }
    /// Those of the points that name the issuer of their CRLs.
    const std::vector<VEXString>& namedIssuerUris() const { return namedIssuerUris_; }
    /// The directory entries that hold lists, and the issuers of indirect ones. They die with this object.
    const std::vector<const X509_NAME*>& entries() const { return entries_; }
    const std::vector<const X509_NAME*>& issuers() const { return issuers_; }
    /// Whether `crl` is in the scope of one of the points that name its issuer as the issuer of their CRLs
    /// (RFC 5280, 6.3.3 (b)(2)): marked indirect, for the kind of certificate that `certificate` is, and
    /// naming no point or one of that point's names, or where the point has none, one of its CRL issuer's.
    bool isInNamedScope(const X509_CRL* crl, X509* certificate) const;
    /// Whether a list of the certificate's own issuer is in the scope of the points that name no other CRL
    /// issuer (RFC 5280, 6.3.3 (b)(2)): for the kind of certificate that `certificate` is, and naming no
    /// point, or one of those points' names; where there are none, the issuer's name. Where the certificate
    /// names no point at all, each of the issuer's lists for its kind is: whatever part of them a list
    /// covers, what it lists is the issuer's word.
    bool isInIssuersScope(const X509_CRL* crl, X509* certificate) const;

private:
    void resolve(DIST_POINT& point, const X509_NAME* issuer);
    void add(const GENERAL_NAMES* names, std::vector<const X509_NAME*>& directoryNames);

    ossl::Owned<CRL_DIST_POINTS, CRL_DIST_POINTS_free> points_;
    std::vector<VEXString> uris_;
    std::vector<VEXString> namedIssuerUris_;
    std::vector<const X509_NAME*> entries_;
    std::vector<const X509_NAME*> issuers_;
};

}  // namespace validator
