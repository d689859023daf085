#pragma once

#include <vex/asn1/vexasnoid.h>
#include <vex/keys/vexasndigestinfo.h>
#include <vex/pkcs/vexasncontentinfo.h>
#include <vex/pkcs/vexasnp12blob.h>
#include <vex/pkcs/vexasnsafebag.h>
#include <vex/runtime/vexbuffer.h>

/// MacData (RFC 7292, 4).
class VEXASNMacData : public VEXASNSequence {
public:
    explicit VEXASNMacData(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNDigestInfo mac;
    VEXASNOctetString macSalt;
    VEXASNInteger iterations;  ///< DEFAULT 1
};

/// A PKCS #12 file (RFC 7292) under a password, and three lists of what it carries: certificates, plain
/// private keys and encrypted ("shrouded") private keys. To import, `decode` and then call the getters; to
/// export, call the adders and then `encode`. The inherited `read` and `write` handle the outer structure
/// alone, and have nothing to do with the lists.
///
/// Passwords: text is widened byte by byte into a BMPString with a terminator, and empty or null text gives
/// no bytes at all. Other tools decode UTF-8, and most give the empty password its terminator. For their
/// files with such passwords use the overloads that take the BMPString form: big-endian UTF-16, then 00 00.
/// VEXKRYUtility::getPrivateKeyInfo opens their triple DES keys with the same bytes.
///
/// Failures are thrown as VEXASNException unless a member says that it returns them. The crypto provider's
/// exceptions pass through. One thread at a time may use an object.
class VEXASNPFX : public VEXASNSequence {
public:
    /// Plain keys, and whatever may hold one, are wiped whatever `security` says.
    explicit VEXASNPFX(VEXASNSecurityType security = VEXASN_NORMAL);

    /// Replaces the content of the lists with the items of a file, in the file's order. Shrouded keys stay
    /// encrypted, whatever their scheme. VEXKRYUtility::getPrivateKeyInfo opens only those under three-key
    /// triple DES or 40-bit RC2 of PKCS #12: it refuses 128-bit RC2, both RC4s, two-key triple DES and PBES2
    /// (RFC 8018), which other tools write by default. CRLs, secrets, nested bags, certificates other than
    /// X.509 and parts that are encrypted to a public key are skipped.
    ///
    /// Parts may be in the clear, or under triple DES, 40-bit RC2 or 128-bit RC4. Giving the `type`
    /// TYPE_PKCS12pbeWithSHAAnd3KeyTripleDESCBC refuses the last two; no other value has any effect.
    ///
    /// Check the result. It is the status of the first part that could not be read, such as
    /// ASN_PKCS12_UNSUPPORTED_ALGORITHM, and the lists then hold the items of the other parts. A file that is
    /// signed in place of a MAC returns ASN_INVALID_VALUE.
    ///
    /// Throws what `validateVersion` and `validateMAC` give, and so ASN_INVALID_VALUE for a wrong password.
    /// Also throws that for an empty file or part and for an iteration count out of bounds, and the status of
    /// any structure or item that is malformed. What was imported before an exception stays in the lists,
    /// whatever a later part holds, unless the list of parts itself is broken, such as by an element that is
    /// cut short or never closed: the lists are then empty, as after an exception that comes before the
    /// parts, from the outer structure, the version or the MAC.
    ///
    /// The bound is on each count, not on their sum. Only the MAC's is spent before the file is authentic,
    /// but whoever knows the password can make every part take seconds.
    int decode(const char* password, const VEXASNCBuffer& der,
               VEXASNOID::Type type = VEXASNOID::TYPE_PKCS12pbeWithSHA1And128BitRC4);
    int decode(const VEXBuffer& bmpPassword, const VEXASNCBuffer& der, VEXASNOID::Type type);

    /// Appends a file with the items of the lists to `out`, or nothing when all three are empty. Returns 0.
    /// Certificates and plain keys are encrypted together under `type`, and shrouded keys go in as they are.
    ///
    /// Prefer TYPE_PKCS12pbeWithSHAAnd3KeyTripleDESCBC. The weaker TYPE_PKCS12pbeWithSHA1And128BitRC4 (also
    /// as TYPE_pkcs12OfflineTransportMode) and TYPE_PKCS12pbeWithSHAAnd40BitRC2CBC serve old readers. Any
    /// other throws ASN_PKCS12_UNSUPPORTED_ALGORITHM, if there is something to encrypt. `out` becomes secure.
    int encode(const char* password, VEXASNBuffer& out,
               VEXASNOID::Type type = VEXASNOID::TYPE_PKCS12pbeWithSHA1And128BitRC4);
    int encode(const VEXBuffer& bmpPassword, VEXASNBuffer& out, VEXASNOID::Type type);

