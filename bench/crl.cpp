/*
 * Builds the CRLs that the benchmarks work on, using libcrypto, and hands them out as DER. Each is
 * made on first use and kept in a function-local static, so the first caller bears the cost of
 * building it. They build on one another: emptyCrl is the signed base, largeCrl and mixedCrl add
 * entries to a decoded copy of it, and otherLargeCrl changes and signs anew a copy of largeCrl.
 */
#include "crl.h"

#include <openssl/bn.h>
#include <openssl/x509v3.h>

#include <iterator>
#include <random>
#include <stdexcept>
#include <vector>

namespace bench {

// Throws instead of using assert, so that the check also holds in builds that define NDEBUG.
void require(bool holds) {
    if (!holds)
        throw std::runtime_error("a benchmark did not do its work");
}

// Runs through the codes 1 to 5 for serial numbers from zero up: firstSerial, 268435456, leaves
// the remainder 1 and so gets code 2.
long reasonFor(long serial) {
    return CRL_REASON_KEY_COMPROMISE + serial % CRL_REASON_CESSATION_OF_OPERATION;
}

Owned<X509_CRL> theirDecoded(const VEXBuffer& der) {
    // d2i_X509_CRL advances the pointer it is given, hence a local one. Octets that do not decode
    // give an empty owner.
    const unsigned char* octets = der.getValue();
    return {d2i_X509_CRL(nullptr, &octets, static_cast<long>(der.getLength())), X509_CRL_free};
}

VEXBuffer theirEncoding(X509_CRL& crl) {
    VEXASNBuffer der;
    // The first call only measures; the second writes the octets and moves the pointer past them.
    unsigned char* octets = der.grow(i2d_X509_CRL(&crl, nullptr));
    i2d_X509_CRL(&crl, &octets);
    return der;
}

// One number, one reason and one date serve all entries, because the setters copy them and the
// extension is encoded at once. The entry itself passes to the CRL, which frees it.
void addTheirEntries(X509_CRL& crl) {
    const Owned<ASN1_INTEGER> number(ASN1_INTEGER_new(), ASN1_INTEGER_free);
    const Owned<ASN1_ENUMERATED> reason(ASN1_ENUMERATED_new(), ASN1_ENUMERATED_free);
    const Owned<ASN1_TIME> date(ASN1_TIME_set(nullptr, revokedAt), ASN1_TIME_free);
    for (long serial = firstSerial; serial <= lastSerial; ++serial) {
        X509_REVOKED* entry = X509_REVOKED_new();
        ASN1_INTEGER_set(number.get(), serial);
        X509_REVOKED_set_serialNumber(entry, number.get());
        X509_REVOKED_set_revocationDate(entry, date.get());
        ASN1_ENUMERATED_set(reason.get(), reasonFor(serial));
        X509_REVOKED_add1_ext_i2d(entry, NID_crl_reason, reason.get(), 0, 0);
        X509_CRL_add0_revoked(&crl, entry);
    }
}

const VEXBuffer& emptyCrl() {
    static const VEXBuffer der = [] {
        const Owned<X509_CRL> crl(X509_CRL_new(), X509_CRL_free);
        const Owned<EVP_PKEY> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free);
        const Owned<ASN1_TIME> date(ASN1_TIME_set(nullptr, revokedAt), ASN1_TIME_free);
        // Entry extensions, which largeCrl and mixedCrl add, require version 2.
        X509_CRL_set_version(crl.get(), X509_CRL_VERSION_2);
        X509_CRL_set1_lastUpdate(crl.get(), date.get());
        // Ed25519 takes no separate digest, so the digest argument has to be null.
        require(X509_CRL_sign(crl.get(), key.get(), nullptr) > 0);
        return theirEncoding(*crl);
    }();
    return der;
}

// Adding entries does not sign again: the signature is still the one made over the empty list.
const VEXBuffer& largeCrl() {
    static const VEXBuffer der = [] {
        const auto crl = theirDecoded(emptyCrl());
        addTheirEntries(*crl);
        return theirEncoding(*crl);
    }();
    return der;
}

