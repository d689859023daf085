#include "token.h"

#include <vex/crypto/vexkryutility.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace p11 {
namespace {

using Slot = std::pair<const CK_FUNCTION_LIST*, CK_SLOT_ID>;

// A PIN as HMAC-SHA-256 under a random key of its own.
struct Digest {
    explicit Digest(const VEXBuffer& pin)
        : salt(VEXKRYUtility::generateRandomData(32, nullptr)), value(of(pin)) {}
    VEXBuffer of(const VEXBuffer& pin) const {
        return VEXKRYUtility::digestData_SHA256(salt.get(), pin.get());
    }

    VEXBuffer salt;
    VEXBuffer value;
};

// `mutex` takes the lock of the modules for the share that a new Token holds. `loginsMutex` is a leaf,
// taken with nothing under it, so that the last share of a module can forget its logins while it holds that
// lock to finalise the module.
struct Registry {
    std::mutex mutex;
    std::map<Slot, std::weak_ptr<Token>> tokens;
    std::mutex loginsMutex;
    std::map<Slot, Digest> logins;
};

// Never destroyed: the application's statics outlive ours.
Registry& registry() {
    static auto* const registry = new Registry;
    return *registry;
}

}  // namespace

std::shared_ptr<Token> Token::in(const Module& module, CK_SLOT_ID slot) {
    Registry& known = registry();
    const std::lock_guard lock(known.mutex);
    std::weak_ptr<Token>& entry = known.tokens[{&module.functions(), slot}];
    std::shared_ptr<Token> token = entry.lock();
    if (!token)
        entry = token = std::make_shared<Token>(module, slot);
    return token;
}

// The digest is made before the lock is taken, since it asks the crypto provider.
void Token::rememberOurLogin(const VEXBuffer& pin) const {
    Digest digest(pin);
    Registry& known = registry();
    const std::lock_guard lock(known.loginsMutex);
    known.logins.insert_or_assign({&functions(), slot_}, std::move(digest));
}

void Token::forgetOurLogin() const {
    Registry& known = registry();
    const std::lock_guard lock(known.loginsMutex);
    known.logins.erase({&functions(), slot_});
}

void Token::forgetEveryLoginTo(const CK_FUNCTION_LIST& functions) {
    Registry& known = registry();
    const std::lock_guard lock(known.loginsMutex);
    const auto first = known.logins.lower_bound({&functions, 0});
    auto last = first;
    while (last != known.logins.end() && last->first.first == &functions)
        ++last;
    known.logins.erase(first, last);
}

// Where the application holds no session, closing our last one has ended our login. A session opened after
// it shows whether the login holds. pinMutex keeps our own logins out meanwhile. The application is not
// kept out: where it logs in between the close and the look, its login is taken for ours, and a later
// login by a store is measured against the PIN of ours; where it closes its last session just after the
// look, a session of ours that finds the process logged out forgets the login.
void Token::forgetOurLoginUnlessItHolds() {
    {
        Registry& known = registry();
        const std::lock_guard lock(known.loginsMutex);
        if (known.logins.count({&functions(), slot_}) == 0)
            return;
    }
    const std::lock_guard lock(pinMutex);
    CK_SESSION_HANDLE look = CK_INVALID_HANDLE;
    const bool opened =
        functions().C_OpenSession(slot_, CKF_SERIAL_SESSION, nullptr, nullptr, &look) == CKR_OK;
    CK_SESSION_INFO info{};
    const bool holds = opened && functions().C_GetSessionInfo(look, &info) == CKR_OK &&
                       (info.state == CKS_RO_USER_FUNCTIONS || info.state == CKS_RW_USER_FUNCTIONS);
    if (opened)
        functions().C_CloseSession(look);
    if (!holds)
        forgetOurLogin();
}

std::optional<bool> Token::isPinOfOurLogin(const VEXBuffer& pin) const {
    std::optional<Digest> digest;
    {
        Registry& known = registry();
        const std::lock_guard lock(known.loginsMutex);
        const auto found = known.logins.find({&functions(), slot_});
        if (found == known.logins.end())
            return std::nullopt;
        digest = found->second;
    }
    return VEXASNCBuffer::isSameSecret(digest->of(pin).get(), digest->value.get());
}

VEXString Token::label() const {
    return labelOf(slot_);
}

// A token may come between the two calls, and make the list longer.
std::vector<std::shared_ptr<Token>> Token::twins() const {
    constexpr int failed = VEXPKCS11_ERR_SLOTFUNCTION_FAILED;
    std::vector<CK_SLOT_ID> slots;
    CK_RV rv = CKR_BUFFER_TOO_SMALL;
    while (rv == CKR_BUFFER_TOO_SMALL) {
        CK_ULONG count = 0;
        P11_CALL(failed, module_, C_GetSlotList, CK_TRUE, nullptr, &count);
        slots.resize(count);
        rv = functions().C_GetSlotList(CK_TRUE, slots.data(), &count);
        slots.resize(count);
    }
    check(VEX_HERE, failed, "C_GetSlotList", rv);
    const VEXString own = label();
    std::vector<std::shared_ptr<Token>> twins;
    for (const CK_SLOT_ID other : slots) {
        if (other != slot_ && labelOf(other) == own)
            twins.push_back(in(module_, other));
    }
    return twins;
}

bool Token::isAlone() const {
    return sessions == 1 && info().ulSessionCount == 1;
}

VEXString Token::labelOf(CK_SLOT_ID slot) const {
    const CK_TOKEN_INFO details = infoOf(slot);
    // The padding should be blanks, but some modules end the text with a NUL.
    const std::string text(details.label, std::find(std::begin(details.label), std::end(details.label), 0));
    return VEXString(text.substr(0, text.find_last_not_of(' ') + 1));
}

CK_TOKEN_INFO Token::infoOf(CK_SLOT_ID slot) const {
    CK_TOKEN_INFO details{};
    P11_CALL(VEXPKCS11_ERR_SLOTFUNCTION_FAILED, module_, C_GetTokenInfo, slot, &details);
    return details;
}

}  // namespace p11
