#include <vex/asn1/vexasncomposite.h>

#include "asn1/contentreader.h"
#include "asn1/debugtext.h"
#include "asn1/eachchild.h"

#include <algorithm>

// The array of children

void VEXASNComposite::Children::relocate(unsigned int before, unsigned int behind) {
    const unsigned int capacity = std::max(before + size_ + behind, embeddedCapacity + 1);
    auto** block = new VEXASNObject*[capacity];
    std::copy(begin(), end(), block + before);
    release();
    block_ = block;
    capacity_ = capacity;
    first_ = before;
}

// Room at the other end is kept only up to the size, or a list that is used as a queue would grow without
// end.
void VEXASNComposite::Children::push_back(VEXASNObject* child) {
    if (room_behind() == 0)
        relocate(std::min(first_, size_), size_ + 1);
    slots()[size_++] = child;
}

void VEXASNComposite::Children::push_front(VEXASNObject* child) {
    if (first_ == 0)
        relocate(size_ + 1, std::min(room_behind(), size_));
    --first_;
    ++size_;
    slots()[0] = child;
}

void VEXASNComposite::Children::erase(unsigned int index) {
    if (index == 0)
        ++first_;
    else
        std::copy(slots() + index + 1, slots() + size_, slots() + index);
    --size_;
}

// Registration

int VEXASNComposite::register_child(VEXASNObject* child) {
    if (!child)
        return ASN_INVALID_PARAMETER;
    children_.push_back(child);
    adopt(*child);
    invalidate_encoding();
    if (!child->state_.quietRegister && !state_.held)
        check_valid(false);
    return 0;
}

int VEXASNComposite::register_child_before(VEXASNObject* child) {
    if (!child)
        return ASN_INVALID_PARAMETER;
    children_.push_front(child);
    adopt(*child);
    invalidate_encoding();
    check_valid(false);
    return 0;
}

void VEXASNComposite::register_children(std::initializer_list<VEXASNObject*> members) {
    children_.reserve(static_cast<unsigned int>(members.size()));
    for (VEXASNObject* member : members) {
        children_.push_back(member);
        adopt(*member);
    }
    invalidate_encoding();
    check_valid(false);
}

void VEXASNComposite::adopt(VEXASNObject& child) {
    child.parent_ = this;
    child.state_.standing = Standing::Omitted;
    if (state_.secure)
        child.set_secure(VEXASN_SECURE);
    if (!state_.held)
        set_standing(child, standing_of(child));
}

// Presence

VEXASNObject::Standing VEXASNComposite::standing_of(const VEXASNObject& child) {
    if (!child.is_valid(false))
        return Standing::Missing;
    return child.is_present() || child.is_defaultable() ? Standing::Filled : Standing::Omitted;
}

void VEXASNComposite::set_standing(VEXASNObject& child, Standing standing) {
    const auto change = [&](Standing counted) {
        return static_cast<int>(standing == counted) - static_cast<int>(child.state_.standing == counted);
    };
    missing_ += change(Standing::Missing);
    filled_ += change(Standing::Filled);
    child.state_.standing = standing;
}

void VEXASNComposite::count_part(VEXASNObject& part) {
    if (part.state_.standing != Standing::Unregistered)
        set_standing(part, standing_of(part));
}

bool VEXASNComposite::is_complete() {
    if (state_.held || state_.countsStale) {
        for (VEXASNObject* child : children_)
            set_standing(*child, standing_of(*child));
        state_.countsStale = false;
    }
    return missing_ == 0 && (filled_ > 0 || emptyPermitted_);
}

// A deep check passes over OPTIONAL children. They are valid either way, and deriving their presence anew
// would change what may be signed: it would drop an empty list that was read, or add one that was not.
void VEXASNComposite::check_valid(bool deep) {
    const auto isValid = [](const VEXASNObject* child) {
        return child->is_optional() || child->is_valid(true);
    };
    if (deep)
        state_.countsStale = true;
    update_presence((!deep || std::all_of(children_.begin(), children_.end(), isValid)) && is_complete());
}

bool VEXASNComposite::is_valid(bool deep) const {
    if (deep) {
        for (VEXASNObject* child : children_)
            if (!child->is_optional())
                child->check_valid(true);
        const_cast<VEXASNComposite*>(this)->check_valid(false);
    }
    return VEXASNObject::is_valid(deep);
}

