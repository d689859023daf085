#pragma once

// libcrypto's certificates, CRLs and names, and the ways between them and the library's.

#include <vex/runtime/vexbuffer.h>
#include <vex/x509/vexasnx509certificate.h>

#include <openssl/x509v3.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "common/libcrypto.h"

namespace validator {

using Certificate = ossl::Owned<X509, X509_free>;
using Crl = ossl::Owned<X509_CRL, X509_CRL_free>;
using Context = ossl::Owned<X509_STORE_CTX, X509_STORE_CTX_free>;

/// These borrow their elements.
using Certificates = std::vector<X509*>;
using Crls = std::vector<X509_CRL*>;

/// For calls that fail only when memory runs out.
template <class Result>
Result require(Result result) {
    if (!result)
        throw std::bad_alloc();
    return result;
}

/// The same lists in libcrypto's form, still borrowing.
void freeStack(STACK_OF(X509) * stack);
using CertificateStack = ossl::Owned<STACK_OF(X509), freeStack>;
CertificateStack stackOf(const Certificates& certificates);
Certificates elementsOf(const STACK_OF(X509) * stack);

template <class Object>
VEXBuffer encode(const Object* object, int (*toDer)(const Object*, unsigned char**)) {
    VEXASNBuffer der;
    unsigned char* end = der.grow(static_cast<unsigned long>(std::max(toDer(object, nullptr), 0)));
    require(!der.empty() && toDer(object, &end) > 0);
    return der;
}

/// Throw VEXASNException for what the library cannot read.
std::unique_ptr<VEXASNx509Certificate> toLibrary(const X509* certificate);
std::unique_ptr<VEXASNx500Name> toLibrary(const X509_NAME* name);

/// Owns every certificate and CRL of one validation. Decoding is what costs libcrypto most, so equal bytes
/// are decoded once, and give the same pointer. Bytes that do not decode give null.
class Objects {
public:
    X509* certificate(const VEXBuffer& der);
    X509_CRL* crl(const VEXBuffer& der);
    /// The octets that a CRL of `crl` was decoded from.
    const VEXBuffer& encodingOf(const X509_CRL* crl) const { return *encodings_.at(crl); }

private:
    std::map<VEXBuffer, Certificate> certificates_;
    std::map<VEXBuffer, Crl> crls_;
    std::map<const X509_CRL*, const VEXBuffer*> encodings_;
};

template <class Object>
bool contains(const std::vector<Object*>& list, const Object* element) {
    return std::find(list.begin(), list.end(), element) != list.end();
}

/// Appends `element` unless it is null or there already.
template <class Object>
void include(std::vector<Object*>& list, Object* element) {
    if (element && !contains(list, element))
        list.push_back(element);
}

template <class Object>
void include(std::vector<Object*>& list, const std::vector<Object*>& more) {
    for (Object* element : more)
        include(list, element);
}

}  // namespace validator
