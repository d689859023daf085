#include "token.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace p11 {

std::shared_ptr<Token> Token::in(const Module& module, CK_SLOT_ID slot) {
    struct Registry {
        std::mutex mutex;
        std::map<std::pair<const CK_FUNCTION_LIST*, CK_SLOT_ID>, std::weak_ptr<Token>> tokens;
    };
    // Never destroyed: the application's statics outlive ours.
    static auto* const registry = new Registry;

    const std::lock_guard lock(registry->mutex);
    std::weak_ptr<Token>& known = registry->tokens[{&module.functions(), slot}];
    std::shared_ptr<Token> token = known.lock();
    if (!token)
        known = token = std::make_shared<Token>(module, slot);
    return token;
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
