/*
 * Defines the key and CRL records and the checked access to what a key record holds. An entry is a
 * choice between a key pair, a certificate, and a certificate with its private key. The getters
 * look at the selected alternative first and throw ASN_WRONG_TYPE if it does not fit. What they
 * return points into the record itself, so it must not outlive the record.
 */
#include <vex/keys/vexasnkeyrecord.h>

#include <vex/runtime/vexexception.h>

#include <utility>

namespace {

void requireSelection(const VEXASNKeyRecordEntry& entry, VEXASNKeyRecordEntry::Alternative alternative) {
    if (entry.selected() != alternative)
        throw VEXASNException(VEX_HERE, ASN_WRONG_TYPE);
}

/// Null for a certificate alone.
const VEXASNCertificateWithPrivateKey* withPrivateKey(const VEXASNKeyRecordEntry& entry) {
    // There are three outcomes: a certificate alone gives null, a certificate with a key gives its
    // address, and any other selection, such as KEY_PAIR, throws.
    if (entry.selected() == VEXASNKeyRecordEntry::CERTIFICATE)
        return nullptr;
    requireSelection(entry, VEXASNKeyRecordEntry::CERTIFICATE_WITH_PRIVATE_KEY);
    return &entry.certificateWithPrivateKey.inner;
}

}  // namespace

VEXASNKeyPair::VEXASNKeyPair(VEXASNSecurityType security) : VEXASNSequence(security) {
    register_children({&certificationRequest, &privateKey});
}

VEXASNCertificateWithPrivateKey::VEXASNCertificateWithPrivateKey(VEXASNSecurityType security)
    : VEXASNSequence(security) {
    register_children({&certificate, &privateKey});
}

VEXASNKeyRecordEntry::VEXASNKeyRecordEntry(VEXASNSecurityType security) : VEXASNChoice(security) {
    register_children({&keyPair, &certificate, &certificateWithPrivateKey});
}

VEXASNUserField::VEXASNUserField(VEXASNSecurityType security) : VEXASNSequence(security) {
    register_children({&type, &value});
}

VEXASNEntryRecord::VEXASNEntryRecord(VEXASNSecurityType security) : VEXASNSequence(security) {
    // An entry may come without user fields; the other four members stay as they are.
    userFields.set_optional(true);
    register_children({&version, &entry, &label, &flags, &userFields});
}

const VEXASNx509Certificate& VEXASNKeyRecord::getCertificate() const {
    const auto* both = withPrivateKey(entry);
    // The certificate sits in a different member for each alternative, and reading the wrong one
    // would give a value that was not selected.
    return both ? both->certificate : entry.certificate.inner;
}

VEXASNx509Certificate& VEXASNKeyRecord::getCertificate() {
    // The cast is valid because this object is not const. as_const picks the const overload, which
    // does the check; without it this method would call itself forever.
    return const_cast<VEXASNx509Certificate&>(std::as_const(*this).getCertificate());
}

const VEXASNEncryptedPrivateKeyInfo* VEXASNKeyRecord::getEncryptedPrivateKeyInfo() const {
    const auto* both = withPrivateKey(entry);
    // Null means that the record holds a certificate alone, so callers must test for it. A key
    // pair record throws instead.
    return both ? &both->privateKey : nullptr;
}

VEXASNEncryptedPrivateKeyInfo* VEXASNKeyRecord::getEncryptedPrivateKeyInfo() {
    return const_cast<VEXASNEncryptedPrivateKeyInfo*>(std::as_const(*this).getEncryptedPrivateKeyInfo());
}

const VEXASNKeyPair& VEXASNKeyPairRecord::getKeyPair() const {
    requireSelection(entry, VEXASNKeyRecordEntry::KEY_PAIR);
    return entry.keyPair.inner;
}

VEXASNKeyPair& VEXASNKeyPairRecord::getKeyPair() {
    return const_cast<VEXASNKeyPair&>(std::as_const(*this).getKeyPair());
}

VEXASNCRLRecord::VEXASNCRLRecord(VEXASNSecurityType security) : VEXASNSequence(security) {
    userFields.set_optional(true);
    register_children({&version, &crl, &label, &userFields});
}
