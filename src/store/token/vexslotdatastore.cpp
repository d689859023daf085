#include <vex/store/token/vexslotdatastore.h>

#include <vex/asn1/vexasnprimitive.h>
#include <vex/runtime/vextrace.h>

VEXSlotDataStore* VEXSlotDataStore::duplicate() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXSlotDataStore::duplicate()");
    return new VEXSlotDataStore(*this);
}

bool VEXSlotDataStore::isReadOnly() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXSlotDataStore:isDataStoreReadOnly()");
    return manager().isReadOnly();
}

bool VEXSlotDataStore::isEmpty() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXSlotDataStore:isEmpty()");
    const VEXASNNull any;
    if (getItemCount(CERT_ALL, any) != 0 || getItemCount(CRL_ALL, any) != 0)
        return false;
    if (manager().isLoginRequired())
        return true;
    return getItemCount(KEYCERT_ALL, any) == 0 && getItemCount(KEYCERTREQ_ALL, any) == 0;
}

bool VEXSlotDataStore::isLoginRequired() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXSlotDataStore:isLoginRequired()");
    return manager().isLoginRequired();
}

void VEXSlotDataStore::login(const VEXBuffer& pin) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXSlotDataStore:login(VEXBuffer)");
    manager().login(pin);
}

void VEXSlotDataStore::logout() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXSlotDataStore:logout(void)");
    manager().logout();
}

void VEXSlotDataStore::setPassword(const VEXBuffer& oldPin, const VEXBuffer& newPin) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXSlotDataStore:setPassword(VEXBuffer,VEXBuffer)");
    manager().setPassword(oldPin, newPin);
}

VEXString VEXSlotDataStore::getLabel() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXSlotDataStore:getLabel(void)");
    return manager().getLabel();
}
