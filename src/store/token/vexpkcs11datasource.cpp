#include <vex/store/token/vexpkcs11datasource.h>

#include <vex/runtime/vextrace.h>

VEXPKCS11DataSource* VEXPKCS11DataSource::duplicate() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_SOURCE, "VEXPKCS11DataSource::duplicate");
    return new VEXPKCS11DataSource(*this);
}

VEXSlotTrustPoints* VEXSlotTrustPoints::duplicate() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_SLOT, "VEXSlotTrustPoints::duplicate()");
    return new VEXSlotTrustPoints(*this);
}
