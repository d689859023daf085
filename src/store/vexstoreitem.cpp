#include <vex/store/vexstoreitem.h>

#include <vex/asn1/vexasnstatus.h>
#include <vex/runtime/vextrace.h>
#include <vex/x509/vexasnutility.h>

#include "runtime/hex.h"

#include <string>
#include <utility>

namespace {

VEXBuffer encodedLabel(const VEXBuffer& bytes) {
    VEXASNUTF8String label;
    VEXASNCBuffer in = bytes.get();
    if (label.read(in) == 0)
        return bytes;
    VEX_ASN_CHECK(label.set_value(bytes.get()));
    return VEXASNUtility::getDEREncoding(label);
}

/// The text, and true; or, where the string does not yield UTF-8, "0x" and the hex digits of its encoding.
std::pair<VEXString, bool> readText(const VEXBuffer& labelDER) {
    const auto label = vex::decoded<VEXASNUTF8String>(labelDER);
    VEXASNBuffer text;
    if (label->get_value_UTF8(text) == 0)
        return {VEXString(std::string(text.chars())), true};
    return {VEXString("0x" + vex::hexOf(VEXASNUtility::getDEREncoding(*label).get())), false};
}

VEXString textOf(const VEXBuffer& labelDER) {
    return readText(labelDER).first;
}

}  // namespace

VEXStoreItem::VEXStoreItem(const VEXBuffer& label) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXStoreItem::VEXStoreItem()");
    setLabel(label);
}

VEXStoreItem::VEXStoreItem(const VEXStoreItem& other) : VEXStoreItem(other.label_) {
    default_ = other.default_;
    trusted_ = other.trusted_;
}

VEXStoreItem& VEXStoreItem::operator=(const VEXStoreItem& other) {
    if (this == &other)
        return *this;
    setLabel(other.label_);
    default_ = other.default_;
    trusted_ = other.trusted_;
    return *this;
}

VEXStoreItem::~VEXStoreItem() = default;

void VEXStoreItem::dump(std::ostream& out) const {
    // Escaped as the names of a dump are, so that a label cannot forge the lines after it. A text that begins
    // with "0x", as the hex digits of a label without UTF-8 do, has its "0" escaped, so that the two read
    // apart.
    const auto [text, isText] = readText(label_);
    std::string escaped = vex::withHexPairs(VEXASNCBuffer(text.view()), true);
    if (isText && escaped.compare(0, 2, "0x") == 0)
        escaped.replace(0, 1, "\\30");
    VEXString(escaped).display(out << " Label[")
        << ']' << (isTrusted() ? "!" : "") << (isDefault() ? "*" : "");
}

VEXASNUTF8String& VEXStoreItem::getLabel(VEXASNUTF8String& label) const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXStoreItem::getLabel(VEXASNUTF8String&)");
    VEXASNUtility::setDEREncoding(label_.get(), label);
    return label;
}

VEXBuffer VEXStoreItem::getLabel() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXStoreItem::getLabel()");
    return VEXASNCBuffer(getLabelAsString().view());
}

VEXBuffer VEXStoreItem::getLabelDER() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXStoreItem::getLabel()");
    return label_;
}

VEXString VEXStoreItem::getLabelAsString() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXStoreItem::getLabelAsString()");
    return textOf(label_);
}

void VEXStoreItem::setLabel(const VEXASNUTF8String& label) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXStoreItem::setLabel(VEXASNUTF8String&)");
    label_ = VEXASNUtility::getDEREncoding(label);
}

void VEXStoreItem::setLabel(const VEXBuffer& label) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXStoreItem::setLabel()");
    label_ = encodedLabel(label);
}

bool VEXStoreItem::isTrusted() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXStoreItem::isTrusted()");
    return trusted_;
}

void VEXStoreItem::setTrusted(bool value) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXStoreItem::setTrusted()");
    trusted_ = value;
}

bool VEXStoreItem::isDefault() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXStoreItem::isDefault()");
    return default_;
}

void VEXStoreItem::setDefault(bool value) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXStoreItem::setDefault()");
    default_ = value;
}
