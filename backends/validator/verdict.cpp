/*
 * Translates libcrypto's verification errors into the library's codes, and ranks verdicts so that
 * the weightiest of several attempts at one status can be kept. For a failed context, errorOf
 * first settles which error counts, and nearestCode then looks it up in a table. The ranking is
 * independent of that: outweighs compares the weights that weightOf assigns. No state is kept, but
 * a verdict only points to its certificate, which must outlive it.
 */
#include "verdict.h"

#include <openssl/x509v3.h>

namespace validator {
namespace {

// Several errors may share one code, as failed signatures of certificates and of CRLs do, so a
// code does not lead back to a single error. The verdict's reason keeps the finer distinction.
constexpr struct {
    int theirs, ours;
} codes[] = {
    {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT, VEXVAL_ERR_NO_CHAIN_BUILT},
    {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY, VEXVAL_ERR_NO_CHAIN_BUILT},
    {X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE, VEXVAL_ERR_NO_CHAIN_BUILT},
    {X509_V_ERR_CERT_CHAIN_TOO_LONG, VEXVAL_ERR_NO_CHAIN_BUILT},
    {X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, VEXVAL_ERR_ROOT_NOT_TRUSTED},
    {X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN, VEXVAL_ERR_ROOT_NOT_TRUSTED},

    {X509_V_ERR_CERT_SIGNATURE_FAILURE, VEXVAL_ERR_SIGNATURE_MISMATCH},
    {X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY, VEXVAL_ERR_KRY_ERROR},
    {X509_V_ERR_CERT_NOT_YET_VALID, VEXVAL_ERR_CERT_NOT_YET_VALID},
    {X509_V_ERR_CERT_HAS_EXPIRED, VEXVAL_ERR_CERT_EXPIRED},
    {X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD, VEXVAL_ERR_BAD_VALIDITY_RANGE},
    {X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD, VEXVAL_ERR_BAD_VALIDITY_RANGE},

    {X509_V_ERR_UNHANDLED_CRITICAL_EXTENSION, VEXVAL_ERR_UNKNOWN_CRIT_XTNS},
    {X509_V_ERR_INVALID_EXTENSION, VEXVAL_ERR_ASN_ERROR},
    {X509_V_ERR_INVALID_CA, VEXVAL_ERR_BASIC_CONTRAINTS_NOT_CA},
    {X509_V_ERR_PATH_LENGTH_EXCEEDED, VEXVAL_ERR_BASIC_CONSTRAINTS_PATHLENGTH_EXCEEEDED},
    {X509_V_ERR_KEYUSAGE_NO_CERTSIGN, VEXVAL_ERR_NO_SIGN_AUTH},

    {X509_V_ERR_PERMITTED_VIOLATION, VEXVAL_ERR_NAME_NOT_PERMITTED},
    {X509_V_ERR_EXCLUDED_VIOLATION, VEXVAL_ERR_NAME_EXCLUDED},
    {X509_V_ERR_SUBTREE_MINMAX, VEXVAL_ERR_NAME_CONSTRAINTS_MIN_NOT_ZERO},
    {X509_V_ERR_UNSUPPORTED_CONSTRAINT_TYPE, VEXVAL_ERR_UNSUPPORTED_NAME_CONSTRAINT},
    {X509_V_ERR_UNSUPPORTED_CONSTRAINT_SYNTAX, VEXVAL_ERR_UNSUPPORTED_NAME_CONSTRAINT},
    {X509_V_ERR_UNSUPPORTED_NAME_SYNTAX, VEXVAL_ERR_UNRECOGNIZED_SUBJECTALTNAME},
    {X509_V_ERR_INVALID_POLICY_EXTENSION, VEXVAL_ERR_BAD_CERT_POLICIES},
    {X509_V_ERR_NO_EXPLICIT_POLICY, VEXVAL_ERR_CERT_POLICIES_NOT_ACCEPTABLE},

    {X509_V_ERR_CERT_REVOKED, VEXVAL_ERR_REVOKED_CERT},
    {X509_V_ERR_CRL_SIGNATURE_FAILURE, VEXVAL_ERR_SIGNATURE_MISMATCH},
    {X509_V_ERR_CRL_NOT_YET_VALID, VEXVAL_ERR_CRL_NOT_YET_VALID},
    {X509_V_ERR_CRL_HAS_EXPIRED, VEXVAL_ERR_CRL_EXPIRED},
};

int nearestCode(int error, int otherwise) {
    for (const auto& [theirs, ours] : codes)
        if (theirs == error)
            return ours;
    return otherwise;
}

// The order is the ranking, from least to most, since outweighs compares these values directly.
enum class Weight { NOTHING_FOUND, FAILURE, GOOD, REVOKED };

// An expired CRL, for instance, is neither conclusive nor undetermined, so it weighs as FAILURE:
// more than having found nothing, less than a good status.
Weight weightOf(const Verdict& verdict) {
    if (verdict.isConclusive())
        return verdict.passed() ? Weight::GOOD : Weight::REVOKED;
    return verdict.code == VEXVAL_ERR_REVOCATIONSTATUS_UNDETERMINED ? Weight::NOTHING_FOUND : Weight::FAILURE;
}

// libcrypto calls a CA whose key usage lacks keyCertSign (RFC 5280, 4.2.1.3) invalid, before it would
// come to the key usage itself.
int errorOf(const X509_STORE_CTX* context, X509* current) {
    const int error = X509_STORE_CTX_get_error(context);
    // The CA flag must be set, so a certificate that is no CA at all keeps the original error. So
    // does a CA without a key usage extension, for which X509_get_key_usage returns all bits set.
    if (error == X509_V_ERR_INVALID_CA && current && (X509_get_extension_flags(current) & EXFLAG_CA) &&
        !(X509_get_key_usage(current) & KU_KEY_CERT_SIGN))
        return X509_V_ERR_KEYUSAGE_NO_CERTSIGN;
    return error;
}

}  // namespace

Verdict failureOf(const X509_STORE_CTX* context, int otherwise) {
    X509* current = X509_STORE_CTX_get_current_cert(context);
    // The code and the reason both come from this adjusted error, so they agree. When the context
    // has no current certificate, the one being verified is named instead.
    const int error = errorOf(context, current);
    return {nearestCode(error, otherwise), X509_verify_cert_error_string(error),
            current ? current : X509_STORE_CTX_get0_cert(context)};
}

// Equal weights do not outweigh each other, so of two equal verdicts neither displaces the other.
bool Verdict::outweighs(const Verdict& other) const {
    return weightOf(*this) > weightOf(other);
}

}  // namespace validator
