#pragma once

#include <vex/store/vexcertitem.h>
#include <vex/store/vexkeyitem.h>

/// A certificate with its private key. Nothing checks that the two belong together.
class VEXKeyCertItem : public VEXStoreItem {
public:
    VEXKeyCertItem() = default;
    /// Takes neither item's flags.
    VEXKeyCertItem(const VEXKeyItem& key, const VEXCertItem& certificate, const VEXASNUTF8String& label);
    /// Takes the certificate's label, and neither item's flags.
    VEXKeyCertItem(const VEXKeyItem& key, const VEXCertItem& certificate);
    VEXKeyCertItem(const VEXKRYKey& key, const VEXBuffer& certificateDER, const VEXASNUTF8String& label);
    VEXKeyCertItem(const VEXKRYKey& key, const VEXBuffer& certificateDER, const VEXBuffer& label);
    VEXKeyCertItem(const VEXKeyCertItem& other);
    VEXKeyCertItem& operator=(const VEXKeyCertItem& other);
    ~VEXKeyCertItem() override;

    VEX_IDENTITY(VEXKeyCertItem, VEXStoreItem)

    /// Each half, with this item's label and flags.
    VEXKeyItem getKeyItem() const;
    VEXCertItem getCertItem() const;

    VEXKRYKey getKey() const;
    VEXBuffer getCertificateDER() const;
    /// Decodes into `certificate` and returns it.
    VEXASNx509Certificate& getCertificate(VEXASNx509Certificate& certificate) const;

    /// These leave the label and the flags alone.
    void setKey(const VEXKRYKey& key);
    void setKey(const VEXKeyItem& key);
    void setCertificate(const VEXASNx509Certificate& certificate);
    void setCertificate(const VEXCertItem& certificate);

    void dump(std::ostream& out) const override;

private:
    VEXKRYKey key_;
    VEXBuffer certificate_;
};

class VEXKeyCertItemContainer : public VEXPointerList<VEXKeyCertItem> {
public:
    using VEXPointerList::VEXPointerList;
};
