#include <vex/asn1/vexasnobject.h>

#include <vex/runtime/vexexception.h>

#include "asn1/debugtext.h"

VEX_ASN_DEFINE_IDENTITY(VEXASNObject)

VEXASNObject::~VEXASNObject() = default;

// Presence

void VEXASNObject::check_valid(bool /*deep*/) {}

void VEXASNObject::invalidate_value(VEXASNInvalidateType type) {
    state_.present = false;
    invalidate_encoding();
    if (type == VEXASN_INVALIDATE_DOWN)
        report_standing();
    else
        have_parent_check();
}

void VEXASNObject::set_value_valid() {
    state_.present = true;
    invalidate_encoding();
    have_parent_check();
}

// The object's own flag, not `is_present`, tells whether its parent knows of the change: an implicit tag
// answers with the presence of its inner object, which has changed already.
void VEXASNObject::update_presence(bool present) {
    if (present && !state_.present)
        set_value_valid();
    else if (!present && state_.present)
        invalidate_value(VEXASN_INVALIDATE_UP);
}

bool VEXASNObject::is_valid(bool /*deep*/) const {
    return is_present() || is_defaultable() || is_optional();
}

int VEXASNObject::empty() {
    emptyi();
    invalidate_value(VEXASN_INVALIDATE_ALL);
    check_valid(false);
    return 0;
}

int VEXASNObject::emptyi() {
    return 0;
}

int VEXASNObject::normalize() {
    return 0;
}

// Parent and parts

void VEXASNObject::set_parent(VEXASNObject* parent) {
    if (parent != parent_)
        state_.standing = Standing::Unregistered;
    parent_ = parent;
}

void VEXASNObject::report_standing() {
    if (parent_listens())
        parent_->count_part(*this);
}

void VEXASNObject::have_parent_check() {
    if (!parent_listens())
        return;
    parent_->count_part(*this);
    parent_->check_valid(false);
}

void VEXASNObject::count_part(VEXASNObject& /*part*/) {}

void VEXASNObject::discard_elements() {}

bool VEXASNObject::has_unwritten_elements() const {
    return false;
}

unsigned int VEXASNObject::get_child_count() const {
    throw VEXASNException(VEX_HERE, ASN_WRONG_TYPE,
                          "VEXASNObject::get_child_count() invoked on non-composite object");
}

// Identifier and marks

bool VEXASNObject::check_type(unsigned long tag, int tagClass) const {
    return tag == tag_ && tagClass == tagClass_;
}

VEXASNObject::ClassAndNumber VEXASNObject::written_tag() const {
    return {tagClass_, tag_};
}

void VEXASNObject::set_tag(unsigned long tag) {
    tag_ = static_cast<unsigned int>(tag);
    invalidate_encoding();
}

void VEXASNObject::set_class(int tagClass) {
    tagClass_ = tagClass;
    invalidate_encoding();
}

void VEXASNObject::set_generate_constructed(bool constructed) {
    state_.generateConstructed = constructed;
    invalidate_encoding();
}

int VEXASNObject::set_optional(bool optional) {
    state_.optional = optional;
    invalidate_encoding();
    report_standing();
    return 0;
}

int VEXASNObject::set_default_value(VEXASNObject* value) {
    if (value != default_.get())
        default_.reset(value);
    if (value)
        value->set_parent(this);
    invalidate_encoding();
    report_standing();
    return 0;
}

void VEXASNObject::set_secure(VEXASNSecurityType security) {
    const bool becomesSecure = security == VEXASN_SECURE && !state_.secure;
    state_.secure = security == VEXASN_SECURE;
    if (becomesSecure && parent_)
        parent_->note_part(PartNotice::SECURE);
}

void VEXASNObject::note_part(PartNotice notice) {
    if (parent_ && (notice != PartNotice::SECURE || !state_.secure))
        parent_->note_part(notice);
}

void VEXASNObject::set_bug56mode(bool on) {
    state_.bug56mode = on;
    invalidate_encoding();
}

// Debugging

int VEXASNObject::display(VEXASNBuffer& out) const {
    if (is_present()) {
        vex::appendIdentifierText(out, "OBJECT", *this);
        return out.append("\n");
    }
    if (!is_defaultable())
        return ASN_VALUE_NOT_SET;
    out.append("Default:");
    return get_default_value()->display(out);
}

int VEXASNObject::display_state_flags(VEXASNBuffer& out, int indentation) const {
    const auto appendFlag = [&out](const char* label, bool flag) {
        out.append(label);
        out.append(flag ? "Y" : "N");
    };
    vex::appendSpaces(out, indentation);
    appendFlag("VEXASNObject(valid=", is_valid(false));
    appendFlag(", present=", is_present());
    appendFlag(", optional=", is_optional());
    appendFlag(", defaultable=", is_defaultable());
    appendFlag(", enc_valid=", is_encoding_valid());
    return out.append(")\n");
}

bool VEXASNObject::check_encode_flags(bool expected) const {
    return is_encoding_valid() == expected && check_encode_flags();
}

bool VEXASNObject::check_encode_flags() const {
    return true;
}
