/*
 * Traces a validator's construction and destruction, and creates one by asking the plugin loader
 * for "vex7valn", handing it the address of the caller's method and the error details to report on
 * failure.
 */
#include <vex/runtime/vextrace.h>
#include <vex/validation/vexvalidator.h>

#include "runtime/plugin.h"

VEXValidator::VEXValidator() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_VALIDATION, "VEXValidator::ctor");
}

VEXValidator::~VEXValidator() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_VALIDATION, "VEXValidator::dtor");
}

VEXValidator* VEXValidator::create(const VEXVALMethod::X509& method) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_VALIDATION, "create");
    return vex::connectPlugin<VEXValidator, VEXVALException>(
        VEX_HERE, "vex7valn", &method,
        {VEXVAL_ERR_INVALID_IMPL_LIBRARY, "", "Failed to create a native X509 validator."});
}
