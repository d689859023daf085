#include "session.h"

#include <iterator>

namespace p11 {
namespace {

constexpr int sessionFailed = VEXPKCS11_ERR_SESSIONFUNCTION_FAILED;
constexpr int objectFailed = VEXPKCS11_ERR_OBJECTFUNCTION_FAILED;

// Points into `attributes`.
std::vector<CK_ATTRIBUTE> templateOf(const Attributes& attributes) {
    std::vector<CK_ATTRIBUTE> entries;
    entries.reserve(attributes.size());
    for (const auto& [type, value] : attributes)
        entries.push_back({type, inputOf(value.get()), value.getLength()});
    return entries;
}

// A session can do nothing else until its search is ended.
class Search {
public:
    Search(const Session& session, const Attributes& wanted)
        : functions_(session.functions()), session_(session.handle()) {
        auto entries = templateOf(wanted);
        P11_CALL(objectFailed, session, C_FindObjectsInit, session_, entries.data(), entries.size());
    }
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;
    ~Search() { functions_.C_FindObjectsFinal(session_); }

private:
    const CK_FUNCTION_LIST& functions_;
    CK_SESSION_HANDLE session_;
};

// Only these refusals are about the object at hand. Any other, such as CKR_DEVICE_ERROR or
// CKR_FUNCTION_FAILED, may well be the token's for every object, and a listing that left out each object
// would show an empty token.
bool concernsTheObject(CK_RV rv) {
    return rv == CKR_ATTRIBUTE_SENSITIVE || rv == CKR_ATTRIBUTE_TYPE_INVALID ||
           rv == CKR_OBJECT_HANDLE_INVALID;
}

void checkAttribute(CK_RV rv) {
    try {
        check(VEX_HERE, objectFailed, "C_GetAttributeValue", rv);
    } catch (const VEXPKCS11Exception& failure) {
        if (concernsTheObject(rv))
            throw ObjectFault(failure);
        throw;
    }
}

}  // namespace

Session::Session(std::shared_ptr<Token> token) : token_(std::move(token)) {
    open();
    ++token_->sessions;
}

// The application may have ended our login meanwhile, as C_CloseAllSessions does: a session that we open
// while we hold the PIN has it made again. Every signature opens a session, so only a login to make again
// waits, and only for the PIN, never for a change or a listing under way. A login of ours that is not made
// again has ended for the process, and is forgotten; one that is made again is remembered anew, since our
// last session may have forgotten it as it closed.
void Session::open() {
    const CK_FLAGS flags = CKF_SERIAL_SESSION | (token_->has(CKF_WRITE_PROTECTED) ? 0 : CKF_RW_SESSION);
    P11_CALL(sessionFailed, *this, C_OpenSession, token_->slot(), flags, nullptr, nullptr, &handle_);
    CK_SESSION_INFO info{};
    if (functions().C_GetSessionInfo(handle_, &info) != CKR_OK || info.state == CKS_RO_USER_FUNCTIONS ||
        info.state == CKS_RW_USER_FUNCTIONS)
        return;
    const std::lock_guard lock(token_->pinMutex);
    auto& accepted = token_->acceptedPin;
    if (!accepted) {
        token_->forgetOurLogin();
        return;
    }
    const VEXBuffer pin = accepted->getPassword();
    const CK_RV login = functions().C_Login(handle_, CKU_USER, inputOf(pin.get()), pin.getLength());
    // A PIN that has been changed meanwhile is ours no longer: what needs a login then says so.
    if (login == CKR_OK) {
        token_->rememberOurLogin(pin);
    } else if (login != CKR_USER_ALREADY_LOGGED_IN) {
        accepted.reset();
        token_->forgetOurLogin();
    }
}

// A handle that the module has given to a session of another slot since is not ours either.
void Session::reopenIfClosed() {
    CK_SESSION_INFO info{};
    const CK_RV rv = functions().C_GetSessionInfo(handle_, &info);
    const bool isOurs = rv == CKR_OK && info.slotID == token_->slot();
    if (isOurs || (rv != CKR_OK && rv != CKR_SESSION_HANDLE_INVALID && rv != CKR_SESSION_CLOSED))
        return;
    open();
}

// Where the application holds no session, closing our last one ends our login.
Session::~Session() {
    const bool isLast = --token_->sessions == 0;
    // The process may begin to exit at any moment, after which the module is no longer to be called and says
    // so by throwing; a destructor lets nothing out, and an exiting process keeps no session or login to end.
    try {
        if (!Module::isRunning())
            return;
        functions().C_CloseSession(handle_);
        if (isLast)
            token_->forgetOurLoginUnlessItHolds();
    } catch (const VEXException&) {
    }
}

bool Session::isLoginRequired() const {
    CK_SESSION_INFO info{};
    P11_CALL(sessionFailed, *this, C_GetSessionInfo, handle_, &info);
    return info.state != CKS_RO_USER_FUNCTIONS && info.state != CKS_RW_USER_FUNCTIONS &&
           token_->has(CKF_LOGIN_REQUIRED);
}

void Session::requireLogin() const {
    if (isLoginRequired())
        throw VEXPKCS11Exception(VEX_HERE, VEXPKCS11_ERR_LOGIN_REQUIRED, "The token requires a login");
}

// A token that is logged in accepts any PIN, and only a login made anew has the token check it. Ending the
// login ends it for every session of the process, though: the operations under way on them fail, and the
// module drops the handles of private objects that the application holds. So the login is made anew only
// where the token reports that our session is the only one open in the process. Elsewhere a PIN is
// compared with that of our own login, which may have been made by managers that are gone; the
// application's own login is used unchecked. Where a PIN is wrong, our earlier login is made again with its
// own PIN, where that still holds.
void Session::login(const VEXBuffer& pin) {
    const VEXPasswordEncryptor offered(pin);
    const std::lock_guard lock(token_->mutex);
    const std::lock_guard pinLock(token_->pinMutex);
    auto& accepted = token_->acceptedPin;
    const auto logIn = [&](const VEXBuffer& with) {
        return functions().C_Login(handle_, CKU_USER, inputOf(with.get()), with.getLength());
    };
    CK_RV rv = logIn(pin);
    if (rv == CKR_USER_ALREADY_LOGGED_IN && !token_->isAlone()) {
        const std::optional<bool> isOurs = token_->isPinOfOurLogin(pin);
        if (isOurs.has_value() && !*isOurs)
            throw VEXPKCS11Exception(VEX_HERE, VEXPKCS11_ERR_INVALID_PIN,
                                     "The token is logged in with another PIN");
        if (isOurs.has_value())
            accepted = offered;
        return;  // the application's own login is used as it is, and its PIN not taken for ours
    }
    if (rv == CKR_USER_ALREADY_LOGGED_IN) {
        P11_CALL(sessionFailed, *this, C_Logout, handle_);
        rv = logIn(pin);
        if (rv != CKR_OK && !(accepted && logIn(accepted->getPassword()) == CKR_OK)) {
            accepted.reset();
            token_->forgetOurLogin();
        }
    }
    check(VEX_HERE, sessionFailed, "C_Login", rv);
    token_->rememberOurLogin(pin);
    accepted = offered;
}

void Session::logout() {
    const std::lock_guard lock(token_->mutex);
    const std::lock_guard pinLock(token_->pinMutex);
    const CK_RV rv = functions().C_Logout(handle_);
    if (rv != CKR_USER_NOT_LOGGED_IN)
        check(VEX_HERE, sessionFailed, "C_Logout", rv);
    token_->acceptedPin.reset();
    token_->forgetOurLogin();
}

void Session::changePin(const VEXBuffer& oldPin, const VEXBuffer& newPin) {
    const VEXPasswordEncryptor next(newPin);
    const std::lock_guard lock(token_->mutex);
    const std::lock_guard pinLock(token_->pinMutex);
    P11_CALL(VEXPKCS11_ERR_TOKENFUNCTION_FAILED, *this, C_SetPIN, handle_, inputOf(oldPin.get()),
             oldPin.getLength(), inputOf(newPin.get()), newPin.getLength());
    if (token_->acceptedPin)
        token_->acceptedPin = next;
    if (token_->isPinOfOurLogin(oldPin).has_value())
        token_->rememberOurLogin(newPin);
}

std::vector<CK_OBJECT_HANDLE> Session::find(const Attributes& wanted) const {
    const Search search(*this, wanted);
    std::vector<CK_OBJECT_HANDLE> objects;
    CK_OBJECT_HANDLE batch[64];
    CK_ULONG found = 0;
    do {
        P11_CALL(objectFailed, *this, C_FindObjects, handle_, batch, std::size(batch), &found);
        objects.insert(objects.end(), batch, batch + found);
    } while (found != 0);
    return objects;
}

VEXBuffer Session::read(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type) const {
    CK_ATTRIBUTE entry{type, nullptr, 0};
    const auto fetch = [&] {
        const CK_RV rv = functions().C_GetAttributeValue(handle_, object, &entry, 1);
        if (rv != CKR_ATTRIBUTE_TYPE_INVALID && rv != CKR_OBJECT_HANDLE_INVALID)
            checkAttribute(rv);
        return rv == CKR_OK && entry.ulValueLen != CK_UNAVAILABLE_INFORMATION;
    };
    if (!fetch() || entry.ulValueLen == 0)
        return {};
    VEXASNBuffer bytes;
    entry.pValue = bytes.grow(entry.ulValueLen);
    bytes.truncate(fetch() ? entry.ulValueLen : 0);
    return bytes;
}

CK_OBJECT_HANDLE Session::create(const Attributes& attributes) {
    auto entries = templateOf(attributes);
    CK_OBJECT_HANDLE object = CK_INVALID_HANDLE;
    P11_CALL(objectFailed, *this, C_CreateObject, handle_, entries.data(), entries.size(), &object);
    return object;
}

void Session::change(CK_OBJECT_HANDLE object, const Attributes& attributes) {
    auto entries = templateOf(attributes);
    P11_CALL(objectFailed, *this, C_SetAttributeValue, handle_, object, entries.data(), entries.size());
}

CK_OBJECT_HANDLE Session::copy(CK_OBJECT_HANDLE object) {
    CK_OBJECT_HANDLE copied = CK_INVALID_HANDLE;
    CK_ATTRIBUTE unchanged{};  // some modules refuse a null template even when it is empty
    P11_CALL(objectFailed, *this, C_CopyObject, handle_, object, &unchanged, 0, &copied);
    return copied;
}

void Session::destroy(CK_OBJECT_HANDLE object) {
    P11_CALL(objectFailed, *this, C_DestroyObject, handle_, object);
}

}  // namespace p11
