/*
 * Finds and checks RSA private keys on a token, and plans how a caller's key gets there. A
 * reference decodes to a record whose CKA_ID yields candidate keys; where several share it, public
 * keys from certificates pick one. Numbers from DER and from the token are stripped to bare
 * magnitudes, so that they compare octet by octet. planKey joins the parts and returns attributes
 * only where the object is still to be created. A failed read drops a candidate in a search for a
 * match, but counts as a clash in a search for a rival.
 */
#include "keys.h"

#include <vex/asn1/vexasnstatus.h>
#include <vex/crypto/vexkryutility.h>
#include <vex/keys/vexasnprivatekeyinfo.h>
#include <vex/keys/vexasnrsakey.h>
#include <vex/keys/vexasntokenkeyrecord.h>
#include <vex/runtime/vextrace.h>
#include <vex/x509/vexasnutility.h>

#include <climits>
#include <set>
#include <string>

#include "query.h"

namespace p11 {
namespace {

// Made where the key was found wanting, whose `file` and `line` it carries.
VEXPKCS11Exception invalidKey(const char* file, int line, const char* reason) {
    return {file, line, VEXPKCS11_ERR_INVALID_KEY, reason};
}

// PKCS #11 numbers have no sign, and so no zero in front.
VEXASNCBuffer magnitudeOf(VEXASNCBuffer number) {
    // 00 C5 1B becomes C5 1B, and a number of nothing but zeros becomes empty. The test for empty
    // comes first, as number[0] needs an octet to read.
    while (!number.empty() && number[0] == 0)
        number.skip(1);
    return number;
}

// A 2048-bit modulus takes 257 octets as a DER integer and 256 once stripped. Private exponents
// and primes pass through here as well, so the copy is made with VEXASN_SECURE.
VEXBuffer magnitudeOf(const VEXASNInteger& number) {
    VEXASNCBuffer octets;
    VEX_ASN_CHECK(number.get_view(octets));
    return {magnitudeOf(octets), VEXASN_SECURE};
}

// The token's number is stripped too, so one that is padded still equals the same number from DER.
// An ObjectFault from the read passes through, and callers take it differently: no match in
// isKeyOf, a clash in holdsAnotherKey.
VEXBuffer modulusOf(const Session& session, CK_OBJECT_HANDLE key) {
    return magnitudeOf(session.read(key, CKA_MODULUS).get());
}

VEXBuffer modulusOf(const VEXASNTBSCertificate& certificate) {
    VEXASNCBuffer der;
    VEXASNRSAPublicKey key;
    if (certificate.subjectPublicKeyInfo.subjectPublicKey.get_view(der) != 0 || key.read(der) != 0)
        throw invalidKey(VEX_HERE, "The certificate is not for an RSA key");
    return magnitudeOf(key.modulus);
}

// Expects a stripped magnitude. 01 00 01 starts at 24 bits and loses 7 for the clear bits at the
// top of 01, which leaves 17. A leading zero octet would shift the mask down to 0 and let the
// count run to 0; an empty magnitude gives 0 without being indexed.
unsigned int bitsOf(const VEXASNCBuffer& magnitude) {
    auto bits = static_cast<unsigned int>(magnitude.size() * CHAR_BIT);
    for (unsigned int mask = 0x80; bits != 0 && (magnitude[0] & mask) == 0; mask >>= 1)
        --bits;
    return bits;
}

void readPrivateKey(const VEXKRYKey& key, VEXASNRSAPrivateKey& numbers) {
    if (!key.is(VEXKRYKey::TYPE_PRIVATE, VEXKRYKey::ALGORITHM_RSA, VEXKRYKey::FORMAT_ASNPRIVATEKEYINFO_DER))
        throw invalidKey(VEX_HERE, "The key is no RSA private key");
    VEXASNPrivateKeyInfo info(VEXASN_SECURE);
    VEXASNCBuffer der = key.getKeyBlob().get();
    // The order matters, since `der` is output and input in turn: info.read takes the key blob,
    // get_view then points `der` at the inner octets, and numbers.read decodes those.
    if (info.read(der) != 0 || info.privateKey.get_view(der) != 0 || numbers.read(der) != 0)
        throw invalidKey(VEX_HERE, "The key does not decode");
}

void requireSameModulus(const VEXBuffer& modulus, const VEXASNTBSCertificate& certificate) {
    if (modulus != modulusOf(certificate))
        throw invalidKey(VEX_HERE, "The certificate is for another key");
}

Attributes attributesOf(const VEXASNRSAPrivateKey& key, const VEXBuffer& id, const VEXASNx500Name& subject,
                        const VEXBuffer& label) {
    // CKA_TOKEN keeps the object beyond the session, and CKA_PRIVATE ties access to a login.
    // CKA_SENSITIVE and CKA_EXTRACTABLE have the values that protect gives to keys already stored.
    return {{CKA_CLASS, CKO_PRIVATE_KEY},
            {CKA_KEY_TYPE, CKK_RSA},
            {CKA_TOKEN, true},
            {CKA_PRIVATE, true},
            {CKA_SENSITIVE, true},
            {CKA_EXTRACTABLE, false},
            {CKA_SIGN, true},
            {CKA_ID, id},
            {CKA_LABEL, label},
            {CKA_SUBJECT, VEXASNUtility::getDEREncoding(subject)},
            {CKA_MODULUS, magnitudeOf(key.modulus)},
            {CKA_PUBLIC_EXPONENT, magnitudeOf(key.publicExponent)},
            {CKA_PRIVATE_EXPONENT, magnitudeOf(key.privateExponent)},
            {CKA_PRIME_1, magnitudeOf(key.prime1)},
            {CKA_PRIME_2, magnitudeOf(key.prime2)},
            {CKA_EXPONENT_1, magnitudeOf(key.exponent1)},
            {CKA_EXPONENT_2, magnitudeOf(key.exponent2)},
            {CKA_COEFFICIENT, magnitudeOf(key.coefficient)}};
}

// An empty value counts as off. In protect this means that an empty CKA_SENSITIVE gets switched
// on, while an empty CKA_EXTRACTABLE is left as it is.
bool isOn(const VEXBuffer& flag) {
    return !flag.empty() && flag.get()[0] != CK_FALSE;
}

// Another tool may have left the key readable. PKCS #11 lets one turn CKA_SENSITIVE on and CKA_EXTRACTABLE
// off, and never back, so the key is at least as safe as one that we create.
void protect(Session& session, CK_OBJECT_HANDLE key) {
    Attributes tightened;
    if (!isOn(session.read(key, CKA_SENSITIVE)))
        tightened.emplace_back(CKA_SENSITIVE, true);
    if (isOn(session.read(key, CKA_EXTRACTABLE)))
        tightened.emplace_back(CKA_EXTRACTABLE, false);
    // A key that has both settings right is not written to, so a token that allows no changes to
    // it raises no error here. A sensitive key that is still extractable gets a change of that
    // single attribute.
    if (!tightened.empty())
        session.change(key, tightened);
}

struct PublicKey {
    VEXBuffer modulus, exponent;
};

// Null where the certificate is not for an RSA key.
std::optional<PublicKey> publicKeyOf(const VEXASNTBSCertificate& certificate) {
    VEXASNCBuffer der;
    VEXASNRSAPublicKey key;
    if (certificate.subjectPublicKeyInfo.subjectPublicKey.get_view(der) != 0 || key.read(der) != 0)
        return std::nullopt;
    return PublicKey{magnitudeOf(key.modulus), magnitudeOf(key.publicExponent)};
}

// The exponent is read only for a key of the same modulus, which is rare but for the key itself. A private
// key need not keep its public exponent, and the modulus alone then tells.
bool isKeyOf(const Session& session, CK_OBJECT_HANDLE key, const PublicKey& wanted) {
    try {
        if (modulusOf(session, key) != wanted.modulus)
            return false;
        const VEXBuffer exponent = magnitudeOf(session.read(key, CKA_PUBLIC_EXPONENT).get());
        return exponent.empty() || exponent == wanted.exponent;
    } catch (const ObjectFault& failure) {
        // A key that cannot be read is passed over, so that keyFor can go on to the next
        // candidate.
        VEX_TRACE_EXCEPTION(VEX_COMPONENT_ACCESS, failure);
        return false;
    }
}

// An empty identifier names nothing.
std::vector<CK_OBJECT_HANDLE> keysWith(const Session& session, const VEXBuffer& id) {
    if (id.empty())
        return {};
    return session.find({{CKA_CLASS, CKO_PRIVATE_KEY}, {CKA_KEY_TYPE, CKK_RSA}, {CKA_ID, id}});
}

// Where several keys share the identifier, the reference's subject picks the certificates, and their public
// keys pick the key: null unless that is exactly one.
std::optional<CK_OBJECT_HANDLE> keyOfSubject(const Session& session, const VEXPKCS11ASNKeyRecord& record) {
    const VEXBuffer id = record.getObjectId();
    VEXASNx500Name subject;
    const VEXBuffer encoding = record.getSubjectName();
    VEXASNCBuffer name = encoding.get();
    if (subject.read(name) != 0)
        return std::nullopt;
    // Handles go into a set because several certificates, such as a renewed one and its
    // predecessor, may lead to the same key. Two certificates for key 5 give {5} and so key 5; one
    // for key 5 and one for key 8 give two entries and so null.
    std::set<CK_OBJECT_HANDLE> keys;
    for (const CK_OBJECT_HANDLE object : session.find({{CKA_CLASS, CKO_CERTIFICATE}, {CKA_ID, id}})) {
        try {
            VEXBuffer der;
            const auto certificate = certificateIn(session, object, der);
            if (!certificate || VEXASNx500Name::compare(certificate->tbsCertificate.subject, subject) != 0)
                continue;
            if (const auto key = keyFor(session, id, certificate->tbsCertificate))
                keys.insert(*key);
        } catch (const ObjectFault& failure) {
            VEX_TRACE_EXCEPTION(VEX_COMPONENT_ACCESS, failure);
        }
    }
    return keys.size() == 1 ? std::optional(*keys.begin()) : std::nullopt;
}

// Whether an object under `id` is or stands for a key of another modulus. One that will not say is taken
// for one.
bool holdsAnotherKey(const Session& session, const VEXBuffer& id, const VEXBuffer& modulus) {
    // Private keys may be invisible without a login, so public keys and certificates are looked at
    // too. The search names no key type, and keys that are not RSA are examined as well. A
    // certificate that does not decode counts as a clash, whereas one that decodes but has no RSA
    // key is passed over.
    try {
        for (const CK_OBJECT_CLASS type : {CKO_PRIVATE_KEY, CKO_PUBLIC_KEY}) {
            for (const CK_OBJECT_HANDLE key : session.find({{CKA_CLASS, type}, {CKA_ID, id}})) {
                if (modulusOf(session, key) != modulus)
                    return true;
            }
        }
        for (const CK_OBJECT_HANDLE object : session.find({{CKA_CLASS, CKO_CERTIFICATE}, {CKA_ID, id}})) {
            VEXBuffer der;
            const auto certificate = certificateIn(session, object, der);
            if (!certificate)
                return true;
            const auto key = publicKeyOf(certificate->tbsCertificate);
            if (key && key->modulus != modulus)
                return true;
        }
    } catch (const ObjectFault& failure) {
        VEX_TRACE_EXCEPTION(VEX_COMPONENT_ACCESS, failure);
        return true;
    }
    return false;
}

}  // namespace

VEXPKCS11ASNKeyRecord recordOf(const VEXKRYKey& reference) {
    try {
        return VEXPKCS11ASNKeyRecord(reference.getKeyBlob());
    } catch (const VEXASNException& failure) {
        const std::string reason =
            "The key record does not decode: ASN.1 status " + std::to_string(failure.getError());
        throw VEXPKCS11Exception(VEX_HERE, VEXPKCS11_ERR_INVALID_KEY, VEXString(reason.c_str()));
    }
}

// Does not look at the key itself: where several share the identifier, the first that the search
// returns is taken. planKey therefore compares the modulus afterwards.
std::optional<CK_OBJECT_HANDLE> findKey(const Session& session, const VEXBuffer& id) {
    const auto keys = keysWith(session, id);
    return keys.empty() ? std::nullopt : std::optional(keys.front());
}

std::optional<CK_OBJECT_HANDLE> keyFor(const Session& session, const VEXBuffer& id,
                                       const VEXASNTBSCertificate& certificate) {
    const auto wanted = publicKeyOf(certificate);
    if (!wanted || id.empty())
        return std::nullopt;  // no RSA key, which is all that we pair
    for (const CK_OBJECT_HANDLE key : keysWith(session, id)) {
        if (isKeyOf(session, key, *wanted))
            return key;
    }
    return std::nullopt;
}

CK_OBJECT_HANDLE resolveKey(const Session& session, const VEXKRYKey& reference,
                            const VEXASNTBSCertificate* certificate) {
    const VEXPKCS11ASNKeyRecord record = recordOf(reference);
    if (record.getTokenLabel() != session.token().label())
        throw VEXPKCS11Exception(VEX_HERE, VEXPKCS11_ERR_TOKEN_LABEL_MISMATCH, "The key is on another token");
    // Has to come before the search: without a login a private key may be invisible, and the
    // caller would be told that there is no such key.
    session.requireLogin();
    const auto key = keyNamedBy(session, record, certificate);
    if (!key)
        throw VEXPKCS11Exception(VEX_HERE, VEXPKCS11_ERR_INVALID_OBJECTID, "The token has no such key");
    return *key;
}

std::optional<CK_OBJECT_HANDLE> keyNamedBy(const Session& session, const VEXPKCS11ASNKeyRecord& record,
                                           const VEXASNTBSCertificate* certificate) {
    const VEXBuffer id = record.getObjectId();
    const auto keys = keysWith(session, id);
    if (keys.empty())
        return std::nullopt;
    // A certificate is held against the keys even when there is one candidate, so a mismatch
    // throws instead of yielding the wrong key. Without a certificate, a single candidate is taken
    // as it is.
    if (certificate) {
        if (const auto key = keyFor(session, id, *certificate))
            return key;
        throw invalidKey(VEX_HERE, "The certificate is for none of the keys with that identifier");
    }
    if (keys.size() == 1)
        return keys.front();
    if (const auto key = keyOfSubject(session, record))
        return key;
    throw VEXPKCS11Exception(VEX_HERE, VEXPKCS11_ERR_INVALID_OBJECTID,
                             "More than one key has the identifier, and no certificate tells which is meant");
}

void requireNoOtherHolder(const Session& session, CK_OBJECT_HANDLE key) {
    const auto twins = session.token().twins();
    if (twins.empty())
        return;
    const VEXBuffer id = session.read(key, CKA_ID), modulus = modulusOf(session, key);
    for (const auto& twin : twins) {
        if (holdsAnotherKey(Session(twin), id, modulus))
            throw VEXPKCS11Exception(
                VEX_HERE, VEXPKCS11_ERR_TOKEN_LABEL_MISMATCH,
                "Another token with the same label holds another key under the identifier");
    }
}

// The subject goes into the record for keyOfSubject, which needs it when several keys share the
// CKA_ID.
VEXKRYKey referenceTo(const Session& session, CK_OBJECT_HANDLE key, const VEXASNx500Name& subject) {
    const VEXPKCS11ASNKeyRecord record(session.token().label(), session.read(key, CKA_ID),
                                       bitsOf(modulusOf(session, key).get()),
                                       VEXASNUtility::getDEREncoding(subject));
    return {VEXKRYKey::TYPE_PRIVATE, VEXKRYKey::ALGORITHM_RSA, VEXKRYKey::FORMAT_PKCS11,
            record.getBuffer().get()};
}

KeyPlan planKey(Session& session, const VEXKRYKey& key, const VEXASNTBSCertificate& certificate,
                const VEXBuffer& label) {
    if (key.getFormat() == VEXKRYKey::FORMAT_PKCS11) {
        // Passing the certificate makes keyNamedBy throw unless a key found has its public key, so
        // this branch needs no requireSameModulus.
        const CK_OBJECT_HANDLE stored = resolveKey(session, key, &certificate);
        protect(session, stored);
        return {session.read(stored, CKA_ID), {}};
    }
    VEXASNRSAPrivateKey numbers(VEXASN_SECURE);
    readPrivateKey(key, numbers);
    // The digest below is taken over the stripped modulus; a leading zero left in place would give
    // another identifier, and findKey would miss the stored key.
    const VEXBuffer modulus = magnitudeOf(numbers.modulus);
    requireSameModulus(modulus, certificate);
    // The customary identifier, under which the certificates of one key share one object.
    const VEXBuffer id = VEXKRYUtility::digestData_SHA1(modulus.get());
    const auto stored = findKey(session, id);
    if (!stored)
        return {id, attributesOf(numbers, id, certificate.subject, label)};
    // Any tool can give any key this identifier, and the caller's key would then be dropped.
    requireSameModulus(modulusOf(session, *stored), certificate);
    // Comes after the check of the modulus, so that a different key under this identifier is
    // refused before any of its attributes change.
    protect(session, *stored);
    return {id, {}};
}

}  // namespace p11
