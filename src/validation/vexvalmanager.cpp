/*
 * Puts a certificate question to a list of validators in list order and gives back one result
 * code. The question methods each wrap a validator call in a lambda and hand it to one shared
 * loop, which decides when to stop. The list is held by pointer and freed only when the manager
 * was told it owns it, so a list it doesn't own must outlive it.
 */
#include <vex/runtime/vextrace.h>
#include <vex/validation/vexvalmanager.h>

#include <memory>

#include "x509/reportedname.h"

namespace {

// "Revoked" is final: a later validator that knows less must not turn it into success.
template <class Question>
int askInTurn(const VEXVALManager::Validators& validators, Question ask) {
    // An empty list gives this code. Otherwise the code of the last validator asked stands: some
    // other error followed by 0 gives 0, and a third validator is not asked.
    int result = VEXVAL_ERR_NO_APPROPRIATE_VALIDATOR;
    for (VEXValidator* validator : validators) {
        result = ask(*validator);
        if (result == 0 || result == VEXVAL_ERR_REVOKED_CERT)
            break;
    }
    return result;
}

}  // namespace

VEXVALManager::VEXVALManager(Validators* validators, const Ownership& ownership)
    : validators_(validators), ownership_(ownership) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_VALIDATION, "VEXVALManager::ctor");
    if (!validators_)
        throw VEXVALException(VEX_HERE, VEX_ERR_INVALID_ARGUMENT, "Validator list cannot be NULL");
}

VEXVALManager::~VEXVALManager() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_VALIDATION, "VEXVALManager::dtor");
    if (ownership_ == VEX_OWNED)
        delete validators_;
}

VEXVALManager* VEXVALManager::duplicate() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_VALIDATION, "VEXVALManager::duplicate");
    // The copy owns its list whatever the original's ownership, and the unique_ptr frees that list
    // if a later duplicate() throws.
    auto copies = std::make_unique<Validators>(VEX_OWNED);
    for (const VEXValidator* validator : *validators_)
        copies->push_back(validator->duplicate());
    return new VEXVALManager(copies.release(), VEX_OWNED);
}

int VEXVALManager::validateCertificate(const VEXASNx509Certificate& certificate,
                                       const VEXASNCertificateContainer* further) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_VALIDATION, "validateCertificate");
    return askInTurn(*validators_, [&](VEXValidator& validator) {
        return validator.validateCertificate(certificate, further);
    });
}

int VEXVALManager::validateCertificateChain(const VEXASNCertificateContainer& chain) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_VALIDATION, "validateCertificateChain");
    return askInTurn(*validators_,
                     [&](VEXValidator& validator) { return validator.validateCertificateChain(chain); });
}

VEXRCPair<VEXASNCertificateContainer*> VEXVALManager::buildCertificateChain(
    const VEXASNx509Certificate& certificate, const VEXASNCertificateContainer* further) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_VALIDATION, "buildCertificateChain");
    VEX_TRACE(VEX_COMPONENT_VALIDATION, VEX_LEVEL_DATA,
              vex::reportedName(certificate.tbsCertificate.subject));
    std::unique_ptr<VEXASNCertificateContainer> chain;
    const int result = askInTurn(*validators_, [&](VEXValidator& validator) {
        const auto built = validator.buildCertificateChain(certificate, further);
        // Replaces, and so frees, the chain from the validator before, so that chain and code come
        // from the same validator. A chain may come with a nonzero code; the caller takes it over
        // either way.
        chain.reset(built.value);
        return built.rc;
    });
    return {chain.release(), result};
}
