#include "inventory.h"

#include <vex/runtime/vextrace.h>
#include <vex/x509/vexasnutility.h>

#include <type_traits>

#include "keys.h"

namespace p11 {
namespace {

template <class Item>
constexpr bool isPair = std::is_same_v<Item, VEXKeyCertItem>;

template <class Item>
Certificate certificateOf(const Item& item) {
    const VEXBuffer der = item.getCertificateDER();
    return {der, item.getLabel(), VEXBuffer(), vex::decoded<VEXASNx509Certificate>(der)};
}

Attributes attributesOf(const Certificate& certificate) {
    const VEXASNTBSCertificate& fields = certificate.decoded->tbsCertificate;
    return {{CKA_CLASS, CKO_CERTIFICATE},
            {CKA_CERTIFICATE_TYPE, CKC_X_509},
            {CKA_TOKEN, true},
            {CKA_PRIVATE, false},
            {CKA_LABEL, certificate.label},
            {CKA_ID, certificate.id},
            {CKA_SUBJECT, VEXASNUtility::getDEREncoding(fields.subject)},
            {CKA_ISSUER, VEXASNUtility::getDEREncoding(fields.issuer)},
            {CKA_SERIAL_NUMBER, VEXASNUtility::getDEREncoding(fields.serialNumber)},
            {CKA_VALUE, certificate.der}};
}

// `key` is that of a pair, and nothing otherwise.
template <class Item, class... Key>
Item itemOf(const Session& session, const Certificate& certificate, const Key&... key) {
    VEXASNUTF8String label;
    VEXASNUtility::setASNOctetString(label, certificate.label);
    Item item(key..., certificate.der, label);
    item.setTrusted(session.read(certificate.object, CKA_TRUSTED).get()[0] != CK_FALSE);
    return item;
}

// A change that is made, though something it should have taken is left on the token.
class LeftOver : public VEXPKCS11Exception {
public:
    explicit LeftOver(const VEXPKCS11Exception& failure) : VEXPKCS11Exception(failure) {}
};

[[noreturn]] void refuseHidden(const HiddenCertificate& hidden, const char* reason) {
    throw VEXPKCS11Exception(VEX_HERE, VEXPKCS11_ERR_OBJECTFUNCTION_FAILED,
                             reason + hidden.refusal.getMessage());
}

}  // namespace

// Destroys what it has created, unless told to keep it.
class Inventory::NewObjects {
public:
    explicit NewObjects(Session& session) : session_(session) {}
    NewObjects(const NewObjects&) = delete;
    NewObjects& operator=(const NewObjects&) = delete;
    ~NewObjects() {
        // If the token refuses this too, the first failure is still the one to report.
        for (const CK_OBJECT_HANDLE object : objects_)
            session_.functions().C_DestroyObject(session_.handle(), object);
    }

