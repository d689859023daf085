#include <vex/zrt.h>

#include <gmock/gmock.h>
#include <malloc.h>
#include <openssl/x509.h>

#include <functional>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "support/asn1.h"
#include "support/pki.h"

namespace {

using namespace test;

int changeNothing(VEXASNAny* /*parameters*/) {
    return 0;
}

/// Adds up the octets of `value` through the pointer that its getter hands out, which writes into the value.
template <class Value>
unsigned long sumThroughThePointer(const Value& value) {
    unsigned char* octets = nullptr;
    unsigned long count = 0;
    if (value.get_value(octets, count) != 0)
        return 0;
    if constexpr (std::is_same_v<Value, VEXASNBitString>)
        count = (count + 7) / 8;
    return std::accumulate(octets, octets + count, 0UL);
}

/// What `readThroughPointers` reads besides the parameters it is set on.
std::function<unsigned long()> valuesToRead;
unsigned long sumRead = 0;

int readThroughPointers(VEXASNAny* parameters) {
    sumRead += sumThroughThePointer(*parameters);
    if (valuesToRead)
        sumRead += valuesToRead();
    return 0;
}

/// Values of each kind that has a getter of a pointer, inside the signed part and out.
std::function<unsigned long()> valuesOf(const VEXASNx509Certificate& certificate) {
    return [&certificate] {
        return sumThroughThePointer(certificate.tbsCertificate.serialNumber) +
               sumThroughThePointer(certificate.tbsCertificate.subjectPublicKeyInfo.subjectPublicKey) +
               sumThroughThePointer(certificate.signatureValue);
    };
}

template <class Crl>
std::function<unsigned long()> valuesOf(const Crl& crl) {
    return [&crl] {
        return sumThroughThePointer(crl.tbsCertList.version) +
               sumThroughThePointer<VEXASNOctetString>(crl.tbsCertList.thisUpdate.utcTime) +
               sumThroughThePointer(crl.signatureValue);
    };
}

/// The parameters of each algorithm that a hook is set on: those inside the signed part, and the outer one.
std::vector<VEXASNAny*> parametersOf(VEXASNx509Certificate& certificate) {
    return {&certificate.tbsCertificate.signature.parameters,
            &certificate.tbsCertificate.subjectPublicKeyInfo.algorithm.parameters,
            &certificate.signatureAlgorithm.parameters};
}

template <class Crl>
std::vector<VEXASNAny*> parametersOf(Crl& crl) {
    return {&crl.tbsCertList.signature.parameters, &crl.signatureAlgorithm.parameters};
}

/// Sets a value inside the signed part to the value it has.
void setToTheSameValue(VEXASNx509Certificate& certificate) {
    long serial = 0;
    ASSERT_EQ(certificate.tbsCertificate.serialNumber.get_value(serial), 0);
    ASSERT_EQ(certificate.tbsCertificate.serialNumber.set_value(serial), 0);
}

/// The value inside the signed part that `setToTheSameValue` sets.
VEXASNObject& valueOf(VEXASNx509Certificate& certificate) {
    return certificate.tbsCertificate.serialNumber;
}

template <class Crl>
VEXASNObject& valueOf(Crl& crl) {
    return crl.tbsCertList.version;
}

template <class Crl>
void setToTheSameValue(Crl& crl) {
    long version = 0;
    ASSERT_EQ(crl.tbsCertList.version.get_value(version), 0);
    ASSERT_EQ(crl.tbsCertList.version.set_value(version), 0);
}

/// Whether libcrypto finds that the key of `issuer` signed `encoding`, a certificate or a CRL.
template <class Signed>
bool libcryptoVerifies(const VEXBuffer& encoding, const VEXBuffer& issuer) {
    const unsigned char* at = issuer.getValue();
    const std::unique_ptr<X509, decltype(&X509_free)> root(
        d2i_X509(nullptr, &at, static_cast<long>(issuer.getLength())), X509_free);
    EVP_PKEY* key = root ? X509_get0_pubkey(root.get()) : nullptr;
    at = encoding.getValue();
    const auto length = static_cast<long>(encoding.getLength());
    if constexpr (std::is_same_v<Signed, VEXASNx509Certificate>) {
        const std::unique_ptr<X509, decltype(&X509_free)> read(d2i_X509(nullptr, &at, length), X509_free);
        return key && read && X509_verify(read.get(), key) == 1;
    } else {
        const std::unique_ptr<X509_CRL, decltype(&X509_CRL_free)> read(d2i_X509_CRL(nullptr, &at, length),
                                                                       X509_CRL_free);
        return key && read && X509_CRL_verify(read.get(), key) == 1;
    }
}

/// `crl`, which `root` issued, with the extnID of its CRL number 1.2, an object identifier of two arcs that
/// DER has no form for, and signed anew. The value grows by two octets to keep every length.
VEXBuffer numberedUnderTwoArcs(const Pki& pki, const VEXBuffer& crl) {
    std::string signedPart =
        hex(VEXASNUtility::getDEREncoding(vex::decoded<VEXASNCertificateList>(crl)->tbsCertList));
    const std::string number = element("06", "551d14") + "0403020101";
    const std::size_t at = signedPart.find(number);
    if (at == std::string::npos)
        throw std::invalid_argument("no CRL number to replace");
    signedPart.replace(at, number.size(), element("06", "2a") + "0405020101" + "0000");
    return pki.resigned(crl, signedPart, "root");
}

/// Expects `Signed`, read from `read` and given a hook that changes nothing inside or outside its signed
/// part, to write `read` after a setter that leaves its value as it was, with a signature that libcrypto, and
/// for a certificate `isSignedBy`, verify by `root`: a hook that does nothing, and one that reads values
/// through the pointers that their getters hand out, which write into them.
template <class Signed>
void expectWrittenAsReadThroughAHookThatChangesNothing(const VEXBuffer& read, const VEXBuffer& root,
                                                       const char* form) {
    const auto issuer = vex::decoded<VEXASNx509Certificate>(root);
    for (const bool throughPointers : {false, true}) {
        for (std::size_t place = 0;; ++place) {
            Signed object;
            VEXASNUtility::setDEREncoding(read.get(), object);
            const std::vector<VEXASNAny*> places = parametersOf(object);
            if (place == places.size())
                break;
            SCOPED_TRACE(std::string(form) + ", a hook on parameters " + std::to_string(place) +
                         (throughPointers ? " that reads through pointers" : ""));
            places[place]->set_preencode(throughPointers ? readThroughPointers : changeNothing);
            valuesToRead = valuesOf(object);
            setToTheSameValue(object);
            VEXASNBuffer out;
            out.append("kept", 4);
            sumRead = 0;
            EXPECT_EQ(object.write(out), 0);
            EXPECT_EQ(hex(out), hex(bytes("kept")) + hex(read));
            EXPECT_EQ(sumRead != 0, throughPointers) << "the hook did not read";
            const VEXBuffer again = VEXASNUtility::getDEREncoding(object);
            EXPECT_EQ(hex(again), hex(read));
            EXPECT_TRUE(libcryptoVerifies<Signed>(again, root));
            if constexpr (std::is_same_v<Signed, VEXASNx509Certificate>) {
                EXPECT_TRUE(VEXKRYUtility::isSignedBy(object, *issuer));
            }
            valuesToRead = nullptr;
        }
    }
}

TEST(KeptOctets, AHookThatChangesNothingLeavesThemWrittenAsReadAfterASetter) {
    Pki pki;
    const VEXBuffer root = pki.issueRoot("root");
    const VEXBuffer leaf = pki.issue("leaf", "root", {"subjectKeyIdentifier=hash\n"});
    const VEXBuffer crl = pki.crl("root", {{"leaf"}});
    const struct {
        const char* form;
        VEXBuffer certificate, crl;
    } forms[] = {
        {"DER", leaf, crl},
        {"a long length", pki.lengthened(leaf, "root"), pki.lengthened(crl, "root")},
        {"values without DER", pki.withTwoArcs(leaf, "leaf", "root"), numberedUnderTwoArcs(pki, crl)},
    };
    for (const auto& [form, certificate, list] : forms) {
        ASSERT_TRUE(pki.verifies(certificate, "root")) << form;
        ASSERT_TRUE(pki.verifies(list, "root")) << form;
        expectWrittenAsReadThroughAHookThatChangesNothing<VEXASNx509Certificate>(certificate, root, form);
        expectWrittenAsReadThroughAHookThatChangesNothing<VEXASNCertificateList>(list, root, form);
        expectWrittenAsReadThroughAHookThatChangesNothing<VEXASNCertificateListEx>(list, root, form);
    }
}

/// The heap that a hook holds after taking the same pointers once and then a thousand times more.
std::size_t heapInUse() {
    return mallinfo2().uordblks;
}
std::size_t heapBefore = 0, heapAfter = 0;

int takeThePointersAgainAndAgain(VEXASNAny* /*parameters*/) {
    if (!valuesToRead)
        return 0;
    valuesToRead();
    heapBefore = heapInUse();
    for (int time = 0; time < 1000; ++time)
        valuesToRead();
    heapAfter = heapInUse();
    return 0;
}

// The check copies the octets that it hands out, to see whether they were written through: once for each,
// however often a hook takes them.
TEST(KeptOctets, AHookThatTakesThePointersAgainAndAgainHoldsOneCopyOfEach) {
    Pki pki;
    const VEXBuffer root = pki.issueRoot("root");
    const VEXBuffer leaf = pki.issue("leaf", "root");
    VEXASNx509Certificate certificate;
    VEXASNUtility::setDEREncoding(leaf.get(), certificate);
    certificate.tbsCertificate.signature.parameters.set_preencode(takeThePointersAgainAndAgain);
    valuesToRead = valuesOf(certificate);
    setToTheSameValue(certificate);
    heapBefore = heapAfter = 0;
    const VEXBuffer out = VEXASNUtility::getDEREncoding(certificate);
    valuesToRead = nullptr;
    EXPECT_EQ(hex(out), hex(leaf));
    EXPECT_LT(heapAfter - heapBefore, 1000U) << "held " << heapAfter - heapBefore << " octets more";
    const auto issuer = vex::decoded<VEXASNx509Certificate>(root);
    EXPECT_TRUE(VEXKRYUtility::isSignedBy(certificate, *issuer));
}

// A certificate whose values have no DER cannot be written once changed; its signature cannot be checked, and
// the check throws as for any structure that cannot be encoded, rather than answer for what it cannot see.
TEST(KeptOctets, ACertificateThatCannotBeWrittenCannotBeChecked) {
    Pki pki;
    const VEXBuffer root = pki.issueRoot("root");
    const VEXBuffer leaf =
        pki.withTwoArcs(pki.issue("leaf", "root", {"subjectKeyIdentifier=hash\n"}), "leaf", "root");
    const auto issuer = vex::decoded<VEXASNx509Certificate>(root);
    const auto certificate = vex::decoded<VEXASNx509Certificate>(leaf);
    ASSERT_TRUE(VEXKRYUtility::isSignedBy(*certificate, *issuer));
    ASSERT_EQ(certificate->tbsCertificate.serialNumber.set_value(0x7777L), 0);
    VEXASNBuffer out;
    EXPECT_NE(certificate->write(out), 0);
    EXPECT_THROW(VEXKRYUtility::isSignedBy(*certificate, *issuer), VEXASNException);
}

/// The value that `makeSecure` makes secure the first time it runs.
VEXASNObject* toMakeSecure = nullptr;

int makeSecure(VEXASNAny* /*parameters*/) {
    if (toMakeSecure)
        toMakeSecure->set_secure(VEXASN_SECURE);
    toMakeSecure = nullptr;
    return 0;
}

/// Expects the write of `Signed`, read from `read`, during whose check a hook makes a value secure to give
/// octets that are secure, as every later write does.
template <class Signed>
void expectSecureOnceAHookMadeAValueSecure(const VEXBuffer& read) {
    Signed object;
    VEXASNUtility::setDEREncoding(read.get(), object);
    parametersOf(object).front()->set_preencode(makeSecure);
    setToTheSameValue(object);
    toMakeSecure = &valueOf(object);
    VEXASNBuffer first;
    ASSERT_EQ(object.write(first), 0);
    EXPECT_EQ(toMakeSecure, nullptr) << "the hook did not run";
    EXPECT_TRUE(first.isSecure());
    VEXASNBuffer second;
    ASSERT_EQ(object.write(second), 0);
    EXPECT_TRUE(second.isSecure());
}

TEST(KeptOctets, AWriteDuringWhoseCheckAHookMadeAValueSecureIsSecure) {
    Pki pki;
    pki.issueRoot("root");
    const VEXBuffer leaf = pki.lengthened(pki.issue("leaf", "root"), "root");
    const VEXBuffer crl = pki.lengthened(pki.crl("root", {{"leaf"}}), "root");
    expectSecureOnceAHookMadeAValueSecure<VEXASNx509Certificate>(leaf);
    expectSecureOnceAHookMadeAValueSecure<VEXASNCertificateList>(crl);
    expectSecureOnceAHookMadeAValueSecure<VEXASNCertificateListEx>(crl);
}

}  // namespace
