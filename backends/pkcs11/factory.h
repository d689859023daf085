#pragma once

#include <vex/crypto/vexkryalgorithmfactory.h>
#include <vex/crypto/vexkryattachinfo.h>

#include "session.h"

namespace p11 {

/// The token of `session` as a crypto provider. It belongs to the caller.
VEXKRYAlgorithmFactory* newFactory(const Session& session, const VEXKRYAttachInfo::PKCS11& info);

}  // namespace p11
