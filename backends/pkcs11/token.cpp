#include "token.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>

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
    const CK_TOKEN_INFO details = info();
    // The padding should be blanks, but some modules end the text with a NUL.
    const std::string text(details.label, std::find(std::begin(details.label), std::end(details.label), 0));
    return VEXString(text.substr(0, text.find_last_not_of(' ') + 1));
}

CK_TOKEN_INFO Token::info() const {
    CK_TOKEN_INFO details{};
    P11_CALL(VEXPKCS11_ERR_SLOTFUNCTION_FAILED, module_, C_GetTokenInfo, slot_, &details);
    return details;
}

}  // namespace p11