    void create(const Attributes& attributes) {
        objects_.reserve(objects_.size() + 1);
        objects_.push_back(session_.create(attributes));
    }
    void keep() { objects_.clear(); }

private:
    Session& session_;
    std::vector<CK_OBJECT_HANDLE> objects_;
};

Inventory::Inventory(Session& session)
    : session_(session), lock_(session.token().mutex), certificates_(certificatesOn(session)) {}

// One object that the token will not fully reveal, or whose values cannot make an item, hides no other.
template <class Make>
void Inventory::keepEach(const Query& query, const Make& make) const {
    for (const Certificate& certificate : certificates_.readable) {
        if (!query(certificate))
            continue;
        try {
            make(certificate);
        } catch (const ObjectFault& failure) {
            VEX_TRACE_EXCEPTION(VEX_COMPONENT_ACCESS, failure);
        } catch (const VEXASNException& failure) {
            VEX_TRACE_EXCEPTION(VEX_COMPONENT_ACCESS, failure);
        }
    }
}

std::vector<VEXCertItem> Inventory::certificates(const Query& query) const {
    std::vector<VEXCertItem> items;
    keepEach(query, [&](const Certificate& certificate) {
        items.push_back(itemOf<VEXCertItem>(session_, certificate));
    });
    return items;
}

std::vector<VEXKeyCertItem> Inventory::pairs(const Query& query) const {
    session_.requireLogin();
    std::vector<VEXKeyCertItem> items;
    keepEach(query, [&](const Certificate& certificate) {
        const VEXASNTBSCertificate& fields = certificate.decoded->tbsCertificate;
        if (const auto key = keyFor(session_, certificate.id, fields))
            items.push_back(
                itemOf<VEXKeyCertItem>(session_, certificate, referenceTo(session_, *key, fields.subject)));
    });
    return items;
}

template <class Item>
void Inventory::insert(const Item& item) {
    NewObjects created(session_);
    add(item, nullptr, created);
    created.keep();
}

// The old objects go last, because a key that is destroyed cannot be brought back.
template <class Item>
bool Inventory::replace(const Item& oldItem, const Item& newItem) {
    const Certificate* old = locate(oldItem);
    if (!old) {
        if (const HiddenCertificate* hidden = hiddenLike(oldItem))
            refuseHidden(*hidden, "The token will not reveal the certificate: ");
        return false;
    }
    NewObjects created(session_);
    add(newItem, old, created);
    try {
        erase(*old);
    } catch (const LeftOver& failure) {
        created.keep();
        throw VEXPKCS11Exception(failure);
    }
    created.keep();
    return true;
}

template <class Item>
bool Inventory::remove(const Item& item) {
    if (const Certificate* certificate = locate(item)) {
        try {
            erase(*certificate);
        } catch (const LeftOver& failure) {
            throw VEXPKCS11Exception(failure);  // the application knows no type of ours
        }
        return true;
    }
    const HiddenCertificate* hidden = hiddenLike(item);
    if (!hidden)
        return false;
    // Without its public key, a certificate is known to be alone only where no key has its CKA_ID.
    if (isPair<Item> || findKey(session_, hidden->id))
        refuseHidden(*hidden, "The token will not reveal the certificate, nor so whether it has a key: ");
    session_.destroy(hidden->object);
    return true;
}

bool Inventory::isPaired(const Certificate& certificate) const {
    return keyFor(session_, certificate.id, certificate.decoded->tbsCertificate).has_value();
}

template <class Item>
const Certificate* Inventory::locate(const Item& item) const {
    session_.requireLogin();
    VEXASNx509Certificate wanted;
    const Query matches =
        queryFor(VEXDataStore::CERT_BY_SIGNATURE, item.getCertificate(wanted).signatureValue);
    for (const Certificate& certificate : certificates_.readable) {
        if (matches(certificate) && isPaired(certificate) == isPair<Item>)
            return &certificate;
    }
    return nullptr;
}

template <class Item>
const HiddenCertificate* Inventory::hiddenLike(const Item& item) const {
    const Certificate wanted = certificateOf(item);
    for (const HiddenCertificate& hidden : certificates_.hidden) {
        if (isSame(hidden, wanted))
            return &hidden;
    }
    return nullptr;
}

template <class Item>
void Inventory::add(const Item& item, const Certificate* replaced, NewObjects& created) {
    Certificate added = certificateOf(item);
    for (const Certificate& stored : certificates_.readable) {
        if (&stored != replaced)
            refuseDuplicate(stored, added);
    }
    for (const HiddenCertificate& stored : certificates_.hidden)
        refuseDuplicate(stored, added);
    if constexpr (isPair<Item>) {
        session_.requireLogin();
        const KeyPlan key = planKey(session_, item.getKey(), added.decoded->tbsCertificate, added.label);
        added.id = key.id;
        if (!key.attributes.empty())
            created.create(key.attributes);
    }
    created.create(attributesOf(added));
}

// The key goes with the last certificate that uses it. Since a key that is destroyed cannot be brought back,
// the certificate goes first, and is put back with every attribute that another application may have given
// it where the key will not go: as a copy that stands in for it, or, on a token that cannot copy, made anew
// from what was read of it.
void Inventory::erase(const Certificate& certificate) {
    const auto key = keyFor(session_, certificate.id, certificate.decoded->tbsCertificate);
    if (!key || isUsedBesides(*key, certificate))
        return session_.destroy(certificate.object);
    if (const auto spare = copyOf(certificate.object))
        return eraseStandingIn(certificate.object, *key, *spare);
    const Attributes every = everyAttributeOf(certificate.object);
    session_.destroy(certificate.object);
    try {
        session_.destroy(*key);
    } catch (const VEXPKCS11Exception& failure) {
        putBack(every, failure);
        throw;
    }
}

// Whether a certificate on the token besides `certificate`, one just made for a change among them, is one of
// `key`, as pairing tells. One that cannot be read or decoded may be, and so keeps the key.
bool Inventory::isUsedBesides(CK_OBJECT_HANDLE key, const Certificate& certificate) const {
    for (const CK_OBJECT_HANDLE other :
         session_.find({{CKA_CLASS, CKO_CERTIFICATE}, {CKA_ID, certificate.id}})) {
        if (other == certificate.object)
            continue;
        try {
            VEXBuffer der;
            const auto decoded = certificateIn(session_, other, der);
            if (!decoded || keyFor(session_, certificate.id, decoded->tbsCertificate) == key)
                return true;
        } catch (const ObjectFault& failure) {
            VEX_TRACE_EXCEPTION(VEX_COMPONENT_ACCESS, failure);
            return true;
        }
    }
    return false;
}

void Inventory::eraseStandingIn(CK_OBJECT_HANDLE certificate, CK_OBJECT_HANDLE key, CK_OBJECT_HANDLE spare) {
    try {
        session_.destroy(certificate);
    } catch (const VEXException&) {
        // If the token refuses this too, the first failure is still the one to report.
        session_.functions().C_DestroyObject(session_.handle(), spare);
        throw;
    }
    session_.destroy(key);
    try {
        session_.destroy(spare);
    } catch (const VEXPKCS11Exception& failure) {
        throw LeftOver(VEXPKCS11Exception(
            VEX_HERE, VEXPKCS11_ERR_OBJECTFUNCTION_FAILED,
            "The certificate and its key are gone, but a copy of the certificate is left: " +
                failure.getMessage()));
    }
}

// The attributes that a certificate can be made with, as far as it has them. Those that the token derives
// from others, such as CKA_CHECK_VALUE, are left to it.
Attributes Inventory::everyAttributeOf(CK_OBJECT_HANDLE certificate) const {
    static const CK_ATTRIBUTE_TYPE types[] = {CKA_CLASS,
                                              CKA_TOKEN,
                                              CKA_PRIVATE,
                                              CKA_MODIFIABLE,
                                              CKA_COPYABLE,
                                              CKA_DESTROYABLE,
                                              CKA_LABEL,
                                              CKA_CERTIFICATE_TYPE,
                                              CKA_TRUSTED,
                                              CKA_CERTIFICATE_CATEGORY,
                                              CKA_START_DATE,
                                              CKA_END_DATE,
                                              CKA_PUBLIC_KEY_INFO,
                                              CKA_SUBJECT,
                                              CKA_ID,
                                              CKA_ISSUER,
                                              CKA_SERIAL_NUMBER,
                                              CKA_VALUE,
                                              CKA_URL,
                                              CKA_HASH_OF_SUBJECT_PUBLIC_KEY,
                                              CKA_HASH_OF_ISSUER_PUBLIC_KEY,
                                              CKA_JAVA_MIDP_SECURITY_DOMAIN,
                                              CKA_NAME_HASH_ALGORITHM};
    Attributes every;
    for (const CK_ATTRIBUTE_TYPE type : types) {
        const VEXBuffer value = session_.read(certificate, type);
        if (!value.empty())
            every.emplace_back(type, value);
    }
    return every;
}

// Rethrows `failure` once the certificate is back, and says so where it cannot be.
void Inventory::putBack(const Attributes& certificate, const VEXPKCS11Exception& failure) {
    try {
        session_.create(certificate);
    } catch (const VEXPKCS11Exception& lost) {
        throw VEXPKCS11Exception(
            VEX_HERE, VEXPKCS11_ERR_OBJECTFUNCTION_FAILED,
            failure.getMessage() + "; the key is left, but its certificate is gone: " + lost.getMessage());
    }
}

std::optional<CK_OBJECT_HANDLE> Inventory::copyOf(CK_OBJECT_HANDLE object) {
    try {
        return session_.copy(object);
    } catch (const VEXPKCS11Exception& failure) {
        VEX_TRACE_EXCEPTION(VEX_COMPONENT_ACCESS, failure);
        return std::nullopt;
    }
}

template void Inventory::insert(const VEXCertItem&);
template void Inventory::insert(const VEXKeyCertItem&);
template bool Inventory::replace(const VEXCertItem&, const VEXCertItem&);
template bool Inventory::replace(const VEXKeyCertItem&, const VEXKeyCertItem&);
template bool Inventory::remove(const VEXCertItem&);
template bool Inventory::remove(const VEXKeyCertItem&);

}  // namespace p11
