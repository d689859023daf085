#include "objects.h"

#include <vex/x509/vexasnutility.h>

namespace validator {
namespace {

// The object is made first so that it belongs to our library context. A failed decoding frees it.
template <class Owner, class Object>
Object* decodeOnce(std::map<VEXBuffer, Owner>& known, const VEXBuffer& der,
                   Object* (*create)(OSSL_LIB_CTX*, const char*),
                   Object* (*fromDer)(Object**, const unsigned char**, long)) {
    Owner& owner = known[der];
    if (owner)
        return owner.get();
    Object* object = require(create(ossl::libraryContext(), nullptr));
    const unsigned char* bytes = der.getValue();
    const bool decoded = fromDer(&object, &bytes, static_cast<long>(der.getLength())) != nullptr;
    owner.reset(object);
    if (!decoded)
        owner.reset();
    return owner.get();
}

// One element of DER, its content, and where the next begins.
struct Element {
    const unsigned char* start = nullptr;
    const unsigned char* content = nullptr;
    long contentSize = 0;
    int tag = 0;
    const unsigned char* end() const { return content + contentSize; }
};

bool readElement(const unsigned char* from, const unsigned char* end, Element& element) {
    element.start = from;
    element.content = from;
    int tagClass = 0;
    const int form =
        ASN1_get_object(&element.content, &element.contentSize, &element.tag, &tagClass, end - from);
    // Neither an error nor an indefinite length.
    return (form & 0x80) == 0 && form != (V_ASN1_CONSTRUCTED | 1);
}

// The AlgorithmIdentifier at the element, as DER.
VEXBuffer algorithmAt(const Element& element) {
    const unsigned char* cursor = element.start;
    const ossl::Owned<X509_ALGOR, X509_ALGOR_free> algorithm(
        d2i_X509_ALGOR(nullptr, &cursor, element.end() - element.start));
    return algorithm ? encode(algorithm.get(), i2d_X509_ALGOR) : VEXBuffer();
}

// libcrypto checks a CRL's signature without comparing the identifier outside its signed part with the one
// inside, which must be the same (RFC 5280, 5.1.1.2). Both are compared as DER; a list that cannot be read
// this far names none.
bool namesOneAlgorithm(const VEXBuffer& der) {
    const unsigned char* end = der.getValue() + der.getLength();
    Element list, signedPart, inner, outer;
    if (!readElement(der.getValue(), end, list) || !readElement(list.content, end, signedPart) ||
        !readElement(signedPart.content, signedPart.end(), inner) ||
        !readElement(signedPart.end(), end, outer))
        return false;
    // The version comes first when it is there.
    if (inner.tag == V_ASN1_INTEGER && !readElement(inner.end(), signedPart.end(), inner))
        return false;
    const VEXBuffer signature = algorithmAt(inner);
    return signature.getLength() != 0 && signature == algorithmAt(outer);
}

}  // namespace

void freeStack(STACK_OF(X509) * stack) {
    sk_X509_free(stack);
}

CertificateStack stackOf(const Certificates& certificates) {
    CertificateStack stack(require(sk_X509_new_null()));
    for (X509* certificate : certificates)
        require(sk_X509_push(stack.get(), certificate));
    return stack;
}

Certificates elementsOf(const STACK_OF(X509) * stack) {
    Certificates certificates;
    for (int i = 0; i < sk_X509_num(stack); ++i)
        certificates.push_back(sk_X509_value(stack, i));
    return certificates;
}

std::unique_ptr<VEXASNx509Certificate> toLibrary(const X509* certificate) {
    return vex::decoded<VEXASNx509Certificate>(encode(certificate, i2d_X509));
}

std::unique_ptr<VEXASNx500Name> toLibrary(const X509_NAME* name) {
    return vex::decoded<VEXASNx500Name>(encode(name, i2d_X509_NAME));
}

X509* Objects::certificate(const VEXBuffer& der) {
    return decodeOnce(certificates_, der, X509_new_ex, d2i_X509);
}

X509_CRL* Objects::crl(const VEXBuffer& der) {
    X509_CRL* crl = decodeOnce(crls_, der, X509_CRL_new_ex, d2i_X509_CRL);
    return crl && namesOneAlgorithm(der) ? crl : nullptr;
}

}  // namespace validator
