/*
 * Supplies altered certificates and real signatures for tests. A Change selects whether a
 * certificate is altered by a hook during reading, by a setter afterwards, or by writing into a
 * stored value. Signer exchanges files with the openssl command, which holds the Ed25519 key and
 * does the cryptography.
 */
#include "support/x509.h"

#include <gtest/gtest.h>

namespace test {
namespace {

void setSerial(VEXASNObject* serial, VEXASNCBuffer& /*in*/, int /*status*/) {
    static_cast<VEXASNInteger*>(serial)->set_value(0x999);
}

// The cast is unchecked, so this hook belongs on a signed part, whereas setSerial belongs on the
// integer itself.
void setSerialOf(VEXASNObject* signedPart, VEXASNCBuffer& in, int status) {
    setSerial(&static_cast<VEXASNTBSCertificate*>(signedPart)->serialNumber, in, status);
}

void replaceSignature(VEXASNObject* certificate, VEXASNCBuffer& /*in*/, int /*status*/) {
    static const unsigned char other[] = {0xcc};
    static_cast<VEXASNx509Certificate*>(certificate)->signatureValue.set_value(other, 8);
}

}  // namespace

void changeLastValueBehindTheSetters(const VEXASNx500Name& name) {
    const VEXASNAVA* last = nullptr;
    for (const VEXASNRDN& rdn : name)
        for (const VEXASNAVA& ava : rdn)
            last = &ava;
    unsigned char* content = nullptr;
    unsigned long length = 0;
    ASSERT_TRUE(last);
    // A failed ASSERT returns from this function but not from its caller, which carries on with
    // the name unchanged.
    ASSERT_EQ(last->value.get_value(content, length), 0);
    ASSERT_GT(length, 2U);
    // Flipping the lowest bit alters the value but not its length: a final 'A' (0x41) becomes '@'
    // (0x40).
    content[length - 1] ^= 0x01;
}

void giveThreeArcs(VEXASNTBSCertificate& signedPart) {
    constexpr unsigned long name[] = {0, 4}, extension[] = {1, 2};
    constexpr unsigned long commonName[] = {2, 5, 4, 3}, keyIdentifier[] = {2, 5, 29, 14};
    for (VEXASNRDN& rdn : signedPart.subject) {
        for (VEXASNAVA& ava : rdn) {
            if (ava.type.is_equal(name)) {
                EXPECT_EQ(ava.type.set_value(commonName), 0);
            }
        }
    }
    for (VEXASNx509Extension& each : signedPart.extensions.inner) {
        if (each.extnID.is_equal(extension)) {
            EXPECT_EQ(each.extnID.set_value(keyIdentifier), 0);
        }
    }
}

void giveThreeArcsOnRead(VEXASNObject* signedPart, VEXASNCBuffer& /*in*/, int /*status*/) {
    giveThreeArcs(*static_cast<VEXASNTBSCertificate*>(signedPart));
}

const char* nameOf(Change change) {
    // The enumerator's value is the index, so this order must match the declaration of Change.
    constexpr const char* names[] = {
        "none",           "same serial",         "serial and back",      "bug56 off", "hook on signed part",
        "hook on serial", "hook on certificate", "CN behind the setters"};
    return names[static_cast<int>(change)];
}

std::unique_ptr<VEXASNx509Certificate> readAndChanged(const VEXBuffer& der, Change change) {
    auto certificate = std::make_unique<VEXASNx509Certificate>();
    VEXASNTBSCertificate& signedPart = certificate->tbsCertificate;
    // Hooks have to be in place before setDEREncoding, since they act on the read; the other
    // changes need the values that it leaves.
    if (change == Change::HOOK_ON_SIGNED_PART)
        signedPart.set_postread(setSerialOf);
    if (change == Change::HOOK_ON_SERIAL)
        signedPart.serialNumber.set_postread(setSerial);
    if (change == Change::HOOK_ON_CERTIFICATE)
        certificate->set_postread(replaceSignature);
    VEXASNUtility::setDEREncoding(der.get(), *certificate);

    long serial = 0;
    EXPECT_EQ(signedPart.serialNumber.get_value(serial), 0);
    if (change == Change::SAME_SERIAL)
        signedPart.serialNumber.set_value(serial);
    if (change == Change::SERIAL_AND_BACK) {
        // Both setters run, yet the value ends as it was read: 5 becomes 6, then 5 again.
        signedPart.serialNumber.set_value(serial + 1);
        signedPart.serialNumber.set_value(serial);
    }
    if (change == Change::BUG56_OFF)
        certificate->set_bug56mode(false);
    if (change == Change::CN_BEHIND_SETTERS)
        changeLastValueBehindTheSetters(signedPart.subject);
    return certificate;
}

Signer::Signer() {
    // The key must exist first, because publicKey and sign both read this file.
    openssl("genpkey -algorithm ed25519 -out signer.key");
}

void Signer::identify(VEXASNAlgorithmID& algorithm) const {
    // This is the identifier of Ed25519, which takes no parameters, so nothing else is set.
    constexpr unsigned long ed25519[] = {1, 3, 101, 112};
    algorithm.algorithm.set_value(ed25519);
}

void Signer::publicKey(VEXASNSubjectPublicKeyInfo& key) const {
    openssl("pkey -in signer.key -pubout -outform DER -out public-key");
    VEXASNUtility::setDEREncoding(read("public-key").get(), key);
}

void Signer::sign(const VEXASNObject& signedPart, VEXASNAlgorithmID& algorithm,
                  VEXASNBitString& signature) const {
    // The signature covers the encoding as it is now. An algorithm identifier inside the signed
    // part must therefore be set beforehand, with identify, and a later change to that part would
    // invalidate the signature.
    write("signed-part", VEXASNUtility::getDEREncoding(signedPart));
    openssl("pkeyutl -sign -rawin -inkey signer.key -in signed-part -out signature");
    identify(algorithm);
    VEXASNUtility::setASNBitString(signature, read("signature"));
}

}  // namespace test
