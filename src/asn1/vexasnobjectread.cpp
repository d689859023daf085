// The decoding half of VEXASNObject.

#include <vex/asn1/vexasnobject.h>

#include "asn1/contentreader.h"

namespace {

// A hook may change values while the parts that would report the change are held.
thread_local unsigned long hooksRun = 0;

}  // namespace

// Reads one element. The copy `start` is made before the preread hook runs, so a failed read also
// undoes any move the hook made. The postread hook runs after failures too, when the cursor is
// already back at `start`.
int VEXASNObject::read(VEXASNCBuffer& in) {
    const VEXASNCBuffer start = in;
    // Comes before the hook, so that this step does not wipe what the hook sets on the object.
    forget_element();
    run_preread(in);
    return run_postread(in, read_element(in, start));
}

void VEXASNObject::forget_element() {
    invalidate_value(VEXASN_INVALIDATE_ALL);
    state_.constructed = false;
    set_indefinite_length(false);
}

// Only a mismatch at the identifier can mean an absent element. Once the tag has matched, bad or
// missing length and content octets are failures even for an optional element.
int VEXASNObject::read_element(VEXASNCBuffer& in, const VEXASNCBuffer& start) {
    VEXASNHeader header;
    int status = find_identifier(header, in);
    if (status == ASN_NO_MORE_DATA || status == ASN_WRONG_TYPE) {
        in = start;
        return read_nothing(status);
    }
    if (status == 0)
        status = accept_header(header, in);
    if (status == 0)
        status = read_content(header, in);
    if (status != 0)
        in = start;
    return status;
}

int VEXASNObject::find_identifier(VEXASNHeader& header, VEXASNCBuffer& in) const {
    // End-of-contents octets belong to the enclosing element; not even an open type may take them.
    if (VEXASNCBuffer::check_EOC(in))
        return ASN_WRONG_TYPE;
    if (const int status = header.read_identifier(in))
        return status;
    return check_type(header.tag, header.tagClass) ? 0 : ASN_WRONG_TYPE;
}

// Absence of an optional or defaultable element is a success that consumes nothing. A mandatory
// one hands back the status of find_identifier, so ended input and a foreign tag stay distinct.
int VEXASNObject::read_nothing(int statusIfMandatory) {
    if (!is_optional() && !is_defaultable())
        return statusIfMandatory;
    discard_elements();
    return 0;
}

int VEXASNObject::accept_header(VEXASNHeader& header, VEXASNCBuffer& in) {
    take_identifier(header);
    if (header.constructed && !encoding_constructed_permitted())
        return ASN_MUST_BE_PRIMITIVE;
    if (!header.constructed && !encoding_primitive_permitted())
        return ASN_MUST_BE_CONSTRUCTED;
    if (const int status = header.read_length(in))
        return status;
    // A definite length is held against the octets that are left: 5 announced with 3 remaining
    // ends here, before any content is decoded.
    if (!header.indefinite)
        return header.length > in.size() ? ASN_NO_MORE_DATA : 0;
    if (!encoding_indefinite_permitted())
        return ASN_INDEFINITE_NOT_ALLOWED;
    // Must be set before the content is decoded, because a decode_value may ask for it.
    set_indefinite_length(true);
    return 0;
}

void VEXASNObject::take_identifier(const VEXASNHeader& header) {
    if (header.tag != tag_)
        set_tag(header.tag);
    if (header.tagClass != tagClass_)
        set_class(header.tagClass);
    state_.constructed = header.constructed;
}

int VEXASNObject::read_content(const VEXASNHeader& header, VEXASNCBuffer& in) {
    // End-of-contents octets that are spelled at length are no element either.
    if (header.is_universal(VEXASN_TAG_END_OF_CONTENTS) && !header.constructed && header.length == 0)
        return ASN_INVALID_ENCODING;
    int status = decode_held(in, header.length);
    // decode_value has to stop in front of the closing octets, which are consumed here. The value
    // becomes valid only once they have been found.
    if (status == 0 && header.indefinite)
        status = vex::skipEndOfContents(in);
    if (status == 0)
        set_value_valid();
    else
        invalidate_value(VEXASN_INVALIDATE_ALL);
    return status;
}

int VEXASNObject::decode_held(VEXASNCBuffer& in, unsigned long length) {
    // Released on return or exception, and so before read_content marks the value valid or
    // invalid.
    const Hold hold(*this);
    return decode_value(in, length);
}

// The inner object decodes content that stands under this object's header, so it must be told the
// form. Its own header checks and hooks are bypassed.
int VEXASNObject::decode_into(VEXASNObject& inner, VEXASNCBuffer& in, unsigned long length) {
    inner.state_.constructed = state_.constructed;
    if (const int status = inner.decode_held(in, length))
        return status;
    inner.set_value_valid();
    return 0;
}

VEXASNObject::Hooks& VEXASNObject::hooks() {
    // Allocated when the first hook is set. The run_ methods test for null, so an object without
    // hooks never needs the block.
    if (!hooks_)
        hooks_ = std::make_unique<Hooks>();
    return *hooks_;
}

int VEXASNObject::set_preread(PrereadHook hook) {
    hooks().preread = hook;
    return 0;
}

int VEXASNObject::set_postread(PostreadHook hook) {
    hooks().postread = hook;
    return 0;
}

// The count is kept per thread. Two readings on the same thread that differ tell that a hook ran
// in between.
unsigned long VEXASNObject::read_hooks_run() {
    return hooksRun;
}

void VEXASNObject::count_read_hook() {
    ++hooksRun;
}

// Counted before it runs, so that one which throws counts too.
void VEXASNObject::run_preread(VEXASNCBuffer& in) {
    if (!hooks_ || !hooks_->preread)
        return;
    count_read_hook();
    hooks_->preread(this, in);
}

int VEXASNObject::run_postread(VEXASNCBuffer& in, int status) {
    if (!hooks_ || !hooks_->postread)
        return status;
    count_read_hook();
    hooks_->postread(this, in, status);
    return status;
}
