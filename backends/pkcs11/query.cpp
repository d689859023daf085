/*
 * Turns a store index and a value into a predicate over decoded certificates, reads the
 * certificates of a token, and refuses additions that clash with stored ones. queryFor checks the
 * value's class and picks the predicate; several predicates refer to the value instead of copying
 * it, so it must outlive them. certificatesOn sorts its finds into readable certificates and
 * hidden ones, which could not be read in full. Each kind has its own refuseDuplicate, and the one
 * for hidden certificates works from label, issuer and serial number.
 */
#include "query.h"

#include <vex/asn1/vexasnstatus.h>
#include <vex/runtime/vextrace.h>
#include <vex/x509/vexasnutility.h>

namespace p11 {
namespace {

// The static_cast checks nothing, so isSameClass has to come first; a value of another class
// throws rather than being read as a Type.
template <class Type>
const Type& valueAs(const VEXASNObject& value) {
    if (!Type::isSameClass(value))
        throw VEXPKCS11Exception(VEX_HERE, VEX_ERR_INVALID_ARGUMENT, "The value does not suit the index");
    return static_cast<const Type&>(value);
}

const VEXASNTBSCertificate& signedPartOf(const Certificate& certificate) {
    return certificate.decoded->tbsCertificate;
}

VEXBuffer textOf(const VEXASNUTF8String& label) {
    VEXASNCBuffer text;
    VEX_ASN_CHECK(label.get_view(text));
    return text;
}

// Captures a copy, since queryFor passes the temporary made by textOf.
Query byLabel(const VEXBuffer& label) {
    return [label](const Certificate& c) { return c.label == label; };
}

// Captures by reference: `signature` has to live as long as the query does. byIssuerAndSerial,
// bySubject and byPublicKey work the same way.
Query bySignature(const VEXASNBitString& signature) {
    return [&](const Certificate& c) {
        return VEXASNObject::compare(c.decoded->signatureValue, signature) == 0;
    };
}

// By the DER of the values, since issuers may have signed the same values in other encodings than the one at
// hand; an object identifier of two arcs, which has none, by the octets it was read with.
VEXBuffer keyOf(const VEXASNTBSCertificate& signedPart) {
    return VEXASNUtility::getValuesDEREncoding(signedPart);
}

// The wanted key is encoded once, when the query is made; that of a candidate is encoded on each
// call.
Query bySignedPart(const VEXASNTBSCertificate& signedPart) {
    return [key = keyOf(signedPart)](const Certificate& c) { return keyOf(signedPartOf(c)) == key; };
}

// Takes an IssuerAndSerialNumber, or the signed part of a certificate.
template <class Holder>
Query byIssuerAndSerial(const Holder& holder) {
    // Both parts are needed, as a serial number is unique only within one issuer.
    return [&](const Certificate& c) {
        return VEXASNInteger::haveSameValue(signedPartOf(c).serialNumber, holder.serialNumber) &&
               VEXASNx500Name::compare(signedPartOf(c).issuer, holder.issuer) == 0;
    };
}

Query bySubject(const VEXASNx500Name& subject) {
    return
        [&](const Certificate& c) { return VEXASNx500Name::compare(signedPartOf(c).subject, subject) == 0; };
}

Query byPublicKey(const VEXASNSubjectPublicKeyInfo& key) {
    return [&](const Certificate& c) {
        return VEXASNObject::compare(signedPartOf(c).subjectPublicKeyInfo, key) == 0;
    };
}

}  // namespace

// Null means that the value was read but does not decode; a refused read throws ObjectFault
// instead. `der` is filled before decoding, so it holds the octets in both of the cases that
// return.
std::unique_ptr<VEXASNx509Certificate> certificateIn(const Session& session, CK_OBJECT_HANDLE object,
                                                     VEXBuffer& der) {
    der = session.read(object, CKA_VALUE);
    VEXASNCBuffer input = der.get();
    auto decoded = std::make_unique<VEXASNx509Certificate>();
    return decoded->read(input) == 0 ? std::move(decoded) : nullptr;
}

// What the token reveals of a certificate whose value it keeps to itself.
HiddenCertificate hiddenOn(const Session& session, CK_OBJECT_HANDLE object, const ObjectFault& refusal) {
    // Reads each attribute under its own try, so one that is refused becomes an empty buffer and
    // the others are still kept.
    const auto revealed = [&](CK_ATTRIBUTE_TYPE type) {
        try {
            return session.read(object, type);
        } catch (const ObjectFault&) {
            return VEXBuffer();
        }
    };
    return {object,
            refusal,
            revealed(CKA_LABEL),
            revealed(CKA_ID),
            revealed(CKA_ISSUER),
            revealed(CKA_SERIAL_NUMBER)};
}

Certificates certificatesOn(const Session& session) {
    Certificates certificates;
    for (const CK_OBJECT_HANDLE object :
         session.find({{CKA_CLASS, CKO_CERTIFICATE}, {CKA_CERTIFICATE_TYPE, CKC_X_509}})) {
        // A certificate that does not decode lands in neither list. One that decodes but whose
        // label or CKA_ID is refused ends up hidden, as the exception comes before anything is
        // added to `readable`.
        try {
            VEXBuffer der;
            if (auto decoded = certificateIn(session, object, der))
                certificates.readable.push_back({der, session.read(object, CKA_LABEL),
                                                 session.read(object, CKA_ID), std::move(decoded), object});
        } catch (const ObjectFault& failure) {
            VEX_TRACE_EXCEPTION(VEX_COMPONENT_ACCESS, failure);
            certificates.hidden.push_back(hiddenOn(session, object, failure));
        }
    }
    return certificates;
}

Query queryFor(VEXDataStore::CertUniqueIndex index, const VEXASNObject& value) {
    switch (index) {
        case VEXDataStore::CERT_BY_LABEL:
            return byLabel(textOf(valueAs<VEXASNUTF8String>(value)));
        case VEXDataStore::CERT_BY_SIGNATURE:
            return bySignature(valueAs<VEXASNBitString>(value));
        case VEXDataStore::CERT_BY_SIGNED_PART:
            return bySignedPart(valueAs<VEXASNTBSCertificate>(value));
        case VEXDataStore::CERT_BY_ISSUER_AND_SERIAL:
            return byIssuerAndSerial(valueAs<VEXASNIssuerAndSerialNumber>(value));
    }
    throw VEXPKCS11Exception(VEX_HERE, VEX_ERR_INVALID_ARGUMENT);
}

Query queryFor(VEXDataStore::CertMultiIndex index, const VEXASNObject& value) {
    switch (index) {
        case VEXDataStore::CERT_ALL:
            // Ignores the value, so a caller may pass any object, as SlotManager does with
            // VEXASNNull.
            return [](const Certificate&) { return true; };
        case VEXDataStore::CERT_BY_SUBJECT:
            return bySubject(valueAs<VEXASNx500Name>(value));
        case VEXDataStore::CERT_BY_PUBLIC_KEY:
            return byPublicKey(valueAs<VEXASNSubjectPublicKeyInfo>(value));
    }
    throw VEXPKCS11Exception(VEX_HERE, VEX_ERR_INVALID_ARGUMENT);
}

void refuseDuplicate(const Certificate& stored, const Certificate& added) {
    // The order decides which error is reported for a certificate that clashes in several ways: an
    // exact copy under the same label counts as a duplicate label. The queries refer to `added`,
    // which outlives them here.
    const std::pair<Query, int> indexes[] = {
        {byLabel(added.label), VEXPKCS11_ERR_DUP_UNIQUE_INDEX_LABEL},
        {bySignature(added.decoded->signatureValue), VEXPKCS11_ERR_DUP_UNIQUE_INDEX_SIGNATURE},
        {bySignedPart(signedPartOf(added)), VEXPKCS11_ERR_DUP_UNIQUE_INDEX_UNSIGNED_CERTIFICATE},
        {byIssuerAndSerial(signedPartOf(added)), VEXPKCS11_ERR_DUP_UNIQUE_INDEX_ISSUER_AND_SERIAL_NUMBER}};
    for (const auto& [matches, error] : indexes) {
        if (matches(stored))
            throw VEXPKCS11Exception(VEX_HERE, error);
    }
}

}  // namespace p11