int VEXASNComposite::set_empty_permitted(bool permitted) {
    emptyPermitted_ = permitted;
    check_valid(false);
    return 0;
}

// What is passed on to the children

void VEXASNComposite::invalidate_value(VEXASNInvalidateType type) {
    if (type != VEXASN_INVALIDATE_UP) {
        const Hold hold(*this);
        for (VEXASNObject* child : children_)
            child->invalidate_value(VEXASN_INVALIDATE_DOWN);
    }
    VEXASNObject::invalidate_value(VEXASN_INVALIDATE_UP);
}

void VEXASNComposite::discard_elements() {
    for (VEXASNObject* child : children_)
        child->discard_elements();
}

bool VEXASNComposite::has_unwritten_elements() const {
    return std::any_of(children_.begin(), children_.end(),
                       [](const VEXASNObject* child) { return child->has_unwritten_elements(); });
}

int VEXASNComposite::emptyi() {
    return vex::eachChild(children_, [](VEXASNObject& child) { return child.emptyi(); });
}

int VEXASNComposite::normalize() {
    return vex::eachChild(children_, [](VEXASNObject& child) { return child.normalize(); });
}

void VEXASNComposite::set_secure(VEXASNSecurityType security) {
    VEXASNObject::set_secure(security);
    if (security != VEXASN_SECURE)
        return;
    for (VEXASNObject* child : children_)
        child->set_secure(VEXASN_SECURE);
}

void VEXASNComposite::set_bug56mode(bool on) {
    for (VEXASNObject* child : children_)
        child->set_bug56mode(on);
}

int VEXASNComposite::display(VEXASNBuffer& out) const {
    vex::appendIdentifierText(out, "COMPOSITE-OBJECT", *this);
    out.append(" {");
    return vex::eachChild(children_, [&](const VEXASNObject& child) { return child.display(out); });
}

int VEXASNComposite::display_state_flags(VEXASNBuffer& out, int indentation) const {
    VEXASNObject::display_state_flags(out, indentation);
    return vex::eachChild(children_, [&](const VEXASNObject& child) {
        return child.display_state_flags(out, indentation + vex::indentationStep);
    });
}

bool VEXASNComposite::check_encode_flags() const {
    const auto isConsistent = [](const VEXASNObject* child) {
        return (child->is_optional() && !child->is_present()) || child->check_encode_flags(true);
    };
    return !is_encoding_valid() || std::all_of(children_.begin(), children_.end(), isConsistent);
}

// The elements of a list

int VEXASNComposite::decode_elements(VEXASNCBuffer& in, unsigned long length, MakeElement make) {
    emptyi();
    const int status = read_elements(in, length, make);
    // No element of input that failed may be reached afterwards.
    if (status != 0)
        emptyi();
    return status;
}

int VEXASNComposite::read_elements(VEXASNCBuffer& in, unsigned long length, MakeElement make) {
    vex::ContentReader content(in, length, is_indefinite_length());
    while (content.hasMore())
        if (const int status = read_new_element(content.rest(), make(get_security())))
            return status;
    if (!state_.held)
        check_valid(false);
    return content.finish();
}

int VEXASNComposite::read_new_element(VEXASNCBuffer& in, std::unique_ptr<VEXASNObject> element) {
    const unsigned long before = in.size();
    if (const int status = element->read(in))
        return status;
    if (in.size() == before)
        return ASN_WRONG_TYPE;
    if (const int status = register_child(element.get()))
        return status;
    static_cast<void>(element.release());
    return 0;
}

int VEXASNComposite::delete_element(unsigned int index) {
    const std::unique_ptr<VEXASNObject> element(get_child(index));
    if (!element)
        return ASN_INVALID_PARAMETER;
    set_standing(*element, Standing::Unregistered);
    children_.erase(index);
    invalidate_encoding();
    if (!children_.empty())
        check_valid(false);
    return 0;
}

void VEXASNComposite::delete_elements() {
    // Last to first, as members go. In the other order the allocator hands a long list's pages back to the
    // system, and faulting them in again for the next one costs several times as much as decoding it.
    for (unsigned int index = children_.size(); index > 0; --index)
        delete get_child(index - 1);
    children_.clear();
    missing_ = filled_ = 0;
}
