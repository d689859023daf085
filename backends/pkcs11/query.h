#pragma once

// The certificates of a token, and the indexes that find them.

#include <vex/store/vexdatastore.h>

#include <functional>
#include <memory>

#include "session.h"

namespace p11 {

/// A certificate as the token holds it, or is to.
struct Certificate {
    VEXBuffer der;
    VEXBuffer label;
    VEXBuffer id;  ///< pairs it with a key
    std::unique_ptr<VEXASNx509Certificate> decoded;
    CK_OBJECT_HANDLE object = CK_INVALID_HANDLE;
};

/// The certificate in the CKA_VALUE of `object`, which it puts in `der`; null where it does not decode.
/// Throws as Session::read does.
std::unique_ptr<VEXASNx509Certificate> certificateIn(const Session& session, CK_OBJECT_HANDLE object,
                                                     VEXBuffer& der);

/// A certificate whose value the token will not reveal. It is listed nowhere, but it is still found by what
/// the token does reveal of it, so that it is not stored twice and can be deleted.
struct HiddenCertificate {
    CK_OBJECT_HANDLE object;
    VEXPKCS11Exception refusal;
    VEXBuffer label, id, issuer, serialNumber;  ///< each empty where it is refused too
};

/// What a token holds of certificates.
struct Certificates {
    std::vector<Certificate> readable;
    std::vector<HiddenCertificate> hidden;
};

/// Leaves out what does not decode, so that one foreign object does not hide the others.
Certificates certificatesOn(const Session& session);

/// It refers to the value that it was made from. The token cannot do the selecting: it compares bytes, and
/// names may match without being the same bytes.
using Query = std::function<bool(const Certificate&)>;

/// Throw for an unknown index, and for a value of the wrong type.
Query queryFor(VEXDataStore::CertUniqueIndex index, const VEXASNObject& value);
Query queryFor(VEXDataStore::CertMultiIndex index, const VEXASNObject& value);

/// Pairs are found by their certificates.
inline Query queryFor(VEXDataStore::KeyCertUniqueIndex index, const VEXASNObject& value) {
    return queryFor(static_cast<VEXDataStore::CertUniqueIndex>(index), value);
}
inline Query queryFor(VEXDataStore::KeyCertMultiIndex index, const VEXASNObject& value) {
    return queryFor(static_cast<VEXDataStore::CertMultiIndex>(index), value);
}

/// Throws the code of the first unique index in which the two have the same value.
void refuseDuplicate(const Certificate& stored, const Certificate& added);
/// The same, by the label and by the issuer and serial number; where the token will not reveal these either,
/// throws VEXPKCS11_ERR_OBJECTFUNCTION_FAILED, since the two may be the same.
void refuseDuplicate(const HiddenCertificate& stored, const Certificate& added);
/// Whether `hidden` has the issuer and serial number of `certificate`.
bool isSame(const HiddenCertificate& hidden, const Certificate& certificate);

}  // namespace p11
