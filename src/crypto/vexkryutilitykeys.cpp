// Conversions and sizes of keys. No provider takes part.

#include <vex/asn1/vexasnoid.h>
#include <vex/asn1/vexasnstatus.h>
#include <vex/crypto/vexkryexception.h>
#include <vex/crypto/vexkryutility.h>
#include <vex/keys/vexasnprivatekeyinfo.h>
#include <vex/keys/vexasnrsakey.h>
#include <vex/keys/vexasntokenkeyrecord.h>
#include <vex/runtime/vextrace.h>
#include <vex/x509/vexasnutility.h>

#include <bitset>
#include <climits>
#include <utility>

#include "crypto/arcs.h"

namespace {

struct KeyAlgorithm {
    vex::Arcs arcs;
    VEXKRYKey::Algorithm algorithm;
};

// Two identifiers stand for DSA. Converting a key back decodes its stored DER and does not consult
// this table, so the identifier it came with survives.
constexpr KeyAlgorithm keyAlgorithms[] = {
    {VEXASNOID::VALUE_RSA, VEXKRYKey::ALGORITHM_RSA},
    {VEXASNOID::VALUE_DSA, VEXKRYKey::ALGORITHM_DSA},
    {VEXASNOID::VALUE_DSA_NEW, VEXKRYKey::ALGORITHM_DSA},
};

VEXKRYKey::Algorithm algorithmOf(const VEXASNAlgorithmID& identifier) {
    if (const KeyAlgorithm* row = vex::rowFor(identifier.algorithm, keyAlgorithms))
        return row->algorithm;
    throw VEXKRYException(VEX_HERE, VEX_ERR_INVALID_ARGUMENT, "asnKey contains invalid key algorithm");
}

// Type and format are checked before decoding, so a mismatch leaves `asnKey` untouched. The key's
// algorithm is not compared.
void decodeKey(const VEXKRYKey& key, VEXKRYKey::Type type, VEXKRYKey::Format format, VEXASNObject& asnKey) {
    if (key.getType() != type)
        throw VEXKRYException(VEX_HERE, VEX_ERR_INVALID_ARGUMENT, "key contains invalid key type");
    if (key.getFormat() != format)
        throw VEXKRYException(VEX_HERE, VEX_ERR_INVALID_ARGUMENT, "key contains invalid key format");
    VEXASNUtility::setDEREncoding(key.getKeyBlob().get(), asnKey);
}

// The DER identifier octets of an INTEGER and of a constructed SEQUENCE.
constexpr unsigned char integerIdentifier = 0x02;
constexpr unsigned char sequenceIdentifier = 0x30;
// The long form with three length octets, which reaches 0xFFFFFF, or 16777215, octets of content.
constexpr unsigned char threeLengthOctets = 0x83;

// The content of the element at the start of `der`, which must have some.
VEXASNCBuffer contentOf(VEXASNCBuffer der, unsigned char identifier) {
    VEXASNHeader header;
    // Reading the header moves `der` on to the content, and as `der` is a copy, the caller's view
    // stays put. For 30 82 01 22 the second octet is within the limit and the length is 0x0122, or
    // 290.
    if (der[0] != identifier || der[1] > threeLengthOctets || header.read(der) != 0 || header.length == 0)
        throw VEXASNException(VEX_HERE, ASN_INVALID_ENCODING);
    return der.first(header.length);
}

// The size of the INTEGER at the start of `der`, in whole hex digits.
unsigned int integerBits(const VEXASNCBuffer& der) {
    constexpr unsigned int digitBits = 4;
    VEXASNCBuffer octets = contentOf(der, integerIdentifier);
    // Drops the zero that DER puts before a number whose top bit is set, but keeps the last octet,
    // so that a zero value still has one to look at.
    while (octets.size() > 1 && octets[0] == 0)
        octets.skip(1);
    // Rounds up to four bits, not to the exact bit length: 0F FF gives 16 - 4 = 12, while 7F FF
    // gives 16 although its top bit is clear. A zero gives 4.
    return CHAR_BIT * octets.size() - (octets[0] >> digitBits ? 0 : digitBits);
}

// The prime p comes first in Dss-Parms (RFC 3279, 2.3.2).
unsigned int primeBits(const VEXASNAlgorithmID& identifier) {
    // Kept as one expression because contentOf returns a view into the temporary encoding, which
    // lives until integerBits is done.
    return integerBits(
        contentOf(VEXASNUtility::getDEREncoding(identifier.parameters).get(), sequenceIdentifier));
}

// The member pointer selects both the key class and its identifier field, so one body serves
// public and private keys.
template <class AsnKey>
unsigned int sizeOf(const VEXBuffer& der, const VEXASNAlgorithmID AsnKey::*identifier,
                    VEXASNSecurityType security) {
    const auto key = vex::decoded<AsnKey>(der.get(), security);
    const KeyAlgorithm* row = vex::rowFor(((*key).*identifier).algorithm, keyAlgorithms);
    if (!row)
        throw VEXKRYException(VEX_HERE, VEXKRY_ERR_INVALID_KEY);
    // Anything but RSA is sized as DSA, which holds while the table has rows for just these two. A
    // new algorithm needs a branch here too.
    return row->algorithm == VEXKRYKey::ALGORITHM_RSA ? VEXKRYUtility::getModulusBits_RSA(*key)
                                                      : VEXKRYUtility::getPrimeBits_DSA(*key);
}

}  // namespace

