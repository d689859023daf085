#pragma once

#include <vex/validation/vexcrlcachemanager.h>
#include <vex/validation/vexvalmethod.h>

#include <functional>
#include <map>
#include <optional>

#include "objects.h"

namespace validator {

/// Everything that one validation learns from outside: the method's data sources and HTTP clients.
///
/// A source or server that fails counts as having nothing, since the next may know the answer. That cannot
/// make a validation pass, which needs evidence for every step. Running out of memory is no such failure:
/// std::bad_alloc reaches the caller.
class Sources {
public:
    Sources(const VEXVALMethod::X509& method, Objects& objects) : method_(method), objects_(objects) {}

    bool checksRevocation() const;

    Certificates trustPoints(const X509_NAME* subject);
    Certificates caCertificates(const X509_NAME* subject);
    Certificates userCertificates(const X509_NAME* subject);

    Crls crls(const X509_NAME* issuer);
    Crls arls(const X509_NAME* issuer);
    /// Whether one of the CRLs that `crls`, or with `authorities` also `arls`, would give has an entry with
    /// this serial number, or entries that cannot be walked, or a source fails. Far cheaper than those:
    /// nothing is handed to libcrypto.
    bool mayList(const X509_NAME* issuer, const ASN1_INTEGER* serial, bool authorities);
    /// What the CRL sources find there, and for an http URI what the CRL client does. Each address is asked
    /// once: the certificates of a path and the signers of their CRLs often share one.
    const Crls& crlsAt(const VEXString& uri);

    bool hasOcspClient() const { return method_.ocspClient != nullptr; }
    std::optional<VEXBuffer> askResponder(const VEXString& url, const VEXBuffer& request);

    /// Tells each CRL cache among the CRL sources which of `crls` that it gave the key of `signer` verifies;
    /// that is asked only of those that the cache holds and does not yet know verified.
    void confirm(const Crls& crls, X509* signer, const std::function<bool(X509_CRL*)>& isVerified);

    /// For the log: the name of the first failure; empty when there was none.
    const VEXString& firstFailure() const { return firstFailure_; }

private:
    template <class Object, class Query>
    std::vector<Object*> askEach(const VEXVALMethod::Sources& sources, Query query);
    X509* adopt(const VEXASNx509Certificate& certificate);
    /// Null for a CRL whose two signature algorithm identifiers differ, which is not signed.
    X509_CRL* adopt(const VEXASNCertificateList& crl);
    /// The same for the octets of a CRL that a server sent.
    X509_CRL* adopt(const VEXBuffer& der);
    std::optional<VEXBuffer> fetch(VEXHttpClient* client, const VEXString& url, const VEXBuffer& request);
    void noteFailure(int error);
    /// Notes the CRLs that a CRL cache among the sources gave; certificates need no note.
    void noteOrigin(VEXDataSource&, X509*) {}
    void noteOrigin(VEXDataSource& source, X509_CRL* crl);

    const VEXVALMethod::X509& method_;
    Objects& objects_;
    VEXString firstFailure_;
    std::map<VEXString, Crls> crlsAt_;
    /// The lists that each CRL cache among the sources gave.
    std::map<VEXCRLCacheManager*, Crls> fromCaches_;
};

}  // namespace validator
