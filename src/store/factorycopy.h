#pragma once

#include <vex/crypto/vexkryalgorithmfactory.h>
#include <vex/crypto/vexkryutility.h>

#include <memory>

namespace vex {

/// A duplicate of `factory`, or of the default factory for null.
inline std::unique_ptr<const VEXKRYAlgorithmFactory> duplicateOrDefault(
    const VEXKRYAlgorithmFactory* factory) {
    const VEXKRYAlgorithmFactory& chosen = factory ? *factory : VEXKRYUtility::getDefaultAlgorithmFactory();
    return std::unique_ptr<const VEXKRYAlgorithmFactory>(chosen.duplicate());
}

}  // namespace vex
