#pragma once

#include <vex/asn1/vexasncomposite.h>
#include <vex/runtime/vexexception.h>

/// What EXPLICIT and IMPLICIT tags have in common. The value and its DEFAULT are set on `inner`, and the
/// wrapper answers for it.
template <class Base, class Inner>
class VEXASNWrapper : public Base {
public:
    Inner inner;

    /// The count of `inner`, which throws unless that is a composite.
    unsigned int get_child_count() const override { return object().get_child_count(); }
    bool is_optional() const override { return object().is_optional(); }
    bool is_defaultable() const override { return object().is_defaultable(); }
    VEXASNObject* get_default_value() const override { return object().get_default_value(); }
    bool is_default_value() const override { return object().is_default_value(); }
    /// Marks `inner` too.
    int set_optional(bool optional) override {
        Base::set_optional(optional);
        return object().set_optional(optional);
    }

protected:
    VEXASNWrapper(int tagClass, unsigned long tag, VEXASNSecurityType security)
        : Base(security), inner(VEXASN_NORMAL) {
        this->tag_ = static_cast<unsigned int>(tag);
        this->tagClass_ = tagClass;
        this->emptyPermitted_ = false;
        this->register_children({&inner});
    }

    /// `inner` without the names that its class hides.
    const VEXASNObject& object() const { return inner; }
    VEXASNObject& object() { return inner; }

private:
    void count_part(VEXASNObject& part) override {
        VEXASNComposite::count_part(part);
        this->report_standing();
    }
};

/// [TagClass Tag] EXPLICIT Inner (X.690, 8.14.3): the complete element of `inner` inside a constructed one.
template <class Inner, int TagClass, unsigned long Tag>
class VEXASNExplicit : public VEXASNWrapper<VEXASNSequence, Inner> {
public:
    explicit VEXASNExplicit(VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNWrapper<VEXASNSequence, Inner>(TagClass, Tag, security) {}
};

/// [TagClass Tag] IMPLICIT Inner (X.690, 8.14.4): the content of `inner` under another identifier. The `read`
/// and `write` of `inner` take no part.
template <class Inner, int TagClass, unsigned long Tag>
class VEXASNImplicit : public VEXASNWrapper<VEXASNComposite, Inner> {
public:
    /// Throws VEXASNException ASN_WRONG_TYPE when `Inner` is polymorphic.
    explicit VEXASNImplicit(VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNWrapper<VEXASNComposite, Inner>(TagClass, Tag, security) {
        if (object().is_polymorphic())
            throw VEXASNException(VEX_HERE, ASN_WRONG_TYPE, "Attempted to implicitly tag polymorphic object");
    }

    int decode_value(VEXASNCBuffer& in, unsigned long length) override {
        return this->decode_into(object(), in, length);
    }
    int encode_value(VEXASNBuffer& out) const override { return object().get_encoding(out); }

    bool encoding_primitive_permitted() const override { return object().encoding_primitive_permitted(); }
    bool encoding_constructed_permitted() const override { return object().encoding_constructed_permitted(); }
    bool encoding_indefinite_permitted() const override { return object().encoding_indefinite_permitted(); }
    bool is_constructed() const override { return object().is_constructed(); }
    void set_indefinite_length(bool indefinite) override { object().set_indefinite_length(indefinite); }
    bool is_indefinite_length() const override { return object().is_indefinite_length(); }
    bool should_generate_constructed() const override { return object().should_generate_constructed(); }
    bool is_present() const override { return object().is_present(); }

private:
    using VEXASNWrapper<VEXASNComposite, Inner>::object;
};