VEXKRYKey VEXKRYUtility::convertPublicKey(const VEXASNSubjectPublicKeyInfo& asnKey) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "convertPublicKey");
    // Braces evaluate from left to right, so an unknown algorithm throws before the key is
    // encoded.
    return {VEXKRYKey::TYPE_PUBLIC, algorithmOf(asnKey.algorithm),
            VEXKRYKey::FORMAT_ASNSUBJECTPUBLICKEYINFO_DER, VEXASNUtility::getDEREncoding(asnKey).get()};
}

void VEXKRYUtility::convertPublicKey(const VEXKRYKey& key, VEXASNSubjectPublicKeyInfo& asnKey) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "convertPublicKey");
    decodeKey(key, VEXKRYKey::TYPE_PUBLIC, VEXKRYKey::FORMAT_ASNSUBJECTPUBLICKEYINFO_DER, asnKey);
}

VEXKRYKey VEXKRYUtility::convertPrivateKey(const VEXASNPrivateKeyInfo& asnKey) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "convertPrivateKey");
    const VEXKRYKey::Algorithm algorithm = algorithmOf(asnKey.privateKeyAlgorithm);
    // Secure from the start, because the encoding contains the private key.
    VEXASNBuffer der(VEXASN_SECURE);
    VEX_ASN_CHECK(asnKey.write(der));
    return {VEXKRYKey::TYPE_PRIVATE, algorithm, VEXKRYKey::FORMAT_ASNPRIVATEKEYINFO_DER, der};
}

void VEXKRYUtility::convertPrivateKey(const VEXKRYKey& key, VEXASNPrivateKeyInfo& asnKey) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "convertPrivateKey");
    // Secure before it holds the key, so that no copy of the key's octets is freed unwiped.
    asnKey.set_secure(VEXASN_SECURE);
    decodeKey(key, VEXKRYKey::TYPE_PRIVATE, VEXKRYKey::FORMAT_ASNPRIVATEKEYINFO_DER, asnKey);
}

VEXBuffer VEXKRYUtility::convertBitString(const VEXASNBitString& bits) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "convertBitString");
    return {vex::viewOf(bits), bits.get_security()};
}

void VEXKRYUtility::convertBitString(const Bytes& bytes, VEXASNBitString& bits) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "convertBitString");
    // The length is given in bits and is always whole octets: 3 bytes make 24 bits.
    VEX_ASN_CHECK(bits.set_value(bytes.data(), CHAR_BIT * bytes.size()));
}

unsigned int VEXKRYUtility::getKeySizeInBits(const VEXKRYKey& key) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "getKeySizeInBits");
    const VEXBuffer& blob = key.getKeyBlob();
    switch (key.getFormat()) {
        case VEXKRYKey::FORMAT_CLEAR_BUFFER:
            // Counts every stored bit, so a DES key of 8 octets gives 64, parity bits included.
            return CHAR_BIT * blob.getLength();
        case VEXKRYKey::FORMAT_ASNSUBJECTPUBLICKEYINFO_DER:
            return sizeOf(blob, &VEXASNSubjectPublicKeyInfo::algorithm, VEXASN_NORMAL);
        case VEXKRYKey::FORMAT_ASNPRIVATEKEYINFO_DER:
            return sizeOf(blob, &VEXASNPrivateKeyInfo::privateKeyAlgorithm, VEXASN_SECURE);
        case VEXKRYKey::FORMAT_PKCS11:
            return VEXPKCS11ASNKeyRecord(blob).getKeySize();
        default:
            throw VEXKRYException(VEX_HERE, VEXKRY_ERR_INVALID_KEY);
    }
}

unsigned int VEXKRYUtility::getModulusBits_RSA(const VEXASNSubjectPublicKeyInfo& key) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "getModulusBits_RSA");
    // The bit string itself holds the DER of an RSA public key, hence a second decoding.
    return getModulusBits_RSA(vex::decoded<VEXASNRSAPublicKey>(vex::viewOf(key.subjectPublicKey))->modulus);
}

unsigned int VEXKRYUtility::getModulusBits_RSA(const VEXASNPrivateKeyInfo& key) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "getModulusBits_RSA");
    return getModulusBits_RSA(
        vex::decoded<VEXASNRSAPrivateKey>(vex::viewOf(key.privateKey), VEXASN_SECURE)->modulus);
}

unsigned int VEXKRYUtility::getModulusBits_RSA(const VEXASNInteger& modulus) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "getModulusBits_RSA");
    return integerBits(VEXASNUtility::getDEREncoding(modulus).get());
}

unsigned int VEXKRYUtility::getPrimeBits_DSA(const VEXASNSubjectPublicKeyInfo& key) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "getPrimeBits_DSA");
    // A DSA prime is in the identifier's parameters, so the key value is never decoded for its
    // size.
    return primeBits(key.algorithm);
}

unsigned int VEXKRYUtility::getPrimeBits_DSA(const VEXASNPrivateKeyInfo& key) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "getPrimeBits_DSA");
    return primeBits(key.privateKeyAlgorithm);
}

// Gives each octet an odd number of one bits by flipping its lowest bit, which DES reserves for
// parity. 0x03 has two ones and becomes 0x02, 0x07 has three and stays, and 0x00 becomes 0x01. The
// length is unchanged and not checked.
VEXBuffer VEXKRYUtility::DesParityCorrect(const VEXBuffer& key) {
    VEXASNBuffer corrected(VEXASN_SECURE);
    for (const unsigned char byte : key.get()) {
        const bool isOdd = std::bitset<CHAR_BIT>(byte).count() % 2 == 1;
        corrected.append(static_cast<unsigned char>(isOdd ? byte : byte ^ 1));
    }
    return {std::move(corrected)};
}
