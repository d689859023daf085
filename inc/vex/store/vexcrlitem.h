#pragma once

#include <vex/store/vexstoreitem.h>
#include <vex/x509/vexasncertificatelist.h>

/// A certificate revocation list with a label.
class VEXCrlItem : public VEXStoreItem {
public:
    VEXCrlItem() = default;
    VEXCrlItem(const VEXASNCertificateList& crl, const VEXASNUTF8String& label);
    VEXCrlItem(const VEXASNCertificateList& crl, const VEXBuffer& label);
    VEXCrlItem(const VEXCrlItem& other);
    VEXCrlItem& operator=(const VEXCrlItem& other);
    ~VEXCrlItem() override;

    VEX_IDENTITY(VEXCrlItem, VEXStoreItem)

    VEXBuffer getCrlDER() const;
    /// Decodes into `crl` and returns it.
    VEXASNCertificateList& getCrl(VEXASNCertificateList& crl) const;
    void setCrl(const VEXASNCertificateList& crl);

    /// Shows the issuer, the two times in UTC, and every revoked serial number.
    void dump(std::ostream& out) const override;

private:
    VEXBuffer crl_;
};

class VEXCrlItemContainer : public VEXPointerList<VEXCrlItem> {
public:
    using VEXPointerList::VEXPointerList;
};
