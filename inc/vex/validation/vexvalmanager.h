#pragma once

#include <vex/validation/vexcontainers.h>
#include <vex/validation/vexvalidator.h>

/// Asks a list of validators in turn, until one answers 0 or VEXVAL_ERR_REVOKED_CERT. The result is the last
/// answer given, or VEXVAL_ERR_NO_APPROPRIATE_VALIDATOR for an empty list. What a validator throws passes.
/// A manager serves one thread at a time.
class VEXVALManager {
public:
    using Validators = VEXPtrContainer<VEXPrioritySet<VEXValidator*, std::equal_to<VEXValidator*>>>;
    using Ownership = VEXOwnership;

    /// With VEX_OWNED the manager deletes the list. Null throws VEX_ERR_INVALID_ARGUMENT.
    VEXVALManager(Validators* validators, const Ownership& ownership);
    VEXVALManager(const VEXVALManager&) = delete;
    VEXVALManager& operator=(const VEXVALManager&) = delete;
    virtual ~VEXVALManager();

    /// A manager for another thread, over duplicates of the validators. It is the caller's.
    virtual VEXVALManager* duplicate() const;

    /// As in VEXValidator.
    virtual int validateCertificate(const VEXASNx509Certificate& certificate,
                                    const VEXASNCertificateContainer* further);
    virtual int validateCertificateChain(const VEXASNCertificateContainer& chain);
    virtual VEXRCPair<VEXASNCertificateContainer*> buildCertificateChain(
        const VEXASNx509Certificate& certificate, const VEXASNCertificateContainer* further);

private:
    Validators* validators_;
    Ownership ownership_;
};
