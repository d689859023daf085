#pragma once

#include <vex/runtime/vexbuffer.h>

#include <vector>

#include "token.h"

namespace p11 {

/// PKCS #11 takes even what it only reads through pointers to non-const, and many modules refuse null.
inline CK_BYTE* inputOf(const VEXASNCBuffer& bytes) {
    static const CK_BYTE nothing = 0;
    return const_cast<CK_BYTE*>(bytes.empty() ? &nothing : bytes.data());
}

/// An attribute with its value, for a search or for a new object.
struct Attribute {
    Attribute(CK_ATTRIBUTE_TYPE attributeType, const VEXBuffer& bytes) : type(attributeType), value(bytes) {}
    Attribute(CK_ATTRIBUTE_TYPE attributeType, CK_ULONG number)
        : type(attributeType), value(sizeof number, reinterpret_cast<const CK_BYTE*>(&number)) {}
    Attribute(CK_ATTRIBUTE_TYPE attributeType, bool on) : type(attributeType) {
        value.append(static_cast<CK_BBOOL>(on ? CK_TRUE : CK_FALSE));
    }

    CK_ATTRIBUTE_TYPE type;
    VEXBuffer value;
};
using Attributes = std::vector<Attribute>;

/// A failure that concerns one object alone: an attribute that the token will not reveal. A listing leaves
/// that object out, and goes on.
class ObjectFault : public VEXPKCS11Exception {
public:
    explicit ObjectFault(const VEXPKCS11Exception& failure) : VEXPKCS11Exception(failure) {}
};

/// An open session, for one thread at a time. It can write unless the token is write-protected.
class Session {
public:
    explicit Session(std::shared_ptr<Token> token);
    /// Opens another session with the same token.
    Session(const Session& other) : Session(other.token_) {}
    Session& operator=(const Session&) = delete;
    ~Session();

    Token& token() const { return *token_; }
    const CK_FUNCTION_LIST& functions() const { return token_->functions(); }
    CK_SESSION_HANDLE handle() const { return handle_; }

    /// Opens the session anew where the application has closed it, as C_CloseAllSessions does. Every session
    /// that is opened logs in again with the PIN of our login, where the application has ended it.
    void reopenIfClosed();

    bool isLoginRequired() const;
    /// Throws VEXPKCS11_ERR_LOGIN_REQUIRED where a search would silently miss the private objects.
    void requireLogin() const;
    void login(const VEXBuffer& pin);
    void logout();
    void changePin(const VEXBuffer& oldPin, const VEXBuffer& newPin);

    std::vector<CK_OBJECT_HANDLE> find(const Attributes& wanted) const;
    /// Empty when the object lacks the attribute, or has gone since it was found. Throws ObjectFault where
    /// the token will not reveal the attribute (CKR_ATTRIBUTE_SENSITIVE), and VEXPKCS11Exception for any
    /// other refusal, which may concern the whole token.
    VEXBuffer read(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type) const;
    CK_OBJECT_HANDLE create(const Attributes& attributes);
    void change(CK_OBJECT_HANDLE object, const Attributes& attributes);
    /// A new object with every attribute of `object`.
    CK_OBJECT_HANDLE copy(CK_OBJECT_HANDLE object);
    void destroy(CK_OBJECT_HANDLE object);

private:
    void open();

    std::shared_ptr<Token> token_;
    CK_SESSION_HANDLE handle_ = CK_INVALID_HANDLE;
};

}  // namespace p11
