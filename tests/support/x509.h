#pragma once

// For building signed structures member by member.

#include <vex/x509/vexasnalgorithmid.h>
#include <vex/x509/vexasnutility.h>
#include <vex/x509/vexasnx509certificate.h>
#include <vex/x509/vexasnx509extension.h>

#include <memory>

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

/// What may be done to a certificate around its read. The first four leave its values as they were.
enum class Change {
    NONE,
    SAME_SERIAL,          ///< set to the value it has
    SERIAL_AND_BACK,      ///< set to another value and back
    BUG56_OFF,            ///< `set_bug56mode(false)` on the whole
    HOOK_ON_SIGNED_PART,  ///< a postread hook on `tbsCertificate` sets the serial to 0x999
    HOOK_ON_SERIAL,       ///< a postread hook on the serial sets it to 0x999
    HOOK_ON_CERTIFICATE,  ///< a postread hook on the certificate replaces the signature
    CN_BEHIND_SETTERS,    ///< the last octet of the subject's last value, through a const getter's pointer
};
constexpr Change changes[] = {Change::NONE,
                              Change::SAME_SERIAL,
                              Change::SERIAL_AND_BACK,
                              Change::BUG56_OFF,
                              Change::HOOK_ON_SIGNED_PART,
                              Change::HOOK_ON_SERIAL,
                              Change::HOOK_ON_CERTIFICATE,
                              Change::CN_BEHIND_SETTERS};
inline bool keepsTheValues(Change change) {
    return change <= Change::BUG56_OFF;
}
const char* nameOf(Change change);

/// Changes the last octet of the last value in `name` through the pointer that a const getter gives, which
/// tells no one of the change.
void changeLastValueBehindTheSetters(const VEXASNx500Name& name);
/// Gives the two-arc object identifiers of Pki::withTwoArcs the arcs of a common name and a subject key
/// identifier, which DER can write; as a setter, and as a postread hook on a signed part.
void giveThreeArcs(VEXASNTBSCertificate& signedPart);
void giveThreeArcsOnRead(VEXASNObject* signedPart, VEXASNCBuffer& in, int status);
/// A certificate read from `der` and changed so.
std::unique_ptr<VEXASNx509Certificate> readAndChanged(const VEXBuffer& der, Change change);

}  // namespace test
