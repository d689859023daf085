/*
 * Holds a value of open type in one of two ways: as raw content octets, or through a syntax object
 * attached with set_syntax(). While a syntax is attached, the raw getters, setters and content
 * coders refuse with ASN_SPECIFIC_SYNTAX_ESTABLISHED, and reading, writing, the written tag and
 * presence follow that object. The preparse and preencode hooks run before the syntax is looked
 * at, so a hook can choose it for the element at hand.
 */
#include <vex/asn1/vexasnany.h>

#include "asn1/valueview.h"

int VEXASNAny::get_view(VEXASNCBuffer& content) const {
    if (syntax_)
        return ASN_SPECIFIC_SYNTAX_ESTABLISHED;
    const auto* source = value_or_default(*this);
    if (!source)
        return ASN_VALUE_NOT_SET;
    content = source->content_.view();
    return 0;
}

int VEXASNAny::get_value(unsigned char*& content, unsigned long& length) const {
    note_writable();
    return vex::getPointerAndCount(*this, content, length);
}

int VEXASNAny::set_value(const unsigned char* content, unsigned long length) {
    if (syntax_)
        return ASN_SPECIFIC_SYNTAX_ESTABLISHED;
    // A null pointer with length 0 is accepted, and sets an empty value.
    if (!content && length != 0)
        return ASN_INVALID_VALUE;
    invalidate_value(VEXASN_INVALIDATE_ALL);
    content_.assign({content, length});
    set_value_valid();
    return 0;
}

int VEXASNAny::set_syntax(VEXASNObject* syntax) {
    if (syntax_) {
        // The former object is only detached here, not deleted. Passing null stops after this step
        // and returns to raw content, with no value set.
        syntax_->set_parent(nullptr);
        // The presence was the syntax object's; the octets of an earlier value must not come back with it.
        invalidate_value(VEXASN_INVALIDATE_ALL);
    }
    syntax_ = syntax;
    if (!syntax_)
        return 0;
    syntax_->set_parent(this);
    // Only the secure setting is handed down. An object that is secure already is not made plain
    // by a parent that isn't.
    if (state_.secure)
        syntax_->set_secure(VEXASN_SECURE);
    invalidate_encoding();
    check_valid(false);
    return 0;
}

int VEXASNAny::set_preparse(SyntaxHook hook) {
    preparse_ = hook;
    return 0;
}

int VEXASNAny::set_preencode(SyntaxHook hook) {
    preencode_ = hook;
    return 0;
}

void VEXASNAny::check_valid(bool /*deep*/) {
    // With a syntax attached, this object counts as present exactly when the syntax object is
    // valid. Raw content keeps the presence it has.
    if (syntax_)
        update_presence(syntax_->is_valid(false));
}

void VEXASNAny::invalidate_value(VEXASNInvalidateType type) {
    // A change reported upwards is not sent back down, so the syntax object keeps its value then.
    if (syntax_ && type != VEXASN_INVALIDATE_UP) {
        const Hold hold(*this);
        syntax_->invalidate_value(VEXASN_INVALIDATE_DOWN);
    }
    VEXASNObject::invalidate_value(type);
}

void VEXASNAny::set_secure(VEXASNSecurityType security) {
    content_.set_secure(security);
    VEXASNObject::set_secure(security);
    if (syntax_ && security == VEXASN_SECURE)
        syntax_->set_secure(VEXASN_SECURE);
}

void VEXASNAny::discard_elements() {
    if (syntax_)
        syntax_->discard_elements();
}

bool VEXASNAny::has_unwritten_elements() const {
    return syntax_ && syntax_->has_unwritten_elements();
}

VEXASNObject::ClassAndNumber VEXASNAny::written_tag() const {
    return syntax_ ? syntax_->written_tag() : VEXASNObject::written_tag();
}

int VEXASNAny::read(VEXASNCBuffer& in) {
    const VEXASNCBuffer start = in;
    run_preread(in);
    if (preparse_)
        count_read_hook();
    // A hook that fails ends the read before an element is taken, and run_postread() is not
    // reached.
    if (const int status = preparse_ ? preparse_(this) : 0)
        return status;
    // Tested after the hook, so a syntax attached there already reads this element.
    if (syntax_)
        return run_postread(in, syntax_->read(in));
    forget_element();
    return run_postread(in, read_element(in, start));
}

int VEXASNAny::write(VEXASNBuffer& out) const {
    // The hook gets a writable object even from a const write, since it may have to attach a
    // syntax before the encoding.
    if (const int status = preencode_ ? preencode_(const_cast<VEXASNAny*>(this)) : 0)
        return status;
    // The content it holds is what it writes, so the length octets are known beforehand.
    return syntax_ ? syntax_->write(out) : write_expecting(out, content_.size());
}

int VEXASNAny::decode_value(VEXASNCBuffer& in, unsigned long length) {
    if (syntax_)
        return ASN_SPECIFIC_SYNTAX_ESTABLISHED;
    state_.generateConstructed = is_constructed();
    return content_.take_from(in, length);
}

int VEXASNAny::encode_value(VEXASNBuffer& out) const {
    if (syntax_)
        return ASN_SPECIFIC_SYNTAX_ESTABLISHED;
    return is_present() ? content_.append_to(out) : ASN_VALUE_NOT_SET;
}
