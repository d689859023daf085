// The PFX object and its lists.

#include <vex/pkcs/vexasnpfx.h>

#include <vex/asn1/vexasnstatus.h>
#include <vex/x509/vexasnutility.h>

#include <memory>

namespace {

// PKCS #12 gives the MAC iteration count a default of 1, which holds when a file leaves the field
// out.
constexpr long defaultMacIterations = 1;

// Makes a blob from copies, so the caller keeps its own objects. `member` selects the item to
// fill, and `*blob.*member` reads as `(*blob).*member`. An absent label is not copied, which
// leaves the optional member of the blob as constructed.
template <class Blob, class Item>
std::unique_ptr<Blob> newBlob(Item Blob::*member, const Item& item, const VEXASNBMPString& friendlyName,
                              const VEXASNOctetString& localKeyID, VEXASNSecurityType security) {
    auto blob = std::make_unique<Blob>(security);
    vex::copyInto(*blob.*member, item);
    if (friendlyName.is_present())
        vex::copyInto(blob->friendlyName, friendlyName);
    if (localKeyID.is_present())
        vex::copyInto(blob->localKeyID, localKeyID);
    return blob;
}

template <class Blob>
int append(VEXASNTemplateContainer<Blob>& list, std::unique_ptr<Blob> blob) {
    // The order matters: if push_back throws, the unique_ptr still owns the blob and frees it.
    // Only once the list has the pointer is it released.
    list.push_back(blob.get());
    static_cast<void>(blob.release());
    return 0;
}

// Adds to `out` without emptying it first: with two blobs there and three in `list`, it ends with
// five. The copies are independent of this list, so they survive clearLists.
template <class Blob>
int appendCopies(VEXASNTemplateContainer<Blob>& out, const VEXASNTemplateContainer<Blob>& list) {
    for (const Blob& blob : list)
        append(out, vex::copyOf(blob));
    return 0;
}

void clear(VEXASNObjectContainer& list) {
    // The lists hold raw pointers that append released, so each blob is deleted here. A null from
    // pop_back ends the loop, and an empty list is left alone.
    while (const VEXASNObject* blob = list.pop_back())
        delete blob;
}

}  // namespace

VEXASNMacData::VEXASNMacData(VEXASNSecurityType security) : VEXASNSequence(security) {
    iterations.set_default_value(defaultMacIterations);
    register_children({&mac, &macSalt, &iterations});
}

VEXASNPFX::VEXASNPFX(VEXASNSecurityType security) : VEXASNSequence(security) {
    // A file need not encrypt its keys.
    authSafe.set_secure(VEXASN_SECURE);
    // PKCS #12 allows a file without a MAC, so its absence must not fail a read.
    macData.set_optional(true);
    register_children({&version, &authSafe, &macData});
}

// A missing version and a wrong one are told apart by the returned status. A version that cannot
// be converted to a number goes through VEX_ASN_CHECK instead of being returned.
int VEXASNPFX::validateVersion() const {
    if (!version.is_present())
        return ASN_VALUE_NOT_SET;
    long number = 0;
    VEX_ASN_CHECK(version.get_value(number));
    return number == pfxVersion ? 0 : ASN_PKCS12_BAD_VERSION;
}

int VEXASNPFX::addCert(const VEXASNx509Certificate& cert, const VEXASNBMPString& friendlyName,
                       const VEXASNOctetString& localKeyID) {
    const auto member = &VEXASNP12CertificateBlob::certificate;
    return append(certificates_, newBlob(member, cert, friendlyName, localKeyID, VEXASN_NORMAL));
}

int VEXASNPFX::addPrivateKey(const VEXASNPrivateKeyInfo& key, const VEXASNBMPString& friendlyName,
                             const VEXASNOctetString& localKeyID) {
    const auto member = &VEXASNP12PrivateKeyInfoBlob::privateKeyInfo;
    // The key is in the clear here, so its blob is secure. Certificates and keys that are already
    // encrypted use normal blobs.
    return append(privateKeys_, newBlob(member, key, friendlyName, localKeyID, VEXASN_SECURE));
}

int VEXASNPFX::addEncryptedPrivateKey(const VEXASNEncryptedPrivateKeyInfo& key,
                                      const VEXASNBMPString& friendlyName,
                                      const VEXASNOctetString& localKeyID) {
    const auto member = &VEXASNP12EncryptedPrivateKeyInfoBlob::encryptedPrivateKeyInfo;
    return append(encryptedPrivateKeys_, newBlob(member, key, friendlyName, localKeyID, VEXASN_NORMAL));
}

int VEXASNPFX::getCerts(VEXASNP12CertificateBlobContainer& out) const {
    return appendCopies(out, certificates_);
}

int VEXASNPFX::getPrivateKeys(VEXASNP12PrivateKeyInfoBlobContainer& out) const {
    return appendCopies(out, privateKeys_);
}

int VEXASNPFX::getEncryptedPrivateKeys(VEXASNP12EncryptedPrivateKeyInfoBlobContainer& out) const {
    return appendCopies(out, encryptedPrivateKeys_);
}

// Deletes the blobs themselves, so no pointer or reference to one may be used afterwards.
void VEXASNPFX::clearLists() {
    clear(certificates_);
    clear(privateKeys_);
    clear(encryptedPrivateKeys_);
}
