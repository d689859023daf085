#include <vex/store/vexkeyitem.h>

#include <vex/runtime/vextrace.h>
#include <vex/x509/vexasnutility.h>

VEXKeyItem::VEXKeyItem(const VEXKRYKey& key, const VEXASNUTF8String& label)
    : VEXKeyItem(key, VEXASNUtility::getDEREncoding(label)) {}

VEXKeyItem::VEXKeyItem(const VEXKRYKey& key, const VEXBuffer& label) : VEXStoreItem(label), key_(key) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyItem::VEXKeyItem()");
}

VEXKeyItem::VEXKeyItem(const VEXKeyItem& other) : VEXStoreItem(other), key_(other.key_) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyItem::VEXKeyItem(VEXKeyItem&)");
}

VEXKeyItem& VEXKeyItem::operator=(const VEXKeyItem& other) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyItem::operator=(VEXKeyItem&)");
    VEXStoreItem::operator=(other);
    key_ = other.key_;
    return *this;
}

VEXKeyItem::~VEXKeyItem() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyItem::~VEXKeyItem()");
}

VEXKRYKey VEXKeyItem::getKey() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyItem::getKey()");
    return key_;
}

void VEXKeyItem::setKey(const VEXKRYKey& key) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyItem::setKey(VEXKRYKey&)");
    key_ = key;
}
