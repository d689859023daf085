// The forms of attachImpl whose providers come from the managers of this layer.

#include <vex/crypto/vexkrycompositealgorithmfactory.h>
#include <vex/crypto/vexkryexception.h>
#include <vex/runtime/vextrace.h>
#include <vex/store/csp/vexcapimanager.h>
#include <vex/store/token/vexpkcs11manager.h>

#include <memory>

namespace {

// A missing manager is reported from the caller's `file` and `line`, where it was asked for.
template <class Manager>
std::unique_ptr<Manager> required(const char* file, int line, Manager* manager) {
    if (!manager)
        throw VEXKRYException(file, line, VEXKRY_ERR_INVALID_IMPL_LIBRARY);
    return std::unique_ptr<Manager>(manager);
}

}  // namespace

const VEXKRYAlgorithmFactory* VEXKRYCompositeAlgorithmFactory::attachImpl(
    const VEXKRYAttachInfo::PKCS11& info) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "attachImpl(PKCS11)");
    const std::unique_ptr<VEXPKCS11Manager> module(VEXPKCS11Manager::connectPKCS11(info.getDllName()));
    const auto slot = required(VEX_HERE, module->getSlotManager(info.getSlotId()));
    if (!info.getPin().empty())
        slot->login(info.getPin());
    return attach(slot->getAlgorithmFactory(info));
}

const VEXKRYAlgorithmFactory* VEXKRYCompositeAlgorithmFactory::attachImpl(
    const VEXKRYAttachInfo::MSCAPI& info) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "attachImpl(MSCAPI)");
    const std::unique_ptr<VEXCAPIManager> platform(VEXCAPIManager::connectCAPI());
    const auto csp = required(VEX_HERE, platform->getCspManager(info.getCspName()));
    return attach(csp->getAlgorithmFactory());
}
