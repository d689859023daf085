#pragma once

#include <vex/asn1/vexasncomposite.h>
#include <vex/asn1/vexasniterator.h>

#include <memory>

/// What SEQUENCE OF and SET OF have in common. A list owns its elements, and creates them with its own
/// security setting. A new list is present and empty.
///
/// A list with an incomplete element is never left out in silence: `write` gives ASN_VALUE_NOT_SET even where
/// the list, or a structure around it, is OPTIONAL. To be rid of a list, `empty` it.
template <class Base, class Element>
class VEXASNList : public Base {
public:
    using iterator = VEXASNIterator<const VEXASNList, Element>;
    using const_iterator = VEXASNIterator<const VEXASNList, const Element>;

    explicit VEXASNList(VEXASNSecurityType security = VEXASN_NORMAL) : Base(security) {
        VEXASNObject::set_value_valid();
    }
    ~VEXASNList() override { this->delete_elements(); }

    /// ASN_INVALID_PARAMETER when there is no such element. Deleting the only one leaves presence as it is.
    virtual int delete_child(unsigned int index) { return this->delete_element(index); }
    /// Adds a new element, at the end or at the front, for the caller to fill. It stays the list's.
    virtual Element* add_child() { return add_with(&VEXASNComposite::register_child); }
    virtual Element* add_child_before() { return add_with(&VEXASNComposite::register_child_before); }

    /// Null when there is no such element.
    Element* get_child(unsigned int index) const { return static_cast<Element*>(Base::get_child(index)); }
    Element* operator[](unsigned int index) const { return get_child(index); }

    iterator begin() { return {*this, 0}; }
    iterator end() { return {*this, this->children().size()}; }
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, this->children().size()}; }

    /// An element that reads without consuming anything gives ASN_WRONG_TYPE.
    int decode_value(VEXASNCBuffer& in, unsigned long length) override {
        return this->decode_elements(in, length, &make_element);
    }
    /// Deletes every element.
    int emptyi() override {
        this->delete_elements();
        this->invalidate_encoding();
        return 0;
    }

private:
    static std::unique_ptr<VEXASNObject> make_element(VEXASNSecurityType security) {
        return std::make_unique<Element>(security);
    }

    Element* add_with(int (VEXASNComposite::*registration)(VEXASNObject*)) {
        auto element = std::make_unique<Element>(this->get_security());
        return (this->*registration)(element.get()) == 0 ? element.release() : nullptr;
    }

    void discard_elements() override { this->delete_elements(); }
    bool has_unwritten_elements() const override { return !this->is_present() && !this->children().empty(); }
};

/// SEQUENCE OF (X.690, 8.10).
template <class Element>
class VEXASNSequenceOf : public VEXASNList<VEXASNSequence, Element> {
public:
    explicit VEXASNSequenceOf(VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNList<VEXASNSequence, Element>(security) {}

    /// An OPTIONAL list is absent, and so left out, while it has no element.
    int set_optional(bool optional) override {
        if (optional)
            this->set_empty_permitted(false);
        return VEXASNSequence::set_optional(optional);
    }
};

/// SET OF (X.690, 8.12). Elements of one tag are written in list order, not sorted by their encodings, so
/// that what was signed is reproduced. An empty list is written even when it is OPTIONAL.
template <class Element>
class VEXASNSetOf : public VEXASNList<VEXASNSet, Element> {
public:
    explicit VEXASNSetOf(VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNList<VEXASNSet, Element>(security) {}
};
