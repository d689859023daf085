#include <vex/store/vexcertitem.h>

#include <vex/runtime/vextrace.h>
#include <vex/x509/vexasnutility.h>

VEXCertItem::VEXCertItem(const VEXASNx509Certificate& certificate, const VEXASNUTF8String& label)
    : VEXStoreItem(VEXASNUtility::getDEREncoding(label)),
      certificate_(VEXASNUtility::getDEREncoding(certificate)) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL,
                    "VEXCertItem::VEXCertItem(VEXASNx509Certificate&,VEXASNUTF8String&)");
}

VEXCertItem::VEXCertItem(const VEXASNx509Certificate& certificate, const VEXBuffer& label)
    : VEXStoreItem(label), certificate_(VEXASNUtility::getDEREncoding(certificate)) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXCertItem::VEXCertItem(VEXASNx509Certificate&,VEXBuffer&)");
}

VEXCertItem::VEXCertItem(const VEXBuffer& certificateDER, const VEXASNUTF8String& label)
    : VEXStoreItem(VEXASNUtility::getDEREncoding(label)), certificate_(certificateDER) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXCertItem::VEXCertItem(VEXBuffer&,VEXASNUTF8String&)");
}

VEXCertItem::VEXCertItem(const VEXBuffer& certificateDER, const VEXBuffer& label)
    : VEXStoreItem(label), certificate_(certificateDER) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXCertItem::VEXCertItem(VEXBuffer&,VEXBuffer&)");
}

VEXCertItem::VEXCertItem(const VEXCertItem& other) : VEXStoreItem(other), certificate_(other.certificate_) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXCertItem::VEXCertItem(VEXCertItem&)");
}

VEXCertItem& VEXCertItem::operator=(const VEXCertItem& other) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXCertItem::operator=(VEXCertItem&)");
    VEXStoreItem::operator=(other);
    certificate_ = other.certificate_;
    return *this;
}

VEXCertItem::~VEXCertItem() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXCertItem::~VEXCertItem()");
}

VEXBuffer VEXCertItem::getCertificateDER() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXCertItem::getCertificateDER()");
    return certificate_;
}

VEXASNx509Certificate& VEXCertItem::getCertificate(VEXASNx509Certificate& certificate) const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXCertItem::getCertificate(VEXASNx509Certificate&)");
    VEXASNUtility::setDEREncoding(certificate_.get(), certificate);
    return certificate;
}

void VEXCertItem::setCertificate(const VEXASNx509Certificate& certificate) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXCertItem::setCertificate(VEXASNx509Certificate&)");
    certificate_ = VEXASNUtility::getDEREncoding(certificate);
}
