#pragma once

// For building signed structures member by member.

#include <vex/x509/vexasnalgorithmid.h>
#include <vex/x509/vexasnutility.h>
#include <vex/x509/vexasnx509extension.h>

#include "support/system.h"

namespace test {

/// A folder with an Ed25519 key, "signer.key", with which the openssl command signs.
class Signer : public TempDir {
public:
    Signer();

    void identify(VEXASNAlgorithmID& algorithm) const;
    void publicKey(VEXASNSubjectPublicKeyInfo& key) const;
    void sign(const VEXASNObject& signedPart, VEXASNAlgorithmID& algorithm, VEXASNBitString& signature) const;
};

template <std::size_t Count>
VEXASNx509Extension& addExtension(VEXASNx509Extensions& list, const unsigned long (&id)[Count],
                                  const VEXASNObject& value) {
    VEXASNx509Extension& extension = *list.add_child();
    extension.extnID.set_value(id);
    extension.extnValue.set_value(VEXASNUtility::getDEREncoding(value).get());
    return extension;
}

}  // namespace test
