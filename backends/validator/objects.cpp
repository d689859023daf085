/*
 * Decodes DER into libcrypto certificates and CRLs, each kept in a map under its own bytes, and
 * converts between vectors, libcrypto stacks and library objects. Stacks and vectors only borrow,
 * so the `Objects` must outlive them.
 */
#include "objects.h"

#include <vex/x509/vexasnutility.h>

namespace validator {
namespace {

// The object is made first so that it belongs to our library context. A failed decoding frees it.
template <class Owner, class Object>
Object* decodeOnce(std::map<VEXBuffer, Owner>& known, const VEXBuffer& der,
                   Object* (*create)(OSSL_LIB_CTX*, const char*),
                   Object* (*fromDer)(Object**, const unsigned char**, long)) {
    // Bytes that fail to decode leave an empty owner here, so asking again decodes them again.
    Owner& owner = known[der];
    if (owner)
        return owner.get();
    Object* object = require(create(ossl::libraryContext(), nullptr));
    // The decoder advances this pointer, so it gets a copy.
    const unsigned char* bytes = der.getValue();
    const bool decoded = fromDer(&object, &bytes, static_cast<long>(der.getLength())) != nullptr;
    owner.reset(object);
    if (!decoded)
        owner.reset();
    return owner.get();
}

}  // namespace

// Frees the stack alone; sk_X509_pop_free would free the borrowed certificates too.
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
    // A null stack counts as -1, which gives an empty list.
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
    // Map nodes never move, so the key's address stays valid as more lists are added. A repeated
    // list keeps its first entry.
    if (crl)
        encodings_.try_emplace(crl, &crls_.find(der)->first);
    return crl;
}

}  // namespace validator
