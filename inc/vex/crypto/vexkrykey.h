#pragma once

#include <vex/runtime/vexbuffer.h>

#include <iosfwd>

/// A key as a value: what it is, and its encoded bytes. No combination is refused here; each provider decides
/// which it can use.
///
/// Copies share the bytes and may live on different threads. The bytes of a private or secret key, by its
/// type or by its format (FORMAT_CLEAR_BUFFER, FORMAT_ASNPRIVATEKEYINFO_DER), are sensitive from the moment
/// they are set, so whoever lets go of them last wipes them.
class VEXKRYKey {
public:
    enum Type : int { TYPE_NONE = 0, TYPE_PUBLIC = 1, TYPE_PRIVATE = 2, TYPE_SECRET = 3 };

    enum Algorithm : int {
        ALGORITHM_NONE = 0,
        ALGORITHM_RSA = 1,
        ALGORITHM_DSA = 2,
        ALGORITHM_DES = 3,
        ALGORITHM_DES2KEY = 4,
        ALGORITHM_DES3KEY = 5,
        ALGORITHM_RC2 = 6,
        ALGORITHM_RC4 = 7,
        ALGORITHM_AES = 8,
    };

    enum Format : int {
        FORMAT_NONE = 0,
        FORMAT_CLEAR_BUFFER = 1,                 ///< the bytes of a secret key
        FORMAT_ASNSUBJECTPUBLICKEYINFO_DER = 2,  ///< RFC 5280, 4.1.2.7
        FORMAT_ASNPRIVATEKEYINFO_DER = 3,        ///< RFC 5208, 5
        FORMAT_PKCS11 = 4,                       ///< a VEXPKCS11ASNKeyRecord, which names a key on a token
    };

    VEXKRYKey() = default;
    /// Copies the bytes.
    VEXKRYKey(Type type, Algorithm algorithm, Format format, const VEXASNCBuffer& blob);

    Type getType() const { return type_; }
    Algorithm getAlgorithm() const { return algorithm_; }
    Format getFormat() const { return format_; }
    const VEXBuffer& getKeyBlob() const { return keyBlob_; }
    bool is(Type type, Algorithm algorithm, Format format) const {
        return type_ == type && algorithm_ == algorithm && format_ == format;
    }

    void setType(Type type);
    void setAlgorithm(Algorithm algorithm) { algorithm_ = algorithm; }
    void setFormat(Format format);
    /// Copies the bytes.
    void setKeyBlob(const VEXASNCBuffer& blob);
    /// Shares the bytes, so a private or secret key makes `blob` sensitive too.
    void setKeyBlob(const VEXBuffer& blob);

    /// Describes the key, without the bytes of a private or secret one. Throws VEXASNException for a token
    /// key whose record does not decode.
    virtual std::ostream& dump(std::ostream& out) const;

private:
    /// The type may be left TYPE_NONE, so the format counts as well.
    bool isConfidential() const {
        return type_ == TYPE_PRIVATE || type_ == TYPE_SECRET || format_ == FORMAT_CLEAR_BUFFER ||
               format_ == FORMAT_ASNPRIVATEKEYINFO_DER;
    }
    void protectBlob();

    Type type_ = TYPE_NONE;
    Algorithm algorithm_ = ALGORITHM_NONE;
    Format format_ = FORMAT_NONE;
    VEXBuffer keyBlob_;
};

class VEXKRYKeyPair {
public:
    VEXKRYKeyPair() = default;
    VEXKRYKeyPair(const VEXKRYKey& publicKey, const VEXKRYKey& privateKey)
        : publicKey_(publicKey), privateKey_(privateKey) {}

    const VEXKRYKey& getPublicKey() const { return publicKey_; }
    const VEXKRYKey& getPrivateKey() const { return privateKey_; }
    void setPublicKey(const VEXKRYKey& key) { publicKey_ = key; }
    void setPrivateKey(const VEXKRYKey& key) { privateKey_ = key; }

private:
    VEXKRYKey publicKey_;
    VEXKRYKey privateKey_;
};
