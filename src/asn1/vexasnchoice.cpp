#include <vex/asn1/vexasnchoice.h>

#include <vex/runtime/vexexception.h>

#include "asn1/debugtext.h"

int VEXASNChoice::select(unsigned int index) {
    if (index >= children().size())
        return ASN_SELECTION_OUT_OF_RANGE;
    if (static_cast<int>(index) == selected_)
        return 0;
    selected_ = static_cast<int>(index);
    invalidate_encoding();
    check_valid(true);
    return 0;
}

void VEXASNChoice::check_valid(bool deep) {
    if (alternative())
        update_presence(alternative()->is_valid(deep));
}

int VEXASNChoice::read(VEXASNCBuffer& in) {
    run_preread(in);
    selected_ = noSelection;
    invalidate_value(VEXASN_INVALIDATE_ALL);
    try_alternatives(in);
    if (!alternative())
        return run_postread(in, read_nothing(ASN_WRONG_TYPE));
    set_value_valid();
    return run_postread(in, 0);
}

void VEXASNChoice::try_alternatives(VEXASNCBuffer& in) {
    const Hold hold(*this);
    for (unsigned int index = 0; index < children().size(); ++index) {
        if (selected_ == noSelection && get_child(index)->read(in) == 0)
            selected_ = static_cast<int>(index);
        else
            get_child(index)->discard_elements();
    }
}

int VEXASNChoice::write(VEXASNBuffer& out) const {
    if (is_omitted())
        return write_nothing();
    return alternative() ? alternative()->write(out) : ASN_NO_SELECTION;
}

int VEXASNChoice::get_encoding(VEXASNBuffer& out) const {
    return is_present() && alternative() ? alternative()->get_encoding(out)
                                         : VEXASNComposite::get_encoding(out);
}

bool VEXASNChoice::is_default_value() const {
    if (!is_defaultable())
        return false;
    return !is_present() || (alternative() && compare(*alternative(), *get_default_value()) == 0);
}

bool VEXASNChoice::has_unwritten_elements() const {
    return alternative() && alternative()->has_unwritten_elements();
}

VEXASNObject::ClassAndNumber VEXASNChoice::written_tag() const {
    return alternative() ? alternative()->written_tag() : VEXASNObject::written_tag();
}

int VEXASNChoice::normalize() {
    return alternative() ? alternative()->normalize() : 0;
}

bool VEXASNChoice::is_encoding_valid() const {
    return alternative() && alternative()->is_encoding_valid();
}

bool VEXASNChoice::check_encode_flags() const {
    return !is_encoding_valid() || alternative()->check_encode_flags(true);
}

int VEXASNChoice::display_state_flags(VEXASNBuffer& out, int indentation) const {
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): the composite would list the alternatives unmarked.
    VEXASNObject::display_state_flags(out, indentation);
    int index = 0;
    for (const VEXASNObject* child : children()) {
        if (index++ == selected_) {
            vex::appendSpaces(out, indentation + 1);
            out.append("SELECTED:\n");
        }
        child->display_state_flags(out, indentation + vex::indentationStep);
    }
    return 0;
}

void VEXASNChoice::set_tag(unsigned long /*tag*/) {
    throw VEXASNException(VEX_HERE, ASN_WRONG_TYPE,
                          "VEXASNChoice::set_tag() called, can't change tag of ASN.1 CHOICE object");
}

void VEXASNChoice::set_tag_unchecked(unsigned long tag) {
    VEXASNObject::set_tag(tag);
}

int VEXASNChoice::decode_value(VEXASNCBuffer& /*in*/, unsigned long /*length*/) {
    throw VEXASNException(VEX_HERE, ASN_WRONG_TYPE, "VEXASNChoice::decode_value() called");
}

int VEXASNChoice::encode_value(VEXASNBuffer& /*out*/) const {
    throw VEXASNException(VEX_HERE, ASN_WRONG_TYPE, "VEXASNChoice::encode_value() called");
}
