#pragma once

#include "objects.h"

namespace validator {

/// By thisUpdate, and within one second by CRL number.
bool isNewer(const X509_CRL* crl, const X509_CRL* other);

/// Whether an entry of the list names the certificate, and says other than removeFromCRL. In a list that is
/// not indirect, every entry is of its issuer's certificates.
bool revokes(X509_CRL* crl, X509* certificate);

/// Whether the latest word of one of `signers` is that the certificate is revoked: a list of theirs, complete
/// or delta, names it, and they have signed no newer one of the same scope.
bool isListedInLatest(X509* certificate, const Crls& crls, const Certificates& signers);

}  // namespace validator
