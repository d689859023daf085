/*
 * Joins a key to the label and flags of VEXStoreItem, as a value to copy and assign.
 */
#pragma once

#include <vex/crypto/vexkrykey.h>
#include <vex/store/vexstoreitem.h>

/// A key with a label.
class VEXKeyItem : public VEXStoreItem {
public:
    VEXKeyItem() = default;
    VEXKeyItem(const VEXKRYKey& key, const VEXASNUTF8String& label);
    // The bytes 0C 02 61 62 are an encoded UTF8String and give the label "ab", as the plain text
    // 61 62 does.
    VEXKeyItem(const VEXKRYKey& key, const VEXBuffer& label);
    VEXKeyItem(const VEXKeyItem& other);
    VEXKeyItem& operator=(const VEXKeyItem& other);
    ~VEXKeyItem() override;

    VEX_IDENTITY(VEXKeyItem, VEXStoreItem)

    VEXKRYKey getKey() const;
    void setKey(const VEXKRYKey& key);

    void dump(std::ostream& out) const override;

private:
    VEXKRYKey key_;
};

class VEXKeyItemContainer : public VEXPointerList<VEXKeyItem> {
public:
    using VEXPointerList::VEXPointerList;
};