namespace {

/// A serial number of `octets` octets, from 1 to 20, drawn from `draw`, and positive.
Owned<ASN1_INTEGER> drawnSerial(std::mt19937& draw, unsigned long octets) {
    std::vector<unsigned char> number(octets);
    for (auto& octet : number)
        octet = static_cast<unsigned char>(draw());
    // With its top bit set, the number would need a leading zero octet in DER, and 20 octets would
    // become 21. An octet 0x9c, for example, becomes 0x1c.
    number[0] = static_cast<unsigned char>(number[0] & 0x7f);
    const Owned<BIGNUM> value(BN_bin2bn(number.data(), static_cast<int>(octets), nullptr), BN_free);
    return {BN_to_ASN1_INTEGER(value.get(), nullptr), ASN1_INTEGER_free};
}

// Each chance is a number of eighths: one entry in eight has a GeneralizedTime date, three have a
// reason and two an invalidity date, on average. The draws are separate, so some entries have both
// extensions. Adding or reordering a draw changes all entries that follow. The caller takes over
// the entry.
X509_REVOKED* drawnEntry(std::mt19937& draw) {
    constexpr unsigned long serialOctets[] = {1, 2, 3, 8, 9, 16, 17, 20};
    constexpr unsigned int eighths = 8, inGeneralizedTime = 1, withReason = 3, withInvalidity = 2;
    constexpr std::time_t spread = 1000000;
    X509_REVOKED* entry = X509_REVOKED_new();
    X509_REVOKED_set_serialNumber(entry,
                                  drawnSerial(draw, serialOctets[draw() % std::size(serialOctets)]).get());
    // Up to 999,999 seconds, about eleven and a half days, before revokedAt. ASN1_TIME_set encodes
    // such dates as UTCTime, so the other type needs the conversion below.
    const std::time_t when = revokedAt - static_cast<std::time_t>(draw() % spread);
    const Owned<ASN1_TIME> utc(ASN1_TIME_set(nullptr, when), ASN1_TIME_free);
    const Owned<ASN1_GENERALIZEDTIME> generalized(ASN1_TIME_to_generalizedtime(utc.get(), nullptr),
                                                  ASN1_GENERALIZEDTIME_free);
    X509_REVOKED_set_revocationDate(entry,
                                    draw() % eighths < inGeneralizedTime ? generalized.get() : utc.get());
    if (draw() % eighths < withReason) {
        const Owned<ASN1_ENUMERATED> reason(ASN1_ENUMERATED_new(), ASN1_ENUMERATED_free);
        ASN1_ENUMERATED_set(reason.get(), reasonFor(static_cast<long>(draw())));
        X509_REVOKED_add1_ext_i2d(entry, NID_crl_reason, reason.get(), 0, 0);
    }
    if (draw() % eighths < withInvalidity) {
        X509_REVOKED_add1_ext_i2d(entry, NID_invalidity_date, generalized.get(), 0, 0);
    }
    return entry;
}

}  // namespace

const VEXBuffer& mixedCrl() {
    static const VEXBuffer der = [] {
        const auto crl = theirDecoded(emptyCrl());
        // The fixed seed gives the same entries on every run, as the standard prescribes the
        // output of std::mt19937.
        std::mt19937 draw(entryCount);
        for (long count = 0; count < entryCount; ++count)
            X509_CRL_add0_revoked(crl.get(), drawnEntry(draw));
        return theirEncoding(*crl);
    }();
    return der;
}

const VEXBuffer& otherLargeCrl() {
    static const VEXBuffer der = [] {
        const auto crl = theirDecoded(largeCrl());
        const Owned<ASN1_TIME> date(ASN1_TIME_set(nullptr, revokedAt + 1), ASN1_TIME_free);
        const Owned<EVP_PKEY> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free);
        require(X509_CRL_set1_lastUpdate(crl.get(), date.get()) == 1);
        require(X509_CRL_sign(crl.get(), key.get(), nullptr) > 0);
        VEXBuffer other = theirEncoding(*crl);
        // One second more leaves the date's encoding as long as before, and Ed25519 signatures
        // have a fixed size. Equal lengths with different octets thus show that only the content
        // changed.
        require(other.getLength() == largeCrl().getLength() && !(other == largeCrl()));
        return other;
    }();
    return der;
}

}  // namespace bench
