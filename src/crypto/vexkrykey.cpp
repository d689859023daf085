/*
 * Holds a key as a type, an algorithm, a format and a blob, and prints it for diagnosis. The
 * constructor and the setters here end in protectBlob, so the blob is marked sensitive as soon as
 * the attributes make the key confidential. The dump shows a token key by its record, and the raw
 * blob only of other keys that are not confidential.
 */
#include <vex/crypto/vexkrykey.h>
#include <vex/keys/vexasntokenkeyrecord.h>

#include <cstddef>
#include <ostream>

#include "runtime/hex.h"

namespace {

// The enum value is the index into these tables, so their order must follow the enums.
constexpr const char* typeNames[] = {"TYPE_NONE", "TYPE_PUBLIC", "TYPE_PRIVATE", "TYPE_SECRET"};
constexpr const char* algorithmNames[] = {"ALGORITHM_NONE", "ALGORITHM_RSA",     "ALGORITHM_DSA",
                                          "ALGORITHM_DES",  "ALGORITHM_DES2KEY", "ALGORITHM_DES3KEY",
                                          "ALGORITHM_RC2",  "ALGORITHM_RC4",     "ALGORITHM_AES"};
constexpr const char* formatNames[] = {"FORMAT_NONE", "FORMAT_CLEAR_BUFFER",
                                       "FORMAT_ASNSUBJECTPUBLICKEYINFO_DER", "FORMAT_ASNPRIVATEKEYINFO_DER",
                                       "FORMAT_PKCS11"};

template <std::size_t Count>
const char* nameOf(int value, const char* const (&names)[Count]) {
    // The cast turns a negative value into a huge one, so a single comparison rejects both ends:
    // -1 gives an empty name.
    return static_cast<std::size_t>(value) < Count ? names[value] : "";
}

void dumpTokenKey(std::ostream& out, const VEXPKCS11ASNKeyRecord& record) {
    // Escaped as names are, so that a label cannot forge the lines after it.
    out << "\n  TokenLabel: " << vex::withHexPairs(VEXASNCBuffer(record.getTokenLabel().view()), true);
    record.getObjectId().dump(out << "\n  ObjectId  :   ");
    out << "\n  KeySize   :   " << record.getKeySize();
}

}  // namespace

VEXKRYKey::VEXKRYKey(Type type, Algorithm algorithm, Format format, const VEXASNCBuffer& blob)
    : type_(type), algorithm_(algorithm), format_(format), keyBlob_(blob) {
    protectBlob();
}

void VEXKRYKey::setType(Type type) {
    type_ = type;
    protectBlob();
}

void VEXKRYKey::setFormat(Format format) {
    format_ = format;
    protectBlob();
}

void VEXKRYKey::setKeyBlob(const VEXASNCBuffer& blob) {
    // The new octets take over the security of the old blob, so replacing a sensitive key keeps
    // the mark.
    setKeyBlob(VEXBuffer(blob, keyBlob_.security()));
}

void VEXKRYKey::setKeyBlob(const VEXBuffer& blob) {
    keyBlob_ = blob;
    protectBlob();
}

void VEXKRYKey::protectBlob() {
    // The mark is only ever added: a later change to a public type does not remove it here.
    if (isConfidential())
        keyBlob_.setSensitiveData();
}

std::ostream& VEXKRYKey::dump(std::ostream& out) const {
    out << "VEXKRYKey";
    out << "\n Algorithm: " << nameOf(algorithm_, algorithmNames);
    out << "\n Format   : " << nameOf(format_, formatNames);
    out << "\n Type     : " << nameOf(type_, typeNames);
    out << "\n KeyRecord: ";
    if (format_ == FORMAT_PKCS11)
        dumpTokenKey(out, VEXPKCS11ASNKeyRecord(keyBlob_));
    else if (!isConfidential())
        keyBlob_.dump(out << "\n > ");
    return out.flush();
}
