#pragma once

#include <vex/asn1/vexasnobject.h>

/// The base of the types whose value is one piece of data.
///
/// Their getters answer from the DEFAULT while the object is absent, and give ASN_VALUE_NOT_SET when there is
/// none. A pointer or view that a getter hands out is the object's own, and valid until the object changes.
class VEXASNPrimitive : public VEXASNObject {
public:
    explicit VEXASNPrimitive(VEXASNSecurityType security = VEXASN_NORMAL) : VEXASNPrimitive(0, security) {}

protected:
    /// A type of the universal class that is read in the primitive form only.
    VEXASNPrimitive(unsigned long tag, VEXASNSecurityType security)
        : VEXASNObject(tag, {true, false, false}, security) {}
    using VEXASNObject::VEXASNObject;
};

/// BOOLEAN (X.690, 8.2). Any octet but 0 reads as TRUE.
class VEXASNBoolean : public VEXASNPrimitive {
public:
    explicit VEXASNBoolean(VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNPrimitive(VEXASN_TAG_BOOLEAN, security) {}

    int get_value(bool& value) const;
    int set_value(bool value);
    int set_default_value(bool value);
    using VEXASNPrimitive::set_default_value;

    int decode_value(VEXASNCBuffer& in, unsigned long length) override;
    int encode_value(VEXASNBuffer& out) const override;

private:
    bool value_ = false;
};

/// NULL (X.690, 8.8). It is always present, so it is written even where it is OPTIONAL and was not read.
class VEXASNNull : public VEXASNPrimitive {
public:
    explicit VEXASNNull(VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNPrimitive(VEXASN_TAG_NULL, security) {}

    int decode_value(VEXASNCBuffer& in, unsigned long length) override;
    int encode_value(VEXASNBuffer& /*out*/) const override { return 0; }
    bool is_present() const override { return true; }
};

/// A member that counts as present, but is neither read nor written.
class VEXASNNothing : public VEXASNPrimitive {
public:
    explicit VEXASNNothing(VEXASNSecurityType security = VEXASN_NORMAL) : VEXASNPrimitive(security) {}

    int decode_value(VEXASNCBuffer& /*in*/, unsigned long /*length*/) override { return 0; }
    int encode_value(VEXASNBuffer& /*out*/) const override { return 0; }
    bool is_present() const override { return true; }
    int read(VEXASNCBuffer& /*in*/) override { return 0; }
    int write(VEXASNBuffer& /*out*/) const override { return 0; }
};
