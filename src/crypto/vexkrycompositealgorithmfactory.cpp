/*
 * Forwards each factory method to a list of attached providers and returns the first algorithm
 * that one of them makes. The make methods are generated from the VEX_KRY_METHODS table and share
 * dispatch, which attaches the software providers while the list is empty, asks the pinned
 * provider or else the list in order, and records which one answered. Providers, pins and records
 * live in one attributes object owned by the composite, so a pin is a bare pointer that is good
 * only while the list holds its provider.
 */
#include <vex/crypto/vexkrycompositealgorithmfactory.h>
#include <vex/runtime/vextrace.h>

#include <algorithm>

namespace {

using Composite = VEXKRYCompositeAlgorithmFactory;
using Attributes = VEXKRYCompositeAlgorithmFactoryAttributes;
using Factory = VEXKRYAlgorithmFactory;

#define VEX_KRY_NAME(number, id, make, Kind, SHAPE) "AFMID_" #id,
// Indexed by method number, with index 0 kept for unknown ones, so the table's rows must follow
// the AFMID values from 1 without a gap.
constexpr const char* methodNames[] = {"Unknown Method", VEX_KRY_METHODS(VEX_KRY_NAME)};

// Guards the indexing of the handler arrays and of methodNames. A method numbered after
// AFMID_DECODE_BASE64 counts as unknown until this bound moves.
bool isMethod(int id) {
    return id >= Composite::AFMID_RANDOMDATAGEN_DEFAULT && id <= Composite::AFMID_DECODE_BASE64;
}

}  // namespace

Attributes::VEXKRYCompositeAlgorithmFactoryAttributes() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "VEXKRYCompositeAlgorithmFactoryAttributes::ctor");
}

Attributes::~VEXKRYCompositeAlgorithmFactoryAttributes() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "VEXKRYCompositeAlgorithmFactoryAttributes::dtor");
    for (auto& factory : attachedFactories)
        factory.reset();
}

// Compares addresses, not names. Null is valid because setImplHandler takes it to clear a pin.
bool Attributes::isAlgorithmFactoryValid(const Factory* factory) const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "isAlgorithmFactoryValid");
    const auto isSame = [&](const auto& attached) { return attached.get() == factory; };
    return !factory || std::any_of(attachedFactories.begin(), attachedFactories.end(), isSame);
}

void Attributes::setLastImplHandler(MethodID id, const Factory* factory) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "setLastImplHandler");
    lastImplHandler.at(id) = factory;
}

Composite::VEXKRYCompositeAlgorithmFactory() : attributes_(std::make_unique<Attributes>()) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "VEXKRYCompositeAlgorithmFactory::ctor");
}

Composite::VEXKRYCompositeAlgorithmFactory(const Composite& other)
    : Factory(other), attributes_(std::make_unique<Attributes>()) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "VEXKRYCompositeAlgorithmFactory::ctor");
    // The pins still point at the other composite's providers here. Each pass below redirects
    // those of one provider to its duplicate: a pin on A becomes one on the copy of A. The records
    // of last use are not carried over.
    auto& handlers = attributes_->implHandler = other.attributes_->implHandler;
    for (const auto& source : other.attributes_->attachedFactories) {
        const Factory* theirs = source.get();
        std::replace(handlers.begin(), handlers.end(), theirs, attach(theirs->duplicate()));
    }
}

Composite::~VEXKRYCompositeAlgorithmFactory() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "VEXKRYCompositeAlgorithmFactory::dtor");
    attributes_.reset();
}

Factory* Composite::duplicate() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "duplicate");
    return new Composite(*this);
}

template <class Make>
auto Composite::dispatch(AlgorithmFactoryMethodID id, const char* name, Make make) const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, name);
    // Attaching changes only what `attributes_` points to, so the cast is sound for a const composite too.
    if (attributes_->attachedFactories.empty())
        const_cast<Composite*>(this)->attachImpl(VEXKRYAttachInfo::SOFTWARE(false));

    const Factory* handler = getImplHandler(id);
    for (const auto& factory : attributes_->attachedFactories) {
        // A pinned provider is the sole candidate: if it makes nothing, the others are not asked.
        if (handler && handler != factory.get())
            continue;
        if (auto* algorithm = make(*factory)) {
            attributes_->setLastImplHandler(id, factory.get());
            return algorithm;
        }
    }
    // A null pointer of the type that `make` returns. The record of the last handler keeps its
    // earlier value.
    return decltype(make(*this))();
}

#define VEX_KRY_DISPATCH(number, id, make, Kind, SHAPE)                                                   \
    VEXKRY##Kind##Algorithm* Composite::make(VEX_KRY_PARAMETERS_##SHAPE) const {                          \
        return dispatch(AFMID_##id, #make,                                                                \
                        [&](const Factory& factory) { return factory.make(VEX_KRY_ARGUMENTS_##SHAPE); }); \
    }
VEX_KRY_METHODS(VEX_KRY_DISPATCH)

void Composite::setImplHandler(AlgorithmFactoryMethodID id, const Factory* factory) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "setImplHandler");
    // An unknown id or a provider that is not attached here leaves the pin as it was, without an
    // error.
    if (isMethod(id) && attributes_->isAlgorithmFactoryValid(factory))
        attributes_->implHandler[id] = factory;
}

const Factory* Composite::getImplHandler(AlgorithmFactoryMethodID id) const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "getImplHandler");
    return isMethod(id) ? attributes_->implHandler[id] : nullptr;
}

const Factory* Composite::getLastImplHandler(AlgorithmFactoryMethodID id) const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "getLastImplHandler");
    return isMethod(id) ? attributes_->lastImplHandler[id] : nullptr;
}

void Composite::getLastImplHandlerMap(std::map<VEXString, VEXString>& map) const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "getLastImplHandlerMap");
    for (int id = AFMID_RANDOMDATAGEN_DEFAULT; isMethod(id); ++id) {
        const Factory* last = attributes_->lastImplHandler[id];
        map[getAlgorithmFactoryMethodIDString(id)] = last ? last->getInstanceName() : "Unused";
    }
}

VEXString Composite::getAlgorithmFactoryMethodIDString(int id) const {
    return methodNames[isMethod(id) ? id : 0];
}
