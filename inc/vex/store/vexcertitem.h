#pragma once

#include <vex/store/vexstoreitem.h>
#include <vex/x509/vexasnx509certificate.h>

/// A certificate with a label.
class VEXCertItem : public VEXStoreItem {
public:
    VEXCertItem() = default;
    VEXCertItem(const VEXASNx509Certificate& certificate, const VEXASNUTF8String& label);
    VEXCertItem(const VEXASNx509Certificate& certificate, const VEXBuffer& label);
    /// The bytes are not looked at until the certificate is asked for.
    VEXCertItem(const VEXBuffer& certificateDER, const VEXASNUTF8String& label);
    VEXCertItem(const VEXBuffer& certificateDER, const VEXBuffer& label);
    VEXCertItem(const VEXCertItem& other);
    VEXCertItem& operator=(const VEXCertItem& other);
    ~VEXCertItem() override;

    VEX_IDENTITY(VEXCertItem, VEXStoreItem)

    VEXBuffer getCertificateDER() const;
    /// Decodes into `certificate` and returns it.
    VEXASNx509Certificate& getCertificate(VEXASNx509Certificate& certificate) const;
    void setCertificate(const VEXASNx509Certificate& certificate);

    /// Shows the subject, the issuer, and the serial number if it fits into 32 bits.
    void dump(std::ostream& out) const override;

private:
    VEXBuffer certificate_;
};

class VEXCertItemContainer : public VEXPointerList<VEXCertItem> {
public:
    using VEXPointerList::VEXPointerList;
};
