#pragma once

#include "crls.h"
#include "pool.h"
#include "sources.h"
#include "verdict.h"

namespace validator {

/// Finds out whether anything on a verified path is revoked.
class Revocation {
public:
    Revocation(Sources& sources, Pool& pool) : sources_(sources), pool_(pool) {}

    /// Checks each certificate below the anchor, which is the last, and passes when the method has no means
    /// to. A path of one certificate, or of none, passes.
    Verdict check(const Certificates& path);
    /// The certificates whose status stayed open.
    const Certificates& unchecked() const { return unchecked_; }

private:
    Verdict statusOfFirst(const Certificates& path);
    /// The status of the signer of a CRL about the first certificate of `path`, which must outlive it.
    SignerStatus signerStatusFor(const Certificates& path);

    Sources& sources_;
    Pool& pool_;
    std::map<const X509*, Verdict> statuses_;
    Certificates unchecked_;
};

}  // namespace validator
