#pragma once

#include <vex/asn1/vexasncharstring.h>
#include <vex/asn1/vexpointerlist.h>
#include <vex/runtime/vexbuffer.h>
#include <vex/runtime/vexidentity.h>

#include <iosfwd>

/// What every item of a store has: a label and two flags.
///
/// Items are values. They keep their content encoded, share those bytes with their copies, and decode them on
/// every request. What cannot be decoded or encoded throws VEXASNException, and leaves the item as it was.
class VEXStoreItem {
public:
    /// Has no label yet: asking for its text throws ASN_NO_MORE_DATA.
    VEXStoreItem() = default;
    /// Takes the label as `setLabel` does.
    explicit VEXStoreItem(const VEXBuffer& label);
    /// The copy of an item without a label has the empty text as its label.
    VEXStoreItem(const VEXStoreItem& other);
    VEXStoreItem& operator=(const VEXStoreItem& other);

    /// Describes the item for people, without its private key. Here: " Label[text]", then "!" if it is
    /// trusted and "*" if it is the default. The label's text is escaped as getRFC2253String escapes names,
    /// and a text that begins with "0x" has that "0" escaped too, so that it reads apart from the hex digits
    /// of a label that does not yield UTF-8.
    virtual void dump(std::ostream& out) const;
    virtual ~VEXStoreItem();

    VEX_ROOT_IDENTITY(VEXStoreItem)

    VEXASNUTF8String& getLabel(VEXASNUTF8String& label) const;
    /// The bytes of `getLabelAsString`.
    VEXBuffer getLabel() const;
    /// The label as an encoded UTF8String.
    VEXBuffer getLabelDER() const;
    /// The text; or, when the string does not yield UTF-8, "0x" and the hex digits of its encoding.
    VEXString getLabelAsString() const;

    void setLabel(const VEXASNUTF8String& label);
    /// Bytes that begin with an encoded UTF8String are taken as the encoding, and any others as the text.
    void setLabel(const VEXBuffer& label);

    bool isTrusted() const;
    void setTrusted(bool value);
    bool isDefault() const;
    void setDefault(bool value);

private:
    VEXBuffer label_;
    bool default_ = false;
    bool trusted_ = false;
};
