/*
 * Maps the PKCS #12 password schemes to their ciphers and prepares the password for them. Both
 * lookups search one constant table, so a returned row is never freed by the caller.
 */
#include "pkcs/pfxschemes.h"

#include <vex/crypto/vexkryutility.h>

namespace vex {
namespace {

constexpr PfxScheme schemes[] = {
    {VEX_SCHEME(PKCS12pbeWithSHAAnd3KeyTripleDESCBC), pfxTripleDES},
    {VEX_SCHEME(PKCS12pbeWithSHAAnd40BitRC2CBC), pfxRC2With40Bits},
    {VEX_SCHEME(PKCS12pbeWithSHA1And128BitRC4), pfxRC4With128Bits},
    {VEX_SCHEME(pkcs12OfflineTransportMode), pfxRC4With128Bits},  // another name for the same arcs
};

}  // namespace

const PfxScheme* pfxSchemeOf(VEXASNOID::Type type) {
    return rowFor(type, schemes);
}

const PfxScheme* pfxSchemeOf(const VEXASNObjectID& identifier) {
    return rowFor(identifier, schemes);
}

VEXBuffer convertPasswordToBMP(const char* password) {
    const VEXBuffer text = VEXKRYUtility::getPasswordAsBuffer(password);
    // Only a password with at least one byte reaches the conversion; the empty one is returned as
    // it is.
    return text.empty() ? text : VEXKRYUtility::getVirtualPassword(text);
}

}  // namespace vex
