#pragma once

// Private keys as the records of a key database hold them.

#include <vex/crypto/vexkrykey.h>
#include <vex/keys/vexasnkeyrecord.h>

namespace vex {

/// Refuses a key that `decryptKey` could not give back.
void encryptKey(const VEXKRYKey& key, const VEXBuffer& password, VEXASNEncryptedPrivateKeyInfo& stored);
VEXKRYKey decryptKey(const VEXASNEncryptedPrivateKeyInfo& stored, const VEXBuffer& password);

/// Puts the key of `entry` under another password. False when the entry has no key.
bool reencryptKey(VEXASNKeyRecordEntry& entry, const VEXBuffer& oldPassword, const VEXBuffer& newPassword);

}  // namespace vex
