#include "store/keydb/storedkey.h"

#include <vex/crypto/vexkryutility.h>
#include <vex/x509/vexasnutility.h>

namespace vex {
namespace {

// Weak by now, but it is what other readers of these records expect.
constexpr auto scheme = VEXASNOID::TYPE_PBEWithSHA1And3DESCBC_DEPRECATED;

VEXASNEncryptedPrivateKeyInfo* keyIn(VEXASNKeyRecordEntry& entry) {
    switch (entry.selected()) {
        case VEXASNKeyRecordEntry::KEY_PAIR:
            return &entry.keyPair.inner.privateKey;
        case VEXASNKeyRecordEntry::CERTIFICATE_WITH_PRIVATE_KEY:
            return &entry.certificateWithPrivateKey.inner.privateKey;
        default:
            return nullptr;
    }
}

}  // namespace

void encryptKey(const VEXKRYKey& key, const VEXBuffer& password, VEXASNEncryptedPrivateKeyInfo& stored) {
    const auto plain = decoded<VEXASNPrivateKeyInfo>(key.getKeyBlob().get(), VEXASN_SECURE);
    VEXKRYUtility::convertPrivateKey(*plain);  // throws now what it would throw at every reading
    VEXKRYUtility::getEncryptedPrivateKeyInfo(scheme, *plain, password.get(), stored);
}

VEXKRYKey decryptKey(const VEXASNEncryptedPrivateKeyInfo& stored, const VEXBuffer& password) {
    VEXASNPrivateKeyInfo plain(VEXASN_SECURE);
    VEXKRYUtility::getPrivateKeyInfo(stored, password.get(), plain);
    return VEXKRYUtility::convertPrivateKey(plain);
}

bool reencryptKey(VEXASNKeyRecordEntry& entry, const VEXBuffer& oldPassword, const VEXBuffer& newPassword) {
    VEXASNEncryptedPrivateKeyInfo* stored = keyIn(entry);
    if (!stored)
        return false;
    VEXASNPrivateKeyInfo plain(VEXASN_SECURE);
    VEXKRYUtility::getPrivateKeyInfo(*stored, oldPassword.get(), plain);
    VEXKRYUtility::getEncryptedPrivateKeyInfo(scheme, plain, newPassword.get(), *stored);
    return true;
}

}  // namespace vex
