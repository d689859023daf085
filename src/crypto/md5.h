#pragma once

#include <vex/runtime/vexbuffer.h>

namespace vex {

/// MD5 (RFC 1321) for the seed generator, which must work without a provider. Good for mixing, not for trust.
VEXBuffer md5(const VEXASNCBuffer& message);

}  // namespace vex
