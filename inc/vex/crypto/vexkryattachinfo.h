#pragma once

#include <vex/runtime/vexbuffer.h>
#include <vex/runtime/vexidentity.h>

/// The kinds of provider that a VEXKRYCompositeAlgorithmFactory can attach, each with its settings. They are
/// plain values, read during the attach only.
class VEXKRYAttachInfo {
public:
    class OBJECT;
    class SOFTWARE;
    class BSAFE;
    class RAINBOW;
    class NCIPHER;
    class PKCS11;
    class MSCAPI;
    class ZEL;
    class CDSA_CSP;
    class ORV_SOFTWARE_CSP;
};

class VEXKRYAttachInfo::OBJECT {
public:
    virtual ~OBJECT() = default;
    /// A copy that belongs to the caller.
    virtual OBJECT* duplicate() const = 0;
    VEX_ROOT_IDENTITY(VEXKRYAttachInfo::OBJECT)
};

/// The first software provider to be had: ZEL in FIPS mode, ZEL without it, BSAFE.
class VEXKRYAttachInfo::SOFTWARE : public OBJECT {
public:
    /// `nonBlinding` allows the provider to leave out RSA blinding.
    explicit SOFTWARE(bool nonBlinding) : nonBlinding_(nonBlinding) {}
    OBJECT* duplicate() const override { return new SOFTWARE(*this); }
    VEX_IDENTITY(VEXKRYAttachInfo::SOFTWARE, OBJECT)

    bool isNonBlinding() const { return nonBlinding_; }
    bool setNonBlinding(bool nonBlinding) { return nonBlinding_ = nonBlinding; }

private:
    bool nonBlinding_;
};

/// The software provider "vex7krsw".
class VEXKRYAttachInfo::BSAFE : public OBJECT {
public:
    explicit BSAFE(bool nonBlinding) : nonBlinding_(nonBlinding) {}
    OBJECT* duplicate() const override { return new BSAFE(*this); }
    VEX_IDENTITY(VEXKRYAttachInfo::BSAFE, OBJECT)

    bool isNonBlinding() const { return nonBlinding_; }
    bool setNonBlinding(bool nonBlinding) { return nonBlinding_ = nonBlinding; }

private:
    bool nonBlinding_;
};

/// The software provider "vex7kzel".
class VEXKRYAttachInfo::ZEL : public OBJECT {
public:
    ZEL(bool fipsMode, bool nonBlinding) : fipsMode_(fipsMode), nonBlinding_(nonBlinding) {}
    OBJECT* duplicate() const override { return new ZEL(*this); }
    VEX_IDENTITY(VEXKRYAttachInfo::ZEL, OBJECT)

    bool inFIPSMode() const { return fipsMode_; }
    bool setFIPSMode(bool fipsMode) { return fipsMode_ = fipsMode; }
    bool isNonBlinding() const { return nonBlinding_; }
    bool setNonBlinding(bool nonBlinding) { return nonBlinding_ = nonBlinding; }

private:
    bool fipsMode_;
    bool nonBlinding_;
};

/// The accelerator provider "vex7krrb".
class VEXKRYAttachInfo::RAINBOW : public OBJECT {
public:
    OBJECT* duplicate() const override { return new RAINBOW(*this); }
    VEX_IDENTITY(VEXKRYAttachInfo::RAINBOW, OBJECT)
};

/// The hardware provider "vex7krnc".
class VEXKRYAttachInfo::NCIPHER : public OBJECT {
public:
    OBJECT* duplicate() const override { return new NCIPHER(*this); }
    VEX_IDENTITY(VEXKRYAttachInfo::NCIPHER, OBJECT)
};

/// The token in one slot of a PKCS #11 module.
class VEXKRYAttachInfo::PKCS11 : public OBJECT {
public:
    PKCS11() = default;
    PKCS11(const VEXString& dllName, unsigned long slotId, const VEXBuffer& pin)
        : dllName_(dllName), slotId_(slotId) {
        setPin(pin);
    }
    OBJECT* duplicate() const override { return new PKCS11(*this); }
    VEX_IDENTITY(VEXKRYAttachInfo::PKCS11, OBJECT)

