#pragma once

#include <vex/zrt.h>

#include <memory>

/// A small certification authority with a self-signed root, which signs with RSA 2048 and SHA-256.
class Authority {
public:
    /// `name` is RFC 2253 text.
    explicit Authority(const char* name);

    const VEXASNx509Certificate& certificate() const { return root_; }

    /// A certificate for the subject and key of `request`. Throws when the request's signature is wrong.
    std::unique_ptr<VEXASNx509Certificate> issue(const VEXASNCertificationRequest& request) const;
    void revoke(const VEXASNx509Certificate& certificate);
    /// The list of all that has been revoked so far.
    std::unique_ptr<VEXASNCertificateList> crl();

private:
    void fillIssuerFields(VEXASNTBSCertificate& tbs, int validDays) const;
    void sign(const VEXASNObject& signedPart, VEXASNAlgorithmID& algorithm, VEXASNBitString& signature) const;

    VEXKRYKeyPair keys_ = VEXKRYUtility::generateKeyPair_RSA(2048);
    VEXASNx500Name name_;
    VEXASNx509Certificate root_;
    VEXASNRevokedCertificates revoked_;
    long crlNumber_ = 0;
};
