#pragma once

// How a PKCS #12 file is protected by its password: what import and export share.

#include <vex/asn1/vexasnoid.h>
#include <vex/runtime/vexbuffer.h>

#include "crypto/arcs.h"
#include "crypto/passwordcipher.h"

namespace vex {

/// The iteration count that export writes, for the MAC and for the encryption.
constexpr unsigned int pfxIterations = 1024;

/// A way to encrypt a part of a file (RFC 7292, appendix C).
struct PfxScheme {
    Arcs arcs;
    VEXASNOID::Type type;
    const PasswordCipher& cipher;
};

/// Null for a scheme that is not supported.
const PfxScheme* pfxSchemeOf(VEXASNOID::Type type);
const PfxScheme* pfxSchemeOf(const VEXASNObjectID& identifier);

/// The sensitive BMPString form of a password, or no bytes at all for the empty one.
VEXBuffer convertPasswordToBMP(const char* password);

}  // namespace vex
