// Writing the lists as a PKCS #12 file.

#include <vex/asn1/vexasnstatus.h>
#include <vex/pkcs/vexasnpfx.h>
#include <vex/x509/vexasnutility.h>

#include "crypto/arcs.h"
#include "pkcs/pfxschemes.h"

namespace {

using OID = VEXASNOID;

/// Adds an attribute whose one value is `label`, unless that is absent.
template <class Values>
void addLabel(VEXASNAttributes& attributes, const vex::Arcs& type, const VEXASNObject& label) {
    if (!label.is_present())
        return;
    // A PKCS #12 attribute holds a set of values, so the single label is first wrapped in a set of
    // one.
    Values values;
    vex::copyInto(*values.add_child(), label);
    VEXASNAttribute& attribute = *attributes.add_child();
    VEX_ASN_CHECK(attribute.type.set_value(type.values, type.count));
    vex::copyInto(attribute.value, values);
}

// Adds one bag to the list: its kind, a copy of the value, and whichever labels are present. A
// blob with neither label gets no attributes.
void addBag(VEXASNSafeContents& bags, const vex::Arcs& kind, const VEXASNObject& value,
            const VEXASNP12Blob& labels) {
    VEXASNSafeBag& bag = *bags.add_child();
    VEX_ASN_CHECK(bag.bagId.set_value(kind.values, kind.count));
    vex::copyInto(bag.bagValue.inner, value);
    addLabel<VEXASNP12FriendlyNames>(bag.bagAttributes, OID::VALUE_PKCS9friendlyName, labels.friendlyName);
    addLabel<VEXASNP12KeyIDs>(bag.bagAttributes, OID::VALUE_PKCS9localKeyID, labels.localKeyID);
}

// Stores the DER encoding of `value` as the content of an OCTET STRING, the wrapping that PKCS #12
// uses at several levels.
void setToEncoding(VEXASNOctetString& target, const VEXASNObject& value) {
    VEXASNUtility::setASNOctetString(target, VEXASNUtility::getDEREncoding(value));
}

// A certificate is wrapped more deeply than a key: its DER goes into an OCTET STRING, that into a
// CertBag marked as X.509, and that into the safe bag.
void addCertBag(VEXASNSafeContents& bags, const VEXASNP12CertificateBlob& blob) {
    VEXASNOctetString der;
    setToEncoding(der, blob.certificate);
    VEXASNCertBag bag;
    VEX_ASN_CHECK(bag.certId.set_value(OID::VALUE_PKCS9x509Certificate));
    vex::copyInto(bag.certValue.inner, der);
    addBag(bags, OID::VALUE_PKCS12CertBag, bag, blob);
}

// Sets the content and its selection only. The content type must be set by the caller, as addPart
// and encode do.
void setData(VEXASNContentInfo& info, const VEXASNObject& value) {
    setToEncoding(info.content.inner.data, value);
    VEX_ASN_CHECK(info.content.inner.select(VEXASNContent::DATA));
}

// The new part belongs to `parts`, so the pointer is good only while that list lives.
VEXASNContentInfo* addPart(VEXASNContents& parts, const vex::Arcs& type) {
    VEXASNContentInfo* part = parts.add_child();
    VEX_ASN_CHECK(part->contentType.set_value(type.values, type.count));
    return part;
}

void setEncrypted(VEXASNEncryptedContentInfo& info, const VEXASNSafeContents& bags,
                  const VEXBuffer& bmpPassword, OID::Type type) {
    // The scheme is looked up before anything in `info` changes, so an unsupported type throws and
    // leaves it untouched.
    const vex::PfxScheme* scheme = vex::pfxSchemeOf(type);
    if (!scheme)
        throw VEXASNException(VEX_HERE, ASN_PKCS12_UNSUPPORTED_ALGORITHM);
    VEXASNAlgorithmID& algorithm = info.contentEncryptionAlgorithm;
    // The cipher is handed algorithm.parameters along with the iteration count, as a reader needs
    // the parameters to derive the same key.
    const VEXBuffer encrypted =
        scheme->cipher.encrypt(bmpPassword, vex::pfxIterations, bags, algorithm.parameters);
    // This names the type of the plaintext, which is ordinary data; the part around it is the one
    // marked as encrypted data.
    VEX_ASN_CHECK(info.contentType.set_value(OID::VALUE_PKCS7DataID));
    // The arcs come from the table row, not from the requested type.
    // VALUE_pkcs12OfflineTransportMode is thus written with the same arcs as 128-bit RC4.
    VEX_ASN_CHECK(algorithm.algorithm.set_value(scheme->arcs.values, scheme->arcs.count));
    VEX_ASN_CHECK(info.encryptedContent.inner.set_value(encrypted.get()));
}

}  // namespace

