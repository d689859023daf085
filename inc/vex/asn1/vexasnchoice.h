#pragma once

#include <vex/asn1/vexasncomposite.h>

/// CHOICE (X.690, 8.13): its children are the alternatives, and its encoding is the selected one's. It is
/// present while that one is valid. Setting the value of an alternative does not select it.
class VEXASNChoice : public VEXASNComposite {
public:
    static constexpr int noSelection = -1;

    explicit VEXASNChoice(VEXASNSecurityType security = VEXASN_NORMAL) : VEXASNComposite(security) {}
    explicit VEXASNChoice(unsigned int capacity, VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNComposite(capacity, security) {}

    /// ASN_SELECTION_OUT_OF_RANGE, and no change, when there is no such alternative.
    int select(unsigned int index);
    /// The index of the selected alternative, or `noSelection`.
    int selected() const { return selected_; }

    /// Selects the first alternative that reads. When none does, ASN_WRONG_TYPE whatever their reasons, or
    /// 0 if the CHOICE may be absent.
    int read(VEXASNCBuffer& in) override;
    /// ASN_NO_SELECTION when there is something to write but no alternative is selected.
    int write(VEXASNBuffer& out) const override;

    /// A CHOICE has no identifier or content of its own: these throw VEXASNException ASN_WRONG_TYPE.
    void set_tag(unsigned long tag) override;
    int decode_value(VEXASNCBuffer& in, unsigned long length) override;
    int encode_value(VEXASNBuffer& out) const override;
    /// Stores a tag, which takes no part in the encoding.
    virtual void set_tag_unchecked(unsigned long tag);

    void check_valid(bool deep) override;
    using VEXASNComposite::get_encoding;
    int get_encoding(VEXASNBuffer& out) const override;
    bool is_polymorphic() const override { return true; }
    int normalize() override;
    bool is_encoding_valid() const override;
    /// Tags count here, since they are what tells alternatives apart.
    bool is_default_value() const override;
    using VEXASNComposite::check_encode_flags;
    bool check_encode_flags() const override;
    int display_state_flags(VEXASNBuffer& out, int indentation) const override;

private:
    bool has_unwritten_elements() const override;
    ClassAndNumber written_tag() const override;

    /// Null without a selection.
    VEXASNObject* alternative() const { return get_child(static_cast<unsigned int>(selected_)); }
    void try_alternatives(VEXASNCBuffer& in);

    int selected_ = noSelection;
};
