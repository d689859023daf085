#pragma once

#include <functional>

#include "pool.h"
#include "sources.h"
#include "verdict.h"

namespace validator {

/// The revocation status of the verified path of a CRL's signer, which begins with the signer (RFC 5280,
/// 6.3.3 (f)).
using SignerStatus = std::function<Verdict(const Certificates& signerPath)>;

/// The status of the first certificate of a verified path: by the CRLs that the sources have, and if those
/// leave it open, by the ones at its distribution points too. A list whose signer is not on the path does
/// not count once `statusOfPath` finds the signer revoked, and counts for the certificate only when it finds
/// the signer good. A point that names the issuer of its CRLs is visited unless the lists at hand revoke the
/// certificate, or those of that issuer in the point's scope settle its status: only these are in its scope
/// (RFC 5280, 6.3.3 (b)(1)), so the certificate issuer's own lists do not spare the visit.
Verdict checkByCrls(const Certificates& path, Sources& sources, Pool& pool, const SignerStatus& statusOfPath);

/// Whether the CRLs that the sources hold revoke the first certificate of a verified path that another
/// source has found good: a current list in its scope that names it stands, whatever newer or complete list
/// is clean, as it does in `checkByCrls`. No address is asked, for lists or their deltas.
bool isRevokedByCrlsAtHand(const Certificates& path, Sources& sources, Pool& pool,
                           const SignerStatus& statusOfPath);

/// Whether a CRL found as `checkByCrls` finds them names the first certificate of a verified path, and is the
/// latest of its signer's in its scope: whatever its currency, and whatever the status of its signer, whose
/// path must still verify.
bool isNamedByCrls(const Certificates& path, Sources& sources, Pool& pool);

}  // namespace validator
