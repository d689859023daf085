#include <vex/store/csp/vexcspdatastore.h>

#include <vex/asn1/vexasnprimitive.h>
#include <vex/runtime/vextrace.h>

VEXCspDataStore* VEXCspDataStore::duplicate() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXCspDataStore::duplicate()");
    return new VEXCspDataStore(*this);
}

bool VEXCspDataStore::isReadOnly() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXCspDataStore:isDataStoreReadOnly()");
    return false;
}

bool VEXCspDataStore::isEmpty() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXCspDataStore:isEmpty()");
    const VEXASNNull any;
    return getItemCount(CERT_ALL, any) == 0 && getItemCount(KEYCERT_ALL, any) == 0 &&
           getItemCount(KEYCERTREQ_ALL, any) == 0;
}

bool VEXCspDataStore::isLoginRequired() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXCspDataStore:isLoginRequired()");
    return false;
}

void VEXCspDataStore::login(const VEXBuffer&) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXCspDataStore:login(VEXBuffer)");
}

void VEXCspDataStore::logout() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXCspDataStore:logout(void)");
}

void VEXCspDataStore::setPassword(const VEXBuffer&, const VEXBuffer&) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXCspDataStore:setPassword(VEXBuffer,VEXBuffer)");
}

VEXString VEXCspDataStore::getLabel() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXCspDataStore:getLabel(void)");
    return {};
}
