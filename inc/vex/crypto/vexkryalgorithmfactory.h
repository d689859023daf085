#pragma once

#include <vex/crypto/vexkryalgorithm.h>
#include <vex/crypto/vexkrymethods.h>

/// A crypto provider. It has one `make_` operation for each row of VEX_KRY_METHODS, for instance
///
///     virtual VEXKRYSignatureAlgorithm* make_SHA256WithRSA_SignatureAlgorithm(const VEXKRYKey& key) const;
///
/// Each returns a new algorithm object that belongs to the caller, or null when the provider does not offer
/// the algorithm or cannot use the key. They all answer null here, so a provider overrides only its own.
class VEXKRYAlgorithmFactory {
public:
    virtual ~VEXKRYAlgorithmFactory() = default;
    /// A copy that belongs to the caller.
    virtual VEXKRYAlgorithmFactory* duplicate() const = 0;

#define VEX_KRY_DECLARE(number, id, make, Kind, SHAPE) \
    virtual VEXKRY##Kind##Algorithm* make(VEX_KRY_PARAMETERS_##SHAPE) const;
    VEX_KRY_METHODS(VEX_KRY_DECLARE)
#undef VEX_KRY_DECLARE

    VEX_ROOT_IDENTITY(VEXKRYAlgorithmFactory)
};
