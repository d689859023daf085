// Stands in for a crypto provider that is not here. It offers no algorithm, and its factories tell in their
// instance name which plug-in made them, and for which kind of attach info.

#include <vex/zrt.h>

namespace {

class Provider : public VEXKRYAlgorithmFactory {
public:
    explicit Provider(const VEXString& purpose) : name_(PROVIDER_NAME " for " + purpose) {}
    VEXKRYAlgorithmFactory* duplicate() const override { return new Provider(*this); }
    VEXString getInstanceName() const override { return name_; }

private:
    VEXString name_;
};

void* entry(void* attachInfo) {
    static Provider shared("default");
    const auto* info = static_cast<const VEXKRYAttachInfo::OBJECT*>(attachInfo);
    return info ? new Provider(info->getInstanceName()) : &shared;
}

const VEXPluginRegistration registration(PROVIDER_NAME, entry);

}  // namespace
