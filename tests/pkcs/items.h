#pragma once

// What the lists of a VEXASNPFX hold, in a form that tests compare.

#include <vex/zrt.h>

#include <gtest/gtest.h>

#include "support/asn1.h"
#include "support/trace.h"

#include <string>
#include <tuple>
#include <vector>

namespace test {

constexpr char password[] = "correct horse battery";
constexpr auto rc4 = VEXASNOID::TYPE_PKCS12pbeWithSHA1And128BitRC4;
constexpr auto tripleDes = VEXASNOID::TYPE_PKCS12pbeWithSHAAnd3KeyTripleDESCBC;
constexpr auto rc2 = VEXASNOID::TYPE_PKCS12pbeWithSHAAnd40BitRC2CBC;

/// The item in hex, the friendly name in UTF-8 and the key id in hex. An absent label is empty.
using Item = std::tuple<std::string, std::string, std::string>;
using Items = std::vector<Item>;

template <class Container>
Items itemsOf(const VEXASNPFX& pfx, int (VEXASNPFX::*getter)(Container&) const) {
    Container blobs(VEX_OWNED);
    EXPECT_EQ((pfx.*getter)(blobs), 0);
    Items items;
    for (const VEXASNP12Blob& blob : blobs) {
        VEXASNBuffer name;
        VEXASNCBuffer id;
        blob.friendlyName.get_value_UTF8(name);
        blob.localKeyID.get_view(id);
        items.emplace_back(der(*blob.get_child(0)), text(name), hex(id));
    }
    return items;
}

inline Items certificatesOf(const VEXASNPFX& pfx) {
    return itemsOf(pfx, &VEXASNPFX::getCerts);
}

inline Items plainKeysOf(const VEXASNPFX& pfx) {
    return itemsOf(pfx, &VEXASNPFX::getPrivateKeys);
}

inline Items shroudedKeysOf(const VEXASNPFX& pfx) {
    return itemsOf(pfx, &VEXASNPFX::getEncryptedPrivateKeys);
}

/// The engine's trace messages during `action`.
inline std::vector<std::string> messagesOf(const std::function<void()>& action) {
    return tracedBy(VEX_COMPONENT_ACCESS, VEX_LEVEL_MESSAGE, action);
}

}  // namespace test
