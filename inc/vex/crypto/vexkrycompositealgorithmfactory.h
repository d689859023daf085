#pragma once

#include <vex/crypto/vexkryalgorithmfactory.h>
#include <vex/crypto/vexkryattachinfo.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

class VEXKRYCompositeAlgorithmFactoryAttributes;

/// Several providers behind one factory. A `make_` operation asks them in the order in which they were
/// attached, and the first algorithm wins; with none attached, it first attaches the SOFTWARE kind.
///
/// Even the const members change the composite, so it serves one thread at a time. The factories that it
/// hands out stay its own, and the algorithms that it makes should be deleted before it is.
class VEXKRYCompositeAlgorithmFactory : public VEXKRYAlgorithmFactory {
public:
    /// Names a `make_` operation: AFMID_RANDOMDATAGEN_DEFAULT (1) to AFMID_DECODE_BASE64 (71).
    enum AlgorithmFactoryMethodID : int {
#define VEX_KRY_ENUMERATE(number, id, make, Kind, SHAPE) AFMID_##id = (number),
        VEX_KRY_METHODS(VEX_KRY_ENUMERATE)
#undef VEX_KRY_ENUMERATE
    };

    VEXKRYCompositeAlgorithmFactory();
    /// Duplicates the providers and keeps the handlers that were set, but not the record of who served last.
    VEXKRYCompositeAlgorithmFactory(const VEXKRYCompositeAlgorithmFactory& other);
    VEXKRYCompositeAlgorithmFactory& operator=(const VEXKRYCompositeAlgorithmFactory&) = delete;
    ~VEXKRYCompositeAlgorithmFactory() override;

    VEXKRYAlgorithmFactory* duplicate() const override;
    VEX_IDENTITY(VEXKRYCompositeAlgorithmFactory, VEXKRYAlgorithmFactory)

#define VEX_KRY_DECLARE(number, id, make, Kind, SHAPE) \
    VEXKRY##Kind##Algorithm* make(VEX_KRY_PARAMETERS_##SHAPE) const override;
    VEX_KRY_METHODS(VEX_KRY_DECLARE)
#undef VEX_KRY_DECLARE

    /// The bare provider "vex7kzel", or else "vex7krsw", whose failure passes. Not the caller's to delete.
    static const VEXKRYAlgorithmFactory* getDefaultImpl();

    /// Attach a provider and return its factory; the three software kinds put the built-in SHA-2 provider
    /// behind it. Failures are VEXKRYException, and nothing is attached then. A plug-in is loaded once: when
    /// that fails, the first attempt throws VEX_ERR_LOAD_LIBRARY_FAILED (NCIPHER: VEX_ERR_NOT_SUPPORTED), and
    /// every later one VEXKRY_ERR_INVALID_IMPL_LIBRARY with a message that names the plug-in and why its load
    /// failed. A plug-in that registers no entry, or whose entry gives no factory, throws
    /// VEXKRY_ERR_INVALID_IMPL_LIBRARY with an empty message.
    const VEXKRYAlgorithmFactory* attachImpl(const VEXKRYAttachInfo::SOFTWARE& info);
    const VEXKRYAlgorithmFactory* attachImpl(const VEXKRYAttachInfo::ZEL& info);
    const VEXKRYAlgorithmFactory* attachImpl(const VEXKRYAttachInfo::BSAFE& info);
    const VEXKRYAlgorithmFactory* attachImpl(const VEXKRYAttachInfo::RAINBOW& info);
    /// The first attempt throws VEX_ERR_NOT_SUPPORTED when the plug-in is not installed.
    const VEXKRYAlgorithmFactory* attachImpl(const VEXKRYAttachInfo::NCIPHER& info);
    /// These two go through the managers of the token and CSP stores, whose exceptions pass.
    const VEXKRYAlgorithmFactory* attachImpl(const VEXKRYAttachInfo::PKCS11& info);
    const VEXKRYAlgorithmFactory* attachImpl(const VEXKRYAttachInfo::MSCAPI& info);

    /// Has only `factory` asked for this method, or with null all of them again. An unknown method, or a
    /// factory that is not attached here, changes nothing.
    void setImplHandler(AlgorithmFactoryMethodID id, const VEXKRYAlgorithmFactory* factory);
    const VEXKRYAlgorithmFactory* getImplHandler(AlgorithmFactoryMethodID id) const;
    /// The factory that last made an algorithm for this method, or null.
    const VEXKRYAlgorithmFactory* getLastImplHandler(AlgorithmFactoryMethodID id) const;
    /// Stores under the name of each method the instance name of that factory, or "Unused".
    void getLastImplHandlerMap(std::map<VEXString, VEXString>& map) const;
    /// The enumerator's name, or "Unknown Method".
    VEXString getAlgorithmFactoryMethodIDString(int id) const;

private:
    /// Takes over `factory`, appends it and returns it. Null throws VEXKRY_ERR_INVALID_IMPL_LIBRARY.
    const VEXKRYAlgorithmFactory* attach(VEXKRYAlgorithmFactory* factory);
    const VEXKRYAlgorithmFactory* attachSoftware(VEXKRYAlgorithmFactory* factory);

    template <class Make>
    auto dispatch(AlgorithmFactoryMethodID id, const char* name, Make make) const;

    std::unique_ptr<VEXKRYCompositeAlgorithmFactoryAttributes> attributes_;
};

/// The state of a composite factory.
class VEXKRYCompositeAlgorithmFactoryAttributes {
public:
    using MethodID = VEXKRYCompositeAlgorithmFactory::AlgorithmFactoryMethodID;

    VEXKRYCompositeAlgorithmFactoryAttributes();
    ~VEXKRYCompositeAlgorithmFactoryAttributes();

    /// Loads the provider plug-in `shortName` and returns what its entry makes of `attachInfo`. That factory
    /// belongs to the caller, unless `attachInfo` is null. `libraryFileName` plays no part in loading. Fails
    /// as `attachImpl` does.
    static VEXKRYAlgorithmFactory* getAlgorithmFactory(const char* shortName, const char* libraryFileName,
                                                       const void* attachInfo);

    /// True for null and for an attached factory.
    bool isAlgorithmFactoryValid(const VEXKRYAlgorithmFactory* factory) const;
    void setLastImplHandler(MethodID id, const VEXKRYAlgorithmFactory* factory);

private:
    friend class VEXKRYCompositeAlgorithmFactory;

    /// Indexed by method; each entry is null or an attached factory.
    using Handlers =
        std::array<const VEXKRYAlgorithmFactory*, VEXKRYCompositeAlgorithmFactory::AFMID_DECODE_BASE64 + 1>;

    std::vector<std::unique_ptr<VEXKRYAlgorithmFactory>> attachedFactories;
    Handlers implHandler{};
    Handlers lastImplHandler{};
};
