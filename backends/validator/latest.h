#pragma once

#include "objects.h"

namespace validator {

/// Lists and the certificates that may have signed them.
struct SignedCrls {
    Crls crls;
    Certificates signers;
};

/// By thisUpdate, and within one second by CRL number.
bool isNewer(const X509_CRL* crl, const X509_CRL* other);

bool isDelta(const X509_CRL* crl);
/// Issued, and its nextUpdate, if it has one, not passed.
bool isCurrent(const X509_CRL* crl);

/// Whether an entry of the list names the certificate, and says other than removeFromCRL. In a list that is
/// not indirect, every entry is of its issuer's certificates.
bool revokes(X509_CRL* crl, X509* certificate);

/// Whether the latest word of one of `signers` is that the certificate is revoked: a list of theirs, complete
/// or delta, names it, and they have signed no newer one of the same scope.
bool isListedInLatest(X509* certificate, const SignedCrls& lists);

/// Whether lists whose signatures have been verified may not find a certificate good: of those of one scope
/// (issuer, kind and issuingDistributionPoint), the newest, by cRLNumber or by thisUpdate where
/// a number is missing, has expired while an older one is current; a list not yet
/// valid takes no part in the ranking. The source has gone
/// back to an older list, and what the newer one says is not known. A current list that names the
/// certificate still revokes it (`isListedInLatest`).
bool isNewestStale(const Crls& verified);

}  // namespace validator
