#pragma once

// RSA private keys as objects of a token.

#include <vex/crypto/vexkrykey.h>
#include <vex/keys/vexasntokenkeyrecord.h>
#include <vex/x509/vexasnx509certificate.h>

#include <optional>

#include "session.h"

namespace p11 {

/// The record of a key in FORMAT_PKCS11. One that does not decode throws VEXPKCS11_ERR_INVALID_KEY, whose
/// message gives the ASN.1 status.
VEXPKCS11ASNKeyRecord recordOf(const VEXKRYKey& reference);
/// The first key with that CKA_ID. An empty one pairs nothing.
std::optional<CK_OBJECT_HANDLE> findKey(const Session& session, const VEXBuffer& id);
/// The key with that CKA_ID whose public key (modulus and exponent) is that of `certificate`: another
/// application may have given a certificate the CKA_ID of another key.
std::optional<CK_OBJECT_HANDLE> keyFor(const Session& session, const VEXBuffer& id,
                                       const VEXASNTBSCertificate& certificate);
/// The key that a record names on this token, null where it names none. Where several keys have its CKA_ID,
/// it is the one of `certificate`, or else the one of the token's certificates of the record's subject;
/// throws VEXPKCS11_ERR_INVALID_KEY where `certificate` is for none of them, and
/// VEXPKCS11_ERR_INVALID_OBJECTID where nothing tells them apart.
std::optional<CK_OBJECT_HANDLE> keyNamedBy(const Session& session, const VEXPKCS11ASNKeyRecord& record,
                                           const VEXASNTBSCertificate* certificate = nullptr);
/// The key that a reference names, as `keyNamedBy` finds it. Throws when it is not on this token, or a login
/// is due.
CK_OBJECT_HANDLE resolveKey(const Session& session, const VEXKRYKey& reference,
                            const VEXASNTBSCertificate* certificate = nullptr);
/// Throws VEXPKCS11_ERR_TOKEN_LABEL_MISMATCH where another token with the same label may hold another key
/// under the CKA_ID of `key`, since a reference to it names its token by the label alone. Where that token
/// is not logged in, its certificates and public keys under that CKA_ID stand for its keys.
void requireNoOtherHolder(const Session& session, CK_OBJECT_HANDLE key);
/// The key in FORMAT_PKCS11.
VEXKRYKey referenceTo(const Session& session, CK_OBJECT_HANDLE key, const VEXASNx500Name& subject);

/// How a key that is to be stored with a certificate gets onto the token.
struct KeyPlan {
    VEXBuffer id;
    Attributes attributes;  ///< of the object to create; none when the token has the key already
};
/// Throws unless `key`, a PrivateKeyInfo or a reference, is the RSA key of `certificate`. A key that the
/// token has already is made sensitive and unextractable first, or refused when the token will not.
KeyPlan planKey(Session& session, const VEXKRYKey& key, const VEXASNTBSCertificate& certificate,
                const VEXBuffer& label);

}  // namespace p11
