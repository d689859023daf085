// How the composite factory comes by its providers. Tokens and CSPs are attached by the store layer.

#include <vex/crypto/vexkrycompositealgorithmfactory.h>
#include <vex/crypto/vexkryexception.h>
#include <vex/crypto/vexredezodskryalgorithmfactory.h>
#include <vex/runtime/vextrace.h>

#include <utility>

#include "runtime/plugin.h"

namespace {

using Composite = VEXKRYCompositeAlgorithmFactory;
using Attributes = VEXKRYCompositeAlgorithmFactoryAttributes;
using Factory = VEXKRYAlgorithmFactory;
using Info = VEXKRYAttachInfo;

struct Plugin {
    const char* shortName;
    const char* fileName;
};

constexpr Plugin zel{"vex7kzel", "libvex7kzel.so"};
constexpr Plugin bsafe{"vex7krsw", "libvex7krsw.so"};
constexpr Plugin rainbow{"vex7krrb", "libvex7krrb.so"};
constexpr Plugin ncipher{"vex7krnc", "libvex7krnc.so"};

Factory* load(const Plugin& plugin, const Info::OBJECT* info) {
    return Attributes::getAlgorithmFactory(plugin.shortName, plugin.fileName, info);
}

// The factory, or null once the reason is in the trace.
Factory* tryToLoad(const Plugin& plugin, const Info::OBJECT* info) {
    try {
        return load(plugin, info);
    } catch (const VEXException& failure) {
        VEX_TRACE_EXCEPTION(VEX_COMPONENT_CRYPTO, failure);
        return nullptr;
    }
}

Factory* loadSoftware(bool nonBlinding) {
    for (const bool fipsMode : {true, false}) {
        const Info::ZEL info(fipsMode, nonBlinding);
        if (Factory* factory = tryToLoad(zel, &info))
            return factory;
    }
    const Info::BSAFE info(nonBlinding);
    return load(bsafe, &info);
}

Factory* loadNcipher(const Info::NCIPHER& info) {
    try {
        return load(ncipher, &info);
    } catch (const VEXException& failure) {
        if (failure.getError() != VEX_ERR_LOAD_LIBRARY_FAILED)
            throw;
        VEX_TRACE_EXCEPTION(VEX_COMPONENT_CRYPTO, failure);
        VEX_TRACE(
            VEX_COMPONENT_CRYPTO, VEX_LEVEL_MESSAGE,
            "Ncipher vex_load_library failed on sun.  This is normal if the software is not installed.  "
            "Exception is being converted to a not_supported exception.");
        throw VEXKRYException(VEX_HERE, VEX_ERR_NOT_SUPPORTED,
                              "NCIPHER hardware attachment failed on Solaris during load library",
                              failure.getError());
    }
}

// The loader's failure as the crypto framework's own, with its place, code, message and time.
VEXKRYException asCryptoFailure(const VEXException& failure) {
    VEXKRYException converted(failure.getFile(), failure.getLine(), failure.getError());
    static_cast<VEXException&>(converted) = failure;
    return converted;
}

// The loader throws a plain VEXException on the first attempt, and later attempts find the plug-in
// without an entry: both leave as a VEXKRYException, so that one handler catches every attempt.
// Exceptions of other classes keep their own. Only the load is guarded, so that the later attempts, which
// a temporary factory makes at every call, unwind once.
VEXLibraryManager::Entry loadProvider(const char* shortName) {
    try {
        return VEXLibraryManager::loadLibrary(shortName);
    } catch (const VEXException& failure) {
        if (failure.getInstanceName() != VEXException::getClassName())
            throw;
        throw asCryptoFailure(failure);
    }
}

// The loader tries a plug-in once, so from the second attempt on only its record tells why that failed.
// Empty for a plug-in that loaded but registered no entry.
VEXString whyNotLoaded(const char* shortName) {
    const VEXString failure = vex::loadFailureOf(shortName);
    return failure.empty() ? failure : shortName + VEXString(" failed to load: ") + failure;
}

}  // namespace

Factory* Attributes::getAlgorithmFactory(const char* shortName, const char* /*libraryFileName*/,
                                         const void* attachInfo) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "getAlgorithmFactory");
    const VEXLibraryManager::Entry entry = loadProvider(shortName);
    const VEXString noEntry = entry ? VEXString() : whyNotLoaded(shortName);
    return vex::connectEntry<Factory, VEXKRYException>(VEX_HERE, entry, attachInfo,
                                                       {VEXKRY_ERR_INVALID_IMPL_LIBRARY, noEntry.c_str()});
}

const Factory* Composite::getDefaultImpl() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "getDefaultImpl");
    const Factory* preferred = tryToLoad(zel, nullptr);
    return preferred ? preferred : load(bsafe, nullptr);
}

const Factory* Composite::attach(Factory* factory) {
    std::unique_ptr<Factory> owned(factory);
    if (!owned)
        throw VEXKRYException(VEX_HERE, VEXKRY_ERR_INVALID_IMPL_LIBRARY);
    return attributes_->attachedFactories.emplace_back(std::move(owned)).get();
}

const Factory* Composite::attachSoftware(Factory* factory) {
    const Factory* provider = attach(factory);
    attach(new VEXRedezodsKRYKRYAlgorithmFactory);
    return provider;
}

const Factory* Composite::attachImpl(const Info::SOFTWARE& info) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "attachImpl(SOFTWARE)");
    return attachSoftware(loadSoftware(info.isNonBlinding()));
}

const Factory* Composite::attachImpl(const Info::ZEL& info) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "attachImpl(ZEL)");
    return attachSoftware(load(zel, &info));
}

const Factory* Composite::attachImpl(const Info::BSAFE& info) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "attachImpl(BSAFE)");
    return attachSoftware(load(bsafe, &info));
}

const Factory* Composite::attachImpl(const Info::RAINBOW& info) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "attachImpl(RAINBOW)");
    return attach(load(rainbow, &info));
}

const Factory* Composite::attachImpl(const Info::NCIPHER& info) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "attachImpl(NCIPHER)");
    return attach(loadNcipher(info));
}
