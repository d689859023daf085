/*
 * Loads the PKCS #11 module and gives a test a token in a folder of its own. The constructor keeps
 * a copy of the function table, points SoftHSM at the folder and makes the first token.
 * Connections, stores and sessions are then opened on that token's slot. A test's direct calls go
 * through `module`, the same table whose entries it may replace.
 */
#include "softtoken.h"

#include <dlfcn.h>

#include <cstdlib>

namespace test {
namespace {

CK_FUNCTION_LIST& loadModule() {
    // The handle is not closed, since the table returned below lies in the library.
    void* library = dlopen(SOFTHSM_MODULE, RTLD_NOW);
    if (!library)
        throw std::runtime_error(dlerror());
    CK_FUNCTION_LIST* functions = nullptr;
    reinterpret_cast<CK_C_GetFunctionList>(dlsym(library, "C_GetFunctionList"))(&functions);
    return *functions;
}

}  // namespace

SoftToken::SoftToken() : module(loadModule()) {
    // Copied before a test can replace an entry, so replacements can still call the real
    // functions.
    original = module;
    pki.run("mkdir tokens");
    pki.write("softhsm.conf",
              bytes("directories.tokendir = " + pki.path("tokens") + "\nlog.level = ERROR\n"));
    // Has to come before addToken(), whose utility finds the token folder through this variable.
    setenv("SOFTHSM2_CONF", pki.path("softhsm.conf").c_str(), 1);
    slot = addToken("Test token");
}

unsigned long SoftToken::addToken(const std::string& label) {
    const std::string report = pki.run("softhsm2-util --init-token --free --so-pin 87654321 --pin " +
                                       text(pin) + " --label '" + label + "'");
    // "The token has been initialized and is reassigned to slot 123"
    return std::stoul(report.substr(report.rfind(' ')));
}

std::unique_ptr<VEXSlotManager> SoftToken::connect(unsigned long slotId) {
    return own(own(VEXPKCS11Manager::connectPKCS11(SOFTHSM_MODULE))->getSlotManager(slotId));
}

VEXSlotDataStore SoftToken::loggedInStore() const {
    VEXSlotDataStore store(*connect());
    store.login(pin);
    return store;
}

VEXKeyCertItem SoftToken::pair(const std::string& name) const {
    const VEXKRYKey key(VEXKRYKey::TYPE_PRIVATE, VEXKRYKey::ALGORITHM_RSA,
                        VEXKRYKey::FORMAT_ASNPRIVATEKEYINFO_DER, pki.privateKey(name).get());
    return {key, pki.certificate(name), bytes(name)};
}

void SoftToken::inSession(const std::function<void(CK_SESSION_HANDLE)>& action) const {
    CK_SESSION_HANDLE session = 0;
    // A failed assertion returns from here, so `action` does not run without a session.
    ASSERT_EQ(module.C_OpenSession(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &session),
              CKR_OK);
    action(session);
    module.C_CloseSession(session);
}

std::vector<CK_OBJECT_HANDLE> SoftToken::objectsOf(CK_OBJECT_CLASS objectClass) const {
    // Room for one search of up to 100 handles; the resize below cuts it to those found.
    std::vector<CK_OBJECT_HANDLE> objects(100);
    CK_ULONG found = 0;
    inSession([&](CK_SESSION_HANDLE session) {
        CK_ATTRIBUTE wanted{CKA_CLASS, &objectClass, sizeof objectClass};
        module.C_FindObjectsInit(session, &wanted, 1);
        module.C_FindObjects(session, objects.data(), objects.size(), &found);
    });
    objects.resize(found);
    return objects;
}

}  // namespace test
