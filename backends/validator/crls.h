#pragma once

#include "pool.h"
#include "sources.h"
#include "verdict.h"

namespace validator {

/// What CRLs say about a certificate.
struct CrlFinding {
    Verdict verdict;
    /// The verified paths of those who signed the CRLs, unless they are on the certificate's own. The
    /// verdict holds only if none of these is revoked in turn (RFC 5280, 6.3.3 (f)).
    std::vector<Certificates> signerPaths;
};

/// The status of the first certificate of a verified path: by the CRLs that the sources have, and if those
/// leave it open, by the ones at its distribution points too. A point that names the issuer of its CRLs is
/// visited unless that issuer's lists have settled the status.
CrlFinding checkByCrls(const Certificates& path, Sources& sources, Pool& pool);

}  // namespace validator