    const VEXString& getDllName() const { return dllName_; }
    void setDllName(const VEXString& dllName) { dllName_ = dllName; }
    unsigned long getSlotId() const { return slotId_; }
    void setSlotId(unsigned long slotId) { slotId_ = slotId; }
    /// Empty for no login.
    const VEXBuffer& getPin() const { return pin_; }
    /// Shares the bytes, and marks them sensitive.
    void setPin(const VEXBuffer& pin) {
        pin_ = pin;
        pin_.setSensitiveData();
    }

    /// The kinds of work that the token is to take on: at first all but symmetric ciphers.
    void setAccelMode(bool symmetric, bool digest, bool randatagen, bool publickeygen) {
        symmetric_ = symmetric;
        digest_ = digest;
        randatagen_ = randatagen;
        publickeygen_ = publickeygen;
    }
    bool is_enable_symmetric() const { return symmetric_; }
    bool is_enable_digest() const { return digest_; }
    bool is_enable_randatagen() const { return randatagen_; }
    bool is_enable_publickeygen() const { return publickeygen_; }

    /// For the token's provider to interpret; on at first.
    void setRsaSafeGuard(bool on) { rsaSafeGuard_ = on; }
    bool is_enable_rsaSafeGuard() const { return rsaSafeGuard_; }

private:
    VEXString dllName_;
    unsigned long slotId_ = 0;
    VEXBuffer pin_;
    bool symmetric_ = false;
    bool digest_ = true;
    bool randatagen_ = true;
    bool publickeygen_ = true;
    bool rsaSafeGuard_ = true;
};

/// A cryptographic service provider of CryptoAPI.
class VEXKRYAttachInfo::MSCAPI : public OBJECT {
public:
    explicit MSCAPI(const VEXString& cspName) : cspName_(cspName) {}
    OBJECT* duplicate() const override { return new MSCAPI(*this); }
    VEX_IDENTITY(VEXKRYAttachInfo::MSCAPI, OBJECT)

    const VEXString& getCspName() const { return cspName_; }

private:
    VEXString cspName_;
};

/// A CDSA service provider. The composite factory cannot attach this kind.
class VEXKRYAttachInfo::CDSA_CSP : public OBJECT {
public:
    CDSA_CSP(const VEXBuffer& guid, const VEXBuffer& loginUserID, const VEXBuffer& loginPassword)
        : guid_(guid), loginUserID_(loginUserID) {
        setLoginPassword(loginPassword);
    }
    OBJECT* duplicate() const override { return new CDSA_CSP(*this); }
    VEX_IDENTITY(VEXKRYAttachInfo::CDSA_CSP, OBJECT)

    const VEXBuffer& getGUID() const { return guid_; }
    void setGUID(const VEXBuffer& guid) { guid_ = guid; }
    const VEXBuffer& getLoginUserID() const { return loginUserID_; }
    void setLoginUserID(const VEXBuffer& loginUserID) { loginUserID_ = loginUserID; }
    const VEXBuffer& getLoginPassword() const { return loginPassword_; }
    /// Shares the bytes, and marks them sensitive.
    void setLoginPassword(const VEXBuffer& loginPassword) {
        loginPassword_ = loginPassword;
        loginPassword_.setSensitiveData();
    }

private:
    VEXBuffer guid_;
    VEXBuffer loginUserID_;
    VEXBuffer loginPassword_;
};

/// A CDSA_CSP that starts with empty settings. Its duplicate is a plain CDSA_CSP.
class VEXKRYAttachInfo::ORV_SOFTWARE_CSP : public CDSA_CSP {
public:
    ORV_SOFTWARE_CSP() : CDSA_CSP(VEXBuffer(), VEXBuffer(), VEXBuffer()) {}
    VEX_IDENTITY(VEXKRYAttachInfo::ORV_SOFTWARE_CSP, CDSA_CSP)
};