int VEXASNPFX::encode(const char* password, VEXASNBuffer& out, OID::Type type) {
    // The password is converted once, and the result serves both the encryption and the MAC.
    return encode(vex::convertPasswordToBMP(password), out, type);
}

int VEXASNPFX::encode(const VEXBuffer& bmpPassword, VEXASNBuffer& out, OID::Type type) {
    // With all three lists empty, the call returns 0 and leaves `out` as it was, so a status of 0
    // alone does not mean that a file was written.
    if (certificates_.size() + privateKeys_.size() + encryptedPrivateKeys_.size() == 0)
        return 0;
    VEX_ASN_CHECK(version.set_value(pfxVersion));
    VEX_ASN_CHECK(authSafe.contentType.set_value(OID::VALUE_PKCS7DataID));
    exportParts(bmpPassword, type);
    // The MAC covers the content of authSafe, so it can only be added after exportParts has set
    // that content, and before the whole is written.
    addMAC(bmpPassword);
    VEX_ASN_CHECK(write(out));
    return 0;
}

// Makes at most two parts. One encrypted key and two certificates give a data part with one bag
// and an encrypted part with two; certificates alone give just the encrypted part.
void VEXASNPFX::exportParts(const VEXBuffer& bmpPassword, OID::Type type) {
    VEXASNContents parts;
    if (encryptedPrivateKeys_.size() > 0)
        encodeP12Data(addPart(parts, OID::VALUE_PKCS7DataID));
    if (privateKeys_.size() + certificates_.size() > 0)
        encodeP12EncryptedData(bmpPassword, addPart(parts, OID::VALUE_PKCS7EncryptedDataID), type);
    setData(authSafe, parts);
}

// These keys carry their own encryption, so their bags go into a part that is not encrypted again.
int VEXASNPFX::encodeP12Data(VEXASNContentInfo* part) const {
    VEXASNSafeContents bags;
    for (const auto& blob : encryptedPrivateKeys_)
        addBag(bags, OID::VALUE_PKCS12ShroudedKeyBag, blob.encryptedPrivateKeyInfo, blob);
    setData(*part, bags);
    return 0;
}

int VEXASNPFX::encodeP12EncryptedData(const VEXBuffer& bmpPassword, VEXASNContentInfo* part,
                                      OID::Type type) const {
    // The bags are secure because they hold private keys in the clear until setEncrypted has run.
    VEXASNSafeContents bags(VEXASN_SECURE);
    for (const auto& blob : privateKeys_)
        addBag(bags, OID::VALUE_PKCS12KeyBag, blob.privateKeyInfo, blob);
    for (const auto& blob : certificates_)
        addCertBag(bags, blob);

    VEXASNContent& content = part->content.inner;
    setEncrypted(content.encryptedData.encryptedContentInfo, bags, bmpPassword, type);
    VEX_ASN_CHECK(content.encryptedData.version.set_value(encryptedDataVersion));
    VEX_ASN_CHECK(content.select(VEXASNContent::ENCRYPTED_DATA));
    return 0;
}
