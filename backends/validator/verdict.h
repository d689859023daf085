#pragma once

#include <vex/runtime/vexerrors.h>

#include <openssl/x509.h>

namespace validator {

/// The outcome of a check.
struct Verdict {
    int code = 0;
    const char* reason = "";
    const X509* certificate = nullptr;  ///< the one at fault, if any is

    bool passed() const { return code == 0; }
    bool saysRevoked() const {
        return code == VEXVAL_ERR_REVOKED_CERT || code == VEXVAL_ERR_OCSP_OLDBUTREVOKED;
    }
    /// Whether a revocation check has found out the status, good or bad.
    bool isConclusive() const { return passed() || saysRevoked(); }
    /// Among attempts at one status, revoked counts most, then good, then a particular failure, and least
    /// of all having found nothing.
    bool outweighs(const Verdict& other) const;
};

/// The nearest of our codes to the error in a context that has failed; `otherwise` when none is near.
Verdict failureOf(const X509_STORE_CTX* context, int otherwise);

inline Verdict revoked(const X509* certificate) {
    return {VEXVAL_ERR_REVOKED_CERT, "certificate revoked", certificate};
}

inline Verdict undetermined(const X509* certificate, const char* reason) {
    return {VEXVAL_ERR_REVOCATIONSTATUS_UNDETERMINED, reason, certificate};
}

}  // namespace validator