namespace p11 {
namespace {

// An issuer and serial number as the token holds them, read as values, since names may match without being
// the same bytes. Null where the token does not reveal them, or they do not decode.
std::unique_ptr<VEXASNIssuerAndSerialNumber> identityOf(const HiddenCertificate& hidden) {
    auto identity = std::make_unique<VEXASNIssuerAndSerialNumber>();
    VEXASNCBuffer issuer = hidden.issuer.get(), serialNumber = hidden.serialNumber.get();
    if (issuer.empty() || serialNumber.empty() || identity->issuer.read(issuer) != 0 ||
        identity->serialNumber.read(serialNumber) != 0)
        return nullptr;
    return identity;
}

}  // namespace

// False also where the identity is unknown, so it does not by itself prove that the two differ.
bool isSame(const HiddenCertificate& hidden, const Certificate& certificate) {
    const auto identity = identityOf(hidden);
    return identity && byIssuerAndSerial(*identity)(certificate);
}

void refuseDuplicate(const HiddenCertificate& stored, const Certificate& added) {
    // An empty label may stand for one that the token refused, and so is not compared.
    if (!stored.label.empty() && stored.label == added.label)
        throw VEXPKCS11Exception(VEX_HERE, VEXPKCS11_ERR_DUP_UNIQUE_INDEX_LABEL);
    // Has to precede isSame, which would answer false for an unknown identity and let a possible
    // duplicate through. A hidden certificate labelled A without a serial number, against a new
    // one labelled B, passes the test of the labels and is refused here.
    if (!identityOf(stored))
        throw VEXPKCS11Exception(
            VEX_HERE, VEXPKCS11_ERR_OBJECTFUNCTION_FAILED,
            "The token will not reveal a certificate that may be the same: " + stored.refusal.getMessage());
    if (isSame(stored, added))
        throw VEXPKCS11Exception(VEX_HERE, VEXPKCS11_ERR_DUP_UNIQUE_INDEX_ISSUER_AND_SERIAL_NUMBER);
}

}  // namespace p11
