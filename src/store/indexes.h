#pragma once

#include <vex/runtime/vexexception.h>
#include <vex/store/vexdatastore.h>

namespace vex {

// The highest value of each index enumeration.
constexpr int lastOf(VEXDataStore::CrlUniqueIndex) {
    return VEXDataStore::CRL_BY_SIGNED_PART;
}
constexpr int lastOf(VEXDataStore::CertUniqueIndex) {
    return VEXDataStore::CERT_BY_ISSUER_AND_SERIAL;
}
constexpr int lastOf(VEXDataStore::KeyCertUniqueIndex) {
    return VEXDataStore::KEYCERT_BY_ISSUER_AND_SERIAL;
}
constexpr int lastOf(VEXDataStore::KeyCertReqUniqueIndex) {
    return VEXDataStore::KEYCERTREQ_BY_LABEL;
}
constexpr int lastOf(VEXDataStore::CrlMultiIndex) {
    return VEXDataStore::CRL_BY_ISSUER;
}
constexpr int lastOf(VEXDataStore::CertMultiIndex) {
    return VEXDataStore::CERT_BY_PUBLIC_KEY;
}
constexpr int lastOf(VEXDataStore::KeyCertMultiIndex) {
    return VEXDataStore::KEYCERT_BY_PUBLIC_KEY;
}
constexpr int lastOf(VEXDataStore::KeyCertReqMultiIndex) {
    return VEXDataStore::KEYCERTREQ_BY_SUBJECT;
}

/// Returns `index`. Throws VEX_ERR_INVALID_ARGUMENT from the caller's `file` and `line` when it lies outside
/// its enumeration.
template <class Index>
Index checkedIndex(const char* file, int line, Index index) {
    if (index < 0 || index > lastOf(index))
        throw VEXException(file, line, VEX_ERR_INVALID_ARGUMENT);
    return index;
}

}  // namespace vex
