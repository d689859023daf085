#include <vex/store/vexcrlitem.h>

#include <vex/runtime/vextrace.h>
#include <vex/x509/vexasnutility.h>

VEXCrlItem::VEXCrlItem(const VEXASNCertificateList& crl, const VEXASNUTF8String& label)
    : VEXCrlItem(crl, VEXASNUtility::getDEREncoding(label)) {}

VEXCrlItem::VEXCrlItem(const VEXASNCertificateList& crl, const VEXBuffer& label)
    : VEXStoreItem(label), crl_(VEXASNUtility::getDEREncoding(crl)) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXCrlItem::VEXCrlItem()");
}

VEXCrlItem::VEXCrlItem(const VEXCrlItem& other) : VEXStoreItem(other), crl_(other.crl_) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXCrlItem::VEXCrlItem()");
}

VEXCrlItem& VEXCrlItem::operator=(const VEXCrlItem& other) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXCrlItem::operator=()");
    VEXStoreItem::operator=(other);
    crl_ = other.crl_;
    return *this;
}

VEXCrlItem::~VEXCrlItem() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXCrlItem::~VEXCrlItem()");
}

VEXBuffer VEXCrlItem::getCrlDER() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXCrlItem::getCrl()");
    return crl_;
}

VEXASNCertificateList& VEXCrlItem::getCrl(VEXASNCertificateList& crl) const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXCrlItem::getCrl()");
    VEXASNUtility::setDEREncoding(crl_.get(), crl);
    return crl;
}

void VEXCrlItem::setCrl(const VEXASNCertificateList& crl) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXCrlItem::setCrl()");
    crl_ = VEXASNUtility::getDEREncoding(crl);
}
