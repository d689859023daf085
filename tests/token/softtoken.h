#pragma once

#include <vex/zrt.h>

#include <gtest/gtest.h>
#include <p11-kit/pkcs11.h>

#include "support/errors.h"
#include "support/items.h"
#include "support/pki.h"

namespace test {

/// A fresh SoftHSM token labelled "Test token", in a folder of its own. Nothing is connected to it yet.
class SoftToken : public testing::Test {
public:
    SoftToken();
    /// Undoes what a test has done to `module`.
    ~SoftToken() override { module = original; }

    /// Makes one more token, and returns its slot.
    unsigned long addToken(const std::string& label);
    std::unique_ptr<VEXSlotManager> connect() const { return connect(slot); }
    static std::unique_ptr<VEXSlotManager> connect(unsigned long slotId);
    VEXSlotDataStore loggedInStore() const;

    /// Items of `pki`, labelled with their names.
    VEXCertItem cert(const std::string& name) const { return {pki.certificate(name), bytes(name)}; }
    VEXKeyCertItem pair(const std::string& name) const;

    /// Runs `action` on a session of the test's own, while the library has the module initialised.
    void inSession(const std::function<void(CK_SESSION_HANDLE)>& action) const;
    std::vector<CK_OBJECT_HANDLE> objectsOf(CK_OBJECT_CLASS objectClass) const;

    Pki pki;
    const VEXBuffer pin = bytes("123456");
    const VEXASNNull any;
    unsigned long slot;
    /// The table that the back end calls through: a test may put its own functions in.
    CK_FUNCTION_LIST& module;
    static inline CK_FUNCTION_LIST original;
};

}  // namespace test
