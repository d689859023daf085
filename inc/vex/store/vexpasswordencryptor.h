#pragma once

#include <vex/runtime/vexbuffer.h>
#include <vex/runtime/vexmutex.h>

/// Keeps a password encrypted between uses, so that a search of memory or of a core dump does not turn it up.
/// The random key lies in the same process: this is no defence against someone who knows where to look.
///
/// Every member may be called from any thread. The default crypto provider does the work, and its failures
/// pass to the caller and change nothing.
class VEXPasswordEncryptor {
public:
    /// Holds no password.
    VEXPasswordEncryptor();
    explicit VEXPasswordEncryptor(const VEXBuffer& password);
    VEXPasswordEncryptor(const VEXPasswordEncryptor& other);
    VEXPasswordEncryptor& operator=(const VEXPasswordEncryptor& other);
    ~VEXPasswordEncryptor();

    /// An empty password changes nothing. To forget a password, assign an encryptor that holds none.
    void setPassword(const VEXBuffer& password);
    /// The password as a sensitive buffer; an empty buffer when none is held.
    VEXBuffer getPassword() const;

private:
    struct State {
        VEXBuffer key;
        VEXBuffer encrypted;  ///< an EncryptedPrivateKeyInfo; empty while there is no password
    };

    State load() const;
    void store(const State& state);

    State state_;
    mutable VEXMutex mutex_;
};
