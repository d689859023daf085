/*
 * Ranks CRLs of the same issuer and scope by age, to tell whether a certificate is listed in the
 * latest of them and whether a current list has been left behind by a stale one. isListedInLatest
 * checks signatures itself and ignores expiry, while isNewestStale checks dates but no signatures.
 * They also order lists differently: the first by thisUpdate and then cRLNumber, the second by
 * cRLNumber where both lists have one.
 */
#include "latest.h"

#include "distributionpoints.h"

namespace validator {
namespace {

using Number = ossl::Owned<ASN1_INTEGER, ASN1_INTEGER_free>;

Number numberOf(const X509_CRL* crl) {
    return Number(static_cast<ASN1_INTEGER*>(X509_CRL_get_ext_d2i(crl, NID_crl_number, nullptr, nullptr)));
}

// The value of the issuingDistributionPoint extension; empty for a list that covers everything.
VEXASNCBuffer scopeOf(const X509_CRL* crl) {
    // The value stays undecoded, so scopes are compared as encoded. Calls belong inside this
    // unnamed namespace, where this function hides the scopeOf of distributionpoints.h; from the
    // enclosing namespace they would be ambiguous.
    const int position = X509_CRL_get_ext_by_NID(crl, NID_issuing_distribution_point, -1);
    if (position < 0)
        return {};
    const ASN1_STRING* value = X509_EXTENSION_get_data(X509_CRL_get_ext(crl, position));
    return {ASN1_STRING_get0_data(value), static_cast<unsigned long>(ASN1_STRING_length(value))};
}

bool supersedes(const X509_CRL* crl, const X509_CRL* other) {
    return X509_NAME_cmp(X509_CRL_get_issuer(crl), X509_CRL_get_issuer(other)) == 0 &&
           scopeOf(crl) == scopeOf(other) && isNewer(crl, other);
}

// A delta is measured only against deltas, so a newer delta does not make a complete list look
// outdated.
bool isSameScope(const X509_CRL* crl, const X509_CRL* other) {
    return X509_NAME_cmp(X509_CRL_get_issuer(crl), X509_CRL_get_issuer(other)) == 0 &&
           scopeOf(crl) == scopeOf(other) && isDelta(crl) == isDelta(other);
}

// By cRLNumber, which RFC 5280, 5.2.3 has increase, or by thisUpdate where either has none.
bool isLaterIssue(const X509_CRL* crl, const X509_CRL* other) {
    const Number number = numberOf(crl), otherNumber = numberOf(other);
    if (number && otherNumber)
        return ASN1_INTEGER_cmp(number.get(), otherNumber.get()) > 0;
    return ASN1_TIME_compare(X509_CRL_get0_lastUpdate(crl), X509_CRL_get0_lastUpdate(other)) > 0;
}

bool isSignedByOneOf(X509_CRL* crl, const Certificates& signers) {
    return std::any_of(signers.begin(), signers.end(),
                       [&](X509* signer) { return X509_CRL_verify(crl, X509_get0_pubkey(signer)) > 0; });
}

bool isRemoval(X509_REVOKED* entry) {
    const ossl::Owned<ASN1_ENUMERATED, ASN1_ENUMERATED_free> reason(
        static_cast<ASN1_ENUMERATED*>(X509_REVOKED_get_ext_d2i(entry, NID_crl_reason, nullptr, nullptr)));
    return reason && ASN1_ENUMERATED_get(reason.get()) == CRL_REASON_REMOVE_FROM_CRL;
}

// A list that is not indirect holds only its issuer's certificates (RFC 5280, 5.3.3), so there an entry's
// certificateIssuer, which libcrypto would follow, moves it to no other issuer.
bool listsSerialOf(X509_CRL* crl, X509* certificate) {
    const ASN1_INTEGER* serial = X509_get0_serialNumber(certificate);
    const STACK_OF(X509_REVOKED)* entries = X509_CRL_get_REVOKED(crl);
    for (int i = 0; i < sk_X509_REVOKED_num(entries); ++i) {
        X509_REVOKED* entry = sk_X509_REVOKED_value(entries, i);
        // A removal entry is passed over without ending the search, and an entry without a reason
        // counts as a listing.
        if (ASN1_INTEGER_cmp(X509_REVOKED_get0_serialNumber(entry), serial) == 0 && !isRemoval(entry))
            return true;
    }
    return false;
}

}  // namespace

bool revokes(X509_CRL* crl, X509* certificate) {
    // Serial numbers are unique only within one issuer, so the issuer names must match before
    // serials mean anything.
    if (!isIndirect(crl))
        return X509_NAME_cmp(X509_CRL_get_issuer(crl), X509_get_issuer_name(certificate)) == 0 &&
               listsSerialOf(crl, certificate);
    constexpr int listed = 1;  // 2 is an entry that says removeFromCRL
    return X509_CRL_get0_by_cert(crl, nullptr, certificate) == listed;
}

bool isNewer(const X509_CRL* crl, const X509_CRL* other) {
    // Numbers only break a tie: number 7 with an earlier thisUpdate than number 6 is not newer
    // here, though isLaterIssue puts it ahead. A failed comparison gives -2, and so false.
    if (const int order = ASN1_TIME_compare(X509_CRL_get0_lastUpdate(crl), X509_CRL_get0_lastUpdate(other)))
        return order > 0;
    const Number number = numberOf(crl), otherNumber = numberOf(other);
    return number && (!otherNumber || ASN1_INTEGER_cmp(number.get(), otherNumber.get()) > 0);
}

bool isDelta(const X509_CRL* crl) {
    return X509_CRL_get_ext_by_NID(crl, NID_delta_crl, -1) >= 0;
}

namespace {

bool isIssued(const X509_CRL* crl) {
    return X509_cmp_current_time(X509_CRL_get0_lastUpdate(crl)) < 0;
}

}  // namespace

bool isCurrent(const X509_CRL* crl) {
    const ASN1_TIME* nextUpdate = X509_CRL_get0_nextUpdate(crl);
    // X509_cmp_current_time gives 0 for a time it cannot read, which makes the list not current. A
    // list without nextUpdate does not expire.
    return isIssued(crl) && (!nextUpdate || X509_cmp_current_time(nextUpdate) > 0);
}

bool isListedInLatest(X509* certificate, const SignedCrls& lists) {
    const Crls& crls = lists.crls;
    const Certificates& signers = lists.signers;
    const auto isLatest = [&](const X509_CRL* crl) {
        return std::none_of(crls.begin(), crls.end(), [&](X509_CRL* other) {
            // The newer list must be signed too, or an unverified one could push out a valid
            // listing. No list supersedes itself, since isNewer is strict.
            return supersedes(other, crl) && isSignedByOneOf(other, signers);
        });
    };
    return std::any_of(crls.begin(), crls.end(), [&](X509_CRL* crl) {
        return revokes(crl, certificate) && isSignedByOneOf(crl, signers) && isLatest(crl);
    });
}

bool isNewestStale(const Crls& verified) {
    // A list not yet issued says nothing yet, so it leaves no current one behind.
    const auto newestOf = [&](X509_CRL* crl) {
        X509_CRL* newest = crl;
        for (X509_CRL* other : verified)
            if (isSameScope(other, crl) && isIssued(other) && isLaterIssue(other, newest))
                newest = other;
        return newest;
    };
    // With number 5 still current and number 6 of the same scope issued but expired, newestOf
    // gives 6 for 5, and the result is true. An empty set gives false.
    return std::any_of(verified.begin(), verified.end(),
                       [&](X509_CRL* crl) { return isCurrent(crl) && !isCurrent(newestOf(crl)); });
}

}  // namespace validator
