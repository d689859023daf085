// Reading a PKCS #12 file into the lists.

#include <vex/asn1/vexasnstatus.h>
#include <vex/pkcs/vexasnpfx.h>
#include <vex/x509/vexasnutility.h>

#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "asn1/contentreader.h"
#include "crypto/passwordcipher.h"
#include "pkcs/pfxschemes.h"

namespace {

using OID = VEXASNOID;

/// Consumes one element of any kind. Its input chooses how deeply it nests, so there is no recursion.
int skipElement(VEXASNCBuffer& in) {
    unsigned long unclosed = 0;
    do {
        VEXASNHeader header;
        if (const int status = header.read(in))
            return status;
        in.skip(header.length);
        unclosed += header.indefinite ? 1 : 0;
        while (unclosed > 0 && vex::skipEndOfContents(in) == 0)
            --unclosed;
    } while (unclosed > 0);
    return 0;
}

/// One ContentInfo of an AuthenticatedSafe. Content that is not for importing is stepped over and stays
/// absent, since it need not fit any alternative: a standard enveloped data does not.
class Part : public VEXASNContentInfo {
public:
    // Data in the clear may hold plain keys.
    Part() { VEXASNContentInfo::set_secure(VEXASN_SECURE); }

    bool isData() const { return contentType.is_equal(OID::VALUE_PKCS7DataID); }
    bool isEncrypted() const { return contentType.is_equal(OID::VALUE_PKCS7EncryptedDataID); }

    int decode_value(VEXASNCBuffer& in, unsigned long length) override {
        vex::ContentReader members(in, length, is_indefinite_length());
        int status = contentType.read(members.rest());
        if (status == 0 && members.hasMore())
            status = isData() || isEncrypted() ? content.read(members.rest()) : skipElement(members.rest());
        return status != 0 ? status : members.finish();
    }
};

/// An AuthenticatedSafe that hands the encoding of each part to a visitor, and keeps none. The list is sound
/// when each element is whole, whatever it holds; reading a part is the visitor's affair.
class PartWalker : public VEXASNSequence {
public:
    using Visitor = std::function<void(VEXASNCBuffer part)>;

    // The list is the whole content of an OCTET STRING: an element that runs past its end is malformed,
    // since nothing more will come.
    static void walk(VEXASNCBuffer safe, Visitor visit) {
        const int status = PartWalker(std::move(visit)).read(safe);
        VEX_ASN_CHECK(status == ASN_NO_MORE_DATA ? ASN_INVALID_ENCODING : status);
    }

private:
    explicit PartWalker(Visitor visit) : visit_(std::move(visit)) {}

    int decode_value(VEXASNCBuffer& in, unsigned long length) override {
        vex::ContentReader elements(in, length, is_indefinite_length());
        while (elements.hasMore()) {
            const VEXASNCBuffer start = elements.rest();
            if (const int status = skipElement(elements.rest()))
                return status;
            visit_(start.first(start.size() - elements.rest().size()));
        }
        return elements.finish();
    }

    Visitor visit_;
};

/// Null, after a trace message, for a scheme that is not supported or that `type` rules out.
const vex::PfxScheme* acceptedScheme(const VEXASNObjectID& identifier, OID::Type type) {
    const bool tripleDesOnly = type == OID::TYPE_PKCS12pbeWithSHAAnd3KeyTripleDESCBC;
    const vex::PfxScheme* scheme = vex::pfxSchemeOf(identifier);
    if (scheme && (!tripleDesOnly || scheme->type == type))
        return scheme;
    // This scheme of PKCS #5 is not supported either, but it is known and so not traced as invalid.
    if (tripleDesOnly || !identifier.is_equal(OID::VALUE_PBEWithSHA1AndDESCBC))
        vex::traceUnknownScheme(identifier);
    return nullptr;
}

/// Gives `label` the first value of the attribute. One that does not decode leaves it absent, which is no
/// reason to refuse the item.
void readLabel(VEXASNObject& label, const VEXASNAttribute& attribute) {
    VEXASNCBuffer values = vex::viewOf(attribute.value);
    label.read(values);
}

struct Labels {
    explicit Labels(const VEXASNAttributes& attributes) {
        for (const VEXASNAttribute& attribute : attributes) {
            if (attribute.type.is_equal(OID::VALUE_PKCS9friendlyName))
                readLabel(friendlyName, attribute);
            else if (attribute.type.is_equal(OID::VALUE_PKCS9localKeyID))
                readLabel(localKeyID, attribute);
        }
    }

    VEXASNBMPString friendlyName;
    VEXASNOctetString localKeyID;
};

template <class Type>
std::unique_ptr<Type> valueOf(const VEXASNAny& open, VEXASNSecurityType security = VEXASN_NORMAL) {
    auto value = std::make_unique<Type>(security);
    // Some structures keep only one member secret, and a malformed key need not put its secret there.
    value->set_secure(security);
    vex::copyInto(*value, open);
    return value;
}

/// Null for a certificate of another kind than X.509.
std::unique_ptr<VEXASNx509Certificate> certificateIn(const VEXASNAny& bagValue) {
    const auto bag = valueOf<VEXASNCertBag>(bagValue);
    if (!bag->certId.is_equal(OID::VALUE_PKCS9x509Certificate))
        return nullptr;
    const auto der = valueOf<VEXASNOctetString>(bag->certValue.inner);
    return vex::decoded<VEXASNx509Certificate>(vex::viewOf(*der));
}

}  // namespace