    /// Append a copy of the item to its list, with those of the two labels that are present. Return 0.
    int addCert(const VEXASNx509Certificate& cert, const VEXASNBMPString& friendlyName,
                const VEXASNOctetString& localKeyID);
    int addPrivateKey(const VEXASNPrivateKeyInfo& key, const VEXASNBMPString& friendlyName,
                      const VEXASNOctetString& localKeyID);
    int addEncryptedPrivateKey(const VEXASNEncryptedPrivateKeyInfo& key, const VEXASNBMPString& friendlyName,
                               const VEXASNOctetString& localKeyID);

    /// Append new copies of a list's blobs to `out`, which should be built with VEX_OWNED. Return 0.
    int getCerts(VEXASNP12CertificateBlobContainer& out) const;
    int getPrivateKeys(VEXASNP12PrivateKeyInfoBlobContainer& out) const;
    int getEncryptedPrivateKeys(VEXASNP12EncryptedPrivateKeyInfoBlobContainer& out) const;

    /// Returns ASN_VALUE_NOT_SET without a version, and ASN_PKCS12_BAD_VERSION for one other than 3.
    int validateVersion() const;
    /// Returns ASN_INVALID_VALUE when there is no MAC or it does not match, and ASN_WRONG_TYPE when it is not
    /// made with SHA-1 or `authSafe` is not data.
    int validateMAC(const VEXBuffer& bmpPassword) const;
    /// `n` sensitive bytes for the purpose `id` (RFC 7292, appendix B), by the hash, salt and iteration count
    /// of `macData`. Throws ASN_INVALID_VALUE for a hash other than SHA-1 and MD5, and for a count below 0
    /// or above VEXKRYUtility::maxIterations.
    VEXBuffer computeP12Key(const VEXBuffer& bmpPassword, unsigned char id, int n) const;

    /// The steps of `decode`. Each adds to the lists, and returns the status of a part that it cannot read.
    int decodeP12Data(const VEXASNContentInfo* part);
    int decodeP12EncryptedData(const VEXBuffer& bmpPassword, const VEXASNContentInfo* part,
                               VEXASNOID::Type type);
    int decodeP12SafeContents(const VEXASNSafeContents& bags);

    /// The steps of `encode`. They fill the content of `part`, the one with the shrouded keys and the other
    /// with the plain keys and the certificates, and return 0.
    int encodeP12Data(VEXASNContentInfo* part) const;
    int encodeP12EncryptedData(const VEXBuffer& bmpPassword, VEXASNContentInfo* part,
                               VEXASNOID::Type type) const;

    // The file that was decoded or encoded last.
    VEXASNInteger version;
    VEXASNContentInfo authSafe;  ///< its data is the encoding of a VEXASNContents
    VEXASNMacData macData;       ///< OPTIONAL

private:
    static constexpr long pfxVersion = 3;
    static constexpr long encryptedDataVersion = 0;

    void clearLists();

    /// The MAC of `authSafe`, by the settings in `macData`.
    VEXBuffer computeMAC(const VEXBuffer& bmpPassword) const;
    void addMAC(const VEXBuffer& bmpPassword);

    int importParts(const VEXBuffer& bmpPassword, VEXASNOID::Type type);
    int importEncryptedBags(const VEXBuffer& bmpPassword, const VEXASNEncryptedContentInfo& info,
                            VEXASNOID::Type type);
    int importBags(VEXASNCBuffer safeContents);
    void importBag(const VEXASNSafeBag& bag);
    void exportParts(const VEXBuffer& bmpPassword, VEXASNOID::Type type);

    VEXASNP12CertificateBlobContainer certificates_{VEX_OWNED};
    VEXASNP12PrivateKeyInfoBlobContainer privateKeys_{VEX_OWNED};
    VEXASNP12EncryptedPrivateKeyInfoBlobContainer encryptedPrivateKeys_{VEX_OWNED};
};
