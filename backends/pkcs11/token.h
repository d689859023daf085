#pragma once

#include <vex/store/vexpasswordencryptor.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "module.h"

namespace p11 {

/// What all our sessions with the token in one slot have in common.
class Token {
public:
    /// The same object for everyone, as long as anyone holds it.
    static std::shared_ptr<Token> in(const Module& module, CK_SLOT_ID slot);
    Token(const Module& module, CK_SLOT_ID slot) : module_(module), slot_(slot) {}

    const CK_FUNCTION_LIST& functions() const { return module_.functions(); }
    CK_SLOT_ID slot() const { return slot_; }

    bool has(CK_FLAGS flag) const { return (info().flags & flag) != 0; }
    VEXString label() const;
    /// The other tokens of the module with the same label. A key reference names its token by its label
    /// alone, and so cannot tell such tokens apart.
    std::vector<std::shared_ptr<Token>> twins() const;
    /// Whether one session of ours is open, and the token reports that it is the only one of the process.
    /// Many modules, SoftHSM among them, do not report their count of sessions: then not.
    bool isAlone() const;

    /// Our login holds for the process, and outlives the managers and factories that made it where the
    /// application keeps a session of its own open. So that a later manager still knows it for ours, it is
    /// remembered for the process by a salted digest of its PIN, never the PIN itself, until it is seen to
    /// have ended.
    void rememberOurLogin(const VEXBuffer& pin) const;
    void forgetOurLogin() const;
    /// For when our last session with the token has closed: forgets our login unless it still holds.
    void forgetOurLoginUnlessItHolds();
    /// C_Finalize ends every login to the module's tokens.
    static void forgetEveryLoginTo(const CK_FUNCTION_LIST& functions);
    /// Whether `pin` is that of our login; empty where no login of ours is known to hold.
    std::optional<bool> isPinOfOurLogin(const VEXBuffer& pin) const;

    /// PKCS #11 has no transactions. This keeps at least our own threads from seeing half a change.
    std::mutex mutex;
    /// Our sessions that are open.
    std::atomic<int> sessions{0};
    /// Guards `acceptedPin`. A session that is opened takes it, and this alone, to make the login again, so
    /// that it never waits for a listing or a change, which hold `mutex`. Whoever takes both takes `mutex`
    /// first.
    std::mutex pinMutex;
    /// The PIN of our login, with which a login that the application has ended is made again.
    std::optional<VEXPasswordEncryptor> acceptedPin;

private:
    CK_TOKEN_INFO info() const { return infoOf(slot_); }
    CK_TOKEN_INFO infoOf(CK_SLOT_ID slot) const;
    VEXString labelOf(CK_SLOT_ID slot) const;

    Module module_;
    CK_SLOT_ID slot_;
};

}  // namespace p11