int VEXASNPFX::decode(const char* password, const VEXASNCBuffer& der, OID::Type type) {
    return decode(vex::convertPasswordToBMP(password), der, type);
}

int VEXASNPFX::decode(const VEXBuffer& bmpPassword, const VEXASNCBuffer& der, OID::Type type) {
    clearLists();
    VEXASNUtility::setDEREncoding(der, *this);
    VEX_ASN_CHECK(validateVersion());
    if (authSafe.contentType.is_equal(OID::VALUE_PKCS7SignedDataID))
        return ASN_INVALID_VALUE;
    if (!authSafe.contentType.is_equal(OID::VALUE_PKCS7DataID))
        throw VEXASNException(VEX_HERE, ASN_INVALID_VALUE);
    VEX_ASN_CHECK(validateMAC(bmpPassword));
    return importParts(bmpPassword, type);
}

// Each part is imported as it is read. A broken list of parts imports nothing, and its failure is the one
// reported even after a part has failed to import, or to read: from then on the list is only walked.
int VEXASNPFX::importParts(const VEXBuffer& bmpPassword, OID::Type type) {
    bool found = false;
    int firstFailure = 0;
    std::exception_ptr importFailure;
    Part part;
    try {
        PartWalker::walk(vex::viewOf(authSafe.content.inner.data), [&](VEXASNCBuffer encoding) {
            found = true;
            if (importFailure)
                return;
            try {
                VEX_ASN_CHECK(part.read(encoding));
                if (!part.content.is_present())
                    return;
                const int status =
                    part.isData() ? decodeP12Data(&part) : decodeP12EncryptedData(bmpPassword, &part, type);
                if (firstFailure == 0)
                    firstFailure = status;
            } catch (...) {
                importFailure = std::current_exception();
            }
        });
    } catch (...) {
        clearLists();
        throw;
    }
    if (!found)
        throw VEXASNException(VEX_HERE, ASN_INVALID_VALUE);
    if (importFailure)
        std::rethrow_exception(importFailure);
    return firstFailure;
}

int VEXASNPFX::decodeP12Data(const VEXASNContentInfo* part) {
    return importBags(vex::viewOf(part->content.inner.data));
}

int VEXASNPFX::decodeP12EncryptedData(const VEXBuffer& bmpPassword, const VEXASNContentInfo* part,
                                      OID::Type type) {
    const VEXASNEncryptedData& encrypted = part->content.inner.encryptedData;
    long number = 0;
    if (const int status = encrypted.version.get_value(number))
        return status;
    if (number != encryptedDataVersion)
        return ASN_PKCS12_BAD_VERSION;
    return importEncryptedBags(bmpPassword, encrypted.encryptedContentInfo, type);
}

int VEXASNPFX::importEncryptedBags(const VEXBuffer& bmpPassword, const VEXASNEncryptedContentInfo& info,
                                   OID::Type type) {
    if (!info.contentType.is_equal(OID::VALUE_PKCS7DataID) || !info.encryptedContent.is_present())
        return 0;
    const VEXASNAlgorithmID& algorithm = info.contentEncryptionAlgorithm;
    const vex::PfxScheme* scheme = acceptedScheme(algorithm.algorithm, type);
    if (!scheme)
        return ASN_PKCS12_UNSUPPORTED_ALGORITHM;
    const VEXBuffer plain =
        scheme->cipher.decrypt(bmpPassword, algorithm.parameters, vex::viewOf(info.encryptedContent.inner));
    return importBags(plain.get());
}

int VEXASNPFX::importBags(VEXASNCBuffer safeContents) {
    VEXASNSafeContents bags(VEXASN_SECURE);
    if (const int status = bags.read(safeContents))
        return status;
    return decodeP12SafeContents(bags);
}

int VEXASNPFX::decodeP12SafeContents(const VEXASNSafeContents& bags) {
    if (bags.get_child_count() == 0)
        throw VEXASNException(VEX_HERE, ASN_INVALID_VALUE);
    for (const VEXASNSafeBag& bag : bags)
        importBag(bag);
    return 0;
}

void VEXASNPFX::importBag(const VEXASNSafeBag& bag) {
    const auto [friendlyName, localKeyID] = Labels(bag.bagAttributes);
    const VEXASNAny& value = bag.bagValue.inner;
    if (bag.bagId.is_equal(OID::VALUE_PKCS12KeyBag)) {
        addPrivateKey(*valueOf<VEXASNPrivateKeyInfo>(value, VEXASN_SECURE), friendlyName, localKeyID);
    } else if (bag.bagId.is_equal(OID::VALUE_PKCS12ShroudedKeyBag)) {
        addEncryptedPrivateKey(*valueOf<VEXASNEncryptedPrivateKeyInfo>(value), friendlyName, localKeyID);
    } else if (bag.bagId.is_equal(OID::VALUE_PKCS12CertBag)) {
        if (const auto certificate = certificateIn(value))
            addCert(*certificate, friendlyName, localKeyID);
    }
}
