#pragma once

// RSA and DSA keys between our form and libcrypto's.

#include <vex/crypto/vexkrykey.h>

#include "step.h"

namespace zel {

inline bool isPublic(VEXKRYKey::Algorithm algorithm, const VEXKRYKey& key) {
    return key.is(VEXKRYKey::TYPE_PUBLIC, algorithm, VEXKRYKey::FORMAT_ASNSUBJECTPUBLICKEYINFO_DER);
}

inline bool isPrivate(VEXKRYKey::Algorithm algorithm, const VEXKRYKey& key) {
    return key.is(VEXKRYKey::TYPE_PRIVATE, algorithm, VEXKRYKey::FORMAT_ASNPRIVATEKEYINFO_DER);
}

/// A context in which to make keys of this algorithm.
ossl::KeyContext contextFor(VEXKRYKey::Algorithm algorithm, const Step& step);
/// A context in which to use the key.
ossl::KeyContext contextFor(const ossl::Key& key, const Step& step);

/// Takes a key for which `isPublic` or `isPrivate` holds. Throws VEXKRY_ERR_INVALID_KEY for a malformed one.
ossl::Key importKey(const VEXKRYKey& key);
VEXKRYKeyPair exportKeyPair(VEXKRYKey::Algorithm algorithm, const ossl::Key& key, const Step& step);

}  // namespace zel
