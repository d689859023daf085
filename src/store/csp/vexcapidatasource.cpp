#include <vex/store/csp/vexcapidatasource.h>

#include <vex/runtime/vextrace.h>

VEXCAPIDataSource* VEXCAPIDataSource::duplicate() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_SOURCE, "VEXCAPIDataSource::duplicate");
    return new VEXCAPIDataSource(*this);
}

VEXCspTrustPoints* VEXCspTrustPoints::duplicate() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CAPI, "VEXCspTrustPoints::duplicate()");
    return new VEXCspTrustPoints(*this);
}
