/*
 * Puts the questions of one validation to the method's data sources and HTTP clients, and turns
 * the answers into libcrypto objects obtained through objects_. Lookups by name pass through
 * askEach, which queries the sources in list order, while requests to a server go through fetch.
 * Both note a failure and carry on, so that a caller sees a shorter or empty result and the first
 * error text stays in firstFailure_. CRLs that came from a cache are also recorded in fromCaches_;
 * confirm reads that map, so it has something to tell only after CRL queries have run.
 */
#include "sources.h"

#include <vex/runtime/vextrace.h>
#include <vex/runtime/vexutility.h>
#include <vex/x509/vexasnutility.h>

#include <exception>

namespace validator {
namespace {

// Takes over the container that a query returned, so that it is freed even when adopting one of
// its elements throws. Null becomes an empty pointer, which the callers test for.
template <class Container>
std::unique_ptr<Container> owned(Container* container) {
    return std::unique_ptr<Container>(container);
}

// Makes a query for askEach out of a member function and a name. The lambda keeps only the pointer
// to the name, which must therefore outlive it; the library's form of the name is made afresh for
// each source and lasts until the call returns.
template <class Container>
auto byName(Container* (VEXDataSource::*query)(const VEXASNx500Name&), const X509_NAME* name) {
    return [query, name](VEXDataSource& source) { return (source.*query)(*toLibrary(name)); };
}

// libcrypto checks a CRL's signature without comparing the identifier outside its signed part with the one
// inside, which must be the same (RFC 5280, 5.1.1.2). Each is compared by the DER of its values, so that
// an issuer's BER, such as an indefinite length, is no difference.
bool namesOneAlgorithm(const VEXASNCertificateList& crl) {
    return VEXASNUtility::getValuesDEREncoding(crl.signatureAlgorithm) ==
           VEXASNUtility::getValuesDEREncoding(crl.tbsCertList.signature);
}

}  // namespace

bool Sources::checksRevocation() const {
    return !method_.getCrlDSList().empty() || method_.crlClient || method_.ocspClient;
}

X509* Sources::adopt(const VEXASNx509Certificate& certificate) {
    return objects_.certificate(VEXASNUtility::getCheckedEncoding(certificate));
}

X509_CRL* Sources::adopt(const VEXASNCertificateList& crl) {
    return namesOneAlgorithm(crl) ? objects_.crl(VEXASNUtility::getCheckedEncoding(crl)) : nullptr;
}

X509_CRL* Sources::adopt(const VEXBuffer& der) {
    VEXASNCertificateList crl;
    VEXASNCBuffer in = der.get();
    // The decoded form serves only the comparison: objects_ gets the octets as they came, not a
    // new encoding of them. Octets that cannot be read give null.
    return crl.read(in) == 0 && namesOneAlgorithm(crl) ? objects_.crl(der) : nullptr;
}

// The try block lies inside the loop, so a source that throws costs only the rest of its own
// answer. If the second of three sources fails, the result still holds what the first and third
// gave, and whatever the second had yielded before.
template <class Object, class Query>
std::vector<Object*> Sources::askEach(const VEXVALMethod::Sources& sources, Query query) {
    std::vector<Object*> found;
    for (VEXDataSource* source : sources) {
        try {
            if (const auto answer = owned(query(*source)))
                for (const auto& element : *answer) {
                    Object* object = adopt(element);
                    noteOrigin(*source, object);
                    include(found, object);
                }
        } catch (const VEXException& failure) {
            VEX_TRACE_EXCEPTION(VEX_COMPONENT_VALIDATION, failure);
            noteFailure(failure.getError());
        } catch (const std::bad_alloc&) {
            throw;  // the next source would fare no better
        } catch (const std::exception&) {
            // std::bad_alloc derives from std::exception, so this handler must stay below the one
            // that rethrows it, or running out of memory would pass for a failed source.
            noteFailure(VEXVAL_ERR_UNKNOWN_ERROR);
        }
    }
    return found;
}

Certificates Sources::trustPoints(const X509_NAME* subject) {
    return askEach<X509>(method_.getTrustPointList(), byName(&VEXDataSource::getCACertificates, subject));
}

Certificates Sources::caCertificates(const X509_NAME* subject) {
    return askEach<X509>(method_.getCertDSList(), byName(&VEXDataSource::getCACertificates, subject));
}

Certificates Sources::userCertificates(const X509_NAME* subject) {
    return askEach<X509>(method_.getCertDSList(), byName(&VEXDataSource::getUserCertificates, subject));
}

Crls Sources::crls(const X509_NAME* issuer) {
    return askEach<X509_CRL>(method_.getCrlDSList(), byName(&VEXDataSource::getCRLs, issuer));
}

Crls Sources::arls(const X509_NAME* issuer) {
    return askEach<X509_CRL>(method_.getCrlDSList(), byName(&VEXDataSource::getARLs, issuer));
}

// Errs towards true: a false answer means that every list asked for was searched without a hit.
// The search stops at the first hit, and without `authorities` the inner loop skips getARLs.
bool Sources::mayList(const X509_NAME* issuer, const ASN1_INTEGER* serial, bool authorities) {
    const auto number = vex::decoded<VEXASNInteger>(encode(serial, i2d_ASN1_INTEGER));
    const auto lists = [&](const VEXASNCertificateList& crl) {
        VEXASNRevokedCertificate entry;
        return crl.tbsCertList.findRevokedCertificate(*number, entry);
    };
    const auto name = toLibrary(issuer);
    try {
        for (VEXDataSource* source : method_.getCrlDSList())
            for (auto query : {&VEXDataSource::getCRLs, &VEXDataSource::getARLs})
                if (query == &VEXDataSource::getCRLs || authorities)
                    if (const auto answer = owned((source->*query)(*name)))
                        if (std::any_of(answer->begin(), answer->end(), lists))
                            return true;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return true;  // to be heard, and noted, where the lists are read
    }
    return false;
}

// The entry is made before anything is asked, and its presence, not its content, marks the address
// as known. An address that yielded nothing is thus not asked again. The returned reference stays
// valid when other addresses are added, since std::map does not move its elements.
const Crls& Sources::crlsAt(const VEXString& uri) {
    const auto [known, isNew] = crlsAt_.try_emplace(uri);
    Crls& found = known->second;
    if (!isNew)
        return found;
    found = askEach<X509_CRL>(method_.getCrlDSList(),
                              [&](VEXDataSource& source) { return source.getViaURI(uri); });
    if (const auto der = fetch(method_.crlClient, uri, {}))
        include(found, adopt(*der));
    return found;
}

std::optional<VEXBuffer> Sources::askResponder(const VEXString& url, const VEXBuffer& request) {
    return fetch(method_.ocspClient, url, request);
}

std::optional<VEXBuffer> Sources::fetch(VEXHttpClient* client, const VEXString& url,
                                        const VEXBuffer& request) {
    // Other schemes are for the CRL sources alone: that a client does not serve them is no failure.
    if (!client || VEXURL(url).protocol != VEXURL::PROTOCOL_HTTP)
        return std::nullopt;
    VEXBuffer body;
    const int error = client->getHttpResponse(VEXASNCBuffer(url.view()), request, body);
    if (error == 0)
        return body;
    // Only a request that was made and failed is noted; a missing client or another scheme has
    // already returned above.
    noteFailure(error);
    return std::nullopt;
}

void Sources::noteOrigin(VEXDataSource& source, X509_CRL* crl) {
    if (auto* cache = dynamic_cast<VEXCRLCacheManager*>(&source))
        include(fromCaches_[cache], crl);
}

// A cache that cannot take what it is told changes no verdict: only what it holds later is at stake.
void Sources::confirm(const Crls& crls, X509* signer, const std::function<bool(X509_CRL*)>& isVerified) {
    std::optional<VEXBuffer> key;
    for (const auto& [cache, given] : fromCaches_) {
        Crls asked;
        std::vector<VEXBuffer> octets;
        for (X509_CRL* crl : given)
            if (contains(crls, crl)) {
                // Both vectors grow together, because the cache names a CRL by its position in
                // `octets`. If it gave A, B and C and `crls` holds A and C, position 1 means C in
                // both.
                asked.push_back(crl);
                octets.push_back(objects_.encodingOf(crl));
            }
        if (asked.empty())
            continue;
        // Encoded at most once, and not at all when no cache gave any of these CRLs.
        if (!key)
            key = encode(X509_get_X509_PUBKEY(signer), i2d_X509_PUBKEY);
        try {
            cache->confirmCRLs(octets, *key, [&](size_t position) { return isVerified(asked[position]); });
        } catch (const VEXException& failure) {
            VEX_TRACE_EXCEPTION(VEX_COMPONENT_VALIDATION, failure);
        }
    }
}

// Later failures are often only the consequences of the first.
void Sources::noteFailure(int error) {
    if (firstFailure_.empty())
        firstFailure_ = VEXUtility::getErrorString(error);
}

}  // namespace validator
