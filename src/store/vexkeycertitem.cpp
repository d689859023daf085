#include <vex/store/vexkeycertitem.h>

#include <vex/runtime/vextrace.h>
#include <vex/x509/vexasnutility.h>

namespace {

template <class Item>
Item withFlagsOf(const VEXStoreItem& source, Item item) {
    item.setTrusted(source.isTrusted());
    item.setDefault(source.isDefault());
    return item;
}

}  // namespace

VEXKeyCertItem::VEXKeyCertItem(const VEXKeyItem& key, const VEXCertItem& certificate,
                               const VEXASNUTF8String& label)
    : VEXStoreItem(VEXASNUtility::getDEREncoding(label)),
      key_(key.getKey()),
      certificate_(certificate.getCertificateDER()) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL,
                    "VEXKeyCertItem::VEXKeyCertItem(VEXKeyItem&,VEXCertItem&,VEXASNUTF8String&)");
}

VEXKeyCertItem::VEXKeyCertItem(const VEXKeyItem& key, const VEXCertItem& certificate)
    : VEXStoreItem(certificate.getLabel()),
      key_(key.getKey()),
      certificate_(certificate.getCertificateDER()) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL,
                    "VEXKeyCertItem::VEXKeyCertItem(VEXKeyItem&,VEXCertItem&,VEXASNUTF8String&)");
}

VEXKeyCertItem::VEXKeyCertItem(const VEXKRYKey& key, const VEXBuffer& certificateDER,
                               const VEXASNUTF8String& label)
    : VEXStoreItem(VEXASNUtility::getDEREncoding(label)), key_(key), certificate_(certificateDER) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL,
                    "VEXKeyCertItem::VEXKeyCertItem(VEXKRYKey&,VEXBuffer&,VEXASNUTF8String&)");
}

VEXKeyCertItem::VEXKeyCertItem(const VEXKRYKey& key, const VEXBuffer& certificateDER, const VEXBuffer& label)
    : VEXStoreItem(label), key_(key), certificate_(certificateDER) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertItem::VEXKeyCertItem()");
}

VEXKeyCertItem::VEXKeyCertItem(const VEXKeyCertItem& other)
    : VEXStoreItem(other), key_(other.key_), certificate_(other.certificate_) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertItem::VEXKeyCertItem(VEXKeyCertItem&)");
}

VEXKeyCertItem& VEXKeyCertItem::operator=(const VEXKeyCertItem& other) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertItem::operator=(VEXKeyCertItem&)");
    VEXStoreItem::operator=(other);
    key_ = other.key_;
    certificate_ = other.certificate_;
    return *this;
}

VEXKeyCertItem::~VEXKeyCertItem() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertItem::~VEXKeyCertItem()");
}

VEXKeyItem VEXKeyCertItem::getKeyItem() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertItem::getKeyItem()");
    VEXASNUTF8String label;
    return withFlagsOf(*this, VEXKeyItem(key_, getLabel(label)));
}

VEXCertItem VEXKeyCertItem::getCertItem() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertItem::getCertItem()");
    VEXASNUTF8String label;
    return withFlagsOf(*this, VEXCertItem(certificate_, getLabel(label)));
}

VEXKRYKey VEXKeyCertItem::getKey() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertItem::getKey()");
    return key_;
}

VEXBuffer VEXKeyCertItem::getCertificateDER() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertItem::getCertificateDER()");
    return certificate_;
}

VEXASNx509Certificate& VEXKeyCertItem::getCertificate(VEXASNx509Certificate& certificate) const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertItem::getCertificate(VEXASNx509Certificate&)");
    VEXASNUtility::setDEREncoding(certificate_.get(), certificate);
    return certificate;
}

void VEXKeyCertItem::setKey(const VEXKRYKey& key) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertItem::setKey(VEXKRYKey&)");
    key_ = key;
}

void VEXKeyCertItem::setKey(const VEXKeyItem& key) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertItem::setKey(VEXKeyItem&)");
    key_ = key.getKey();
}

void VEXKeyCertItem::setCertificate(const VEXASNx509Certificate& certificate) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertItem::setCertificate(VEXASNx509Certificate&)");
    certificate_ = VEXASNUtility::getDEREncoding(certificate);
}

void VEXKeyCertItem::setCertificate(const VEXCertItem& certificate) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertItem::setCertificate(VEXCertItem&");
    certificate_ = certificate.getCertificateDER();
}
