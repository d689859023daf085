#pragma once

#include <vex/validation/vexvalmethod.h>

#include "objects.h"
#include "pool.h"
#include "sources.h"
#include "verdict.h"

namespace validator {

/// One validation. It owns every certificate that its results point to. Members throw VEXASNException for a
/// certificate that cannot be encoded.
class Validation {
public:
    explicit Validation(const VEXVALMethod::X509& method) : sources_(method, objects_) {}

    Verdict ofCertificate(const VEXASNx509Certificate& certificate,
                          const VEXASNCertificateContainer* further);
    Verdict ofChain(const VEXASNCertificateContainer& chain);

    /// From the certificate to its anchor, once a validation has passed.
    const Certificates& path() const { return path_; }
    /// The certificates whose revocation status stayed open.
    const Certificates& unchecked() const { return unchecked_; }
    const VEXString& firstSourceFailure() const { return sources_.firstFailure(); }

private:
    Certificates decode(const VEXASNCertificateContainer& certificates);
    Verdict findPath(X509* certificate, Pool& pool, Pool::Reach reach);
    Verdict checkRevocation(Pool& pool);

    Objects objects_;
    Sources sources_;
    Certificates path_;
    Certificates unchecked_;
};

}  // namespace validator
