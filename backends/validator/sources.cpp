#include "sources.h"

#include <vex/runtime/vextrace.h>
#include <vex/runtime/vexutility.h>
#include <vex/x509/vexasnutility.h>

#include <exception>

namespace validator {

bool Sources::checksRevocation() const {
    return !method_.getCrlDSList().empty() || method_.crlClient || method_.ocspClient;
}

X509* Sources::adopt(const VEXASNx509Certificate& certificate) {
    return objects_.certificate(signedEncodingOf(certificate));
}

X509_CRL* Sources::adopt(const VEXASNCertificateList& crl) {
    return objects_.crl(VEXASNUtility::getDEREncoding(crl));
}

template <class Query>
auto Sources::askEach(const VEXVALMethod::Sources& sources, Query query) {
    std::vector<decltype(adopt(*query(*sources[0])->front()))> found;
    for (VEXDataSource* source : sources) {
        try {
            if (const auto answer = query(*source))
                for (const auto& element : *answer)
                    include(found, adopt(element));
        } catch (const VEXException& failure) {
            VEX_TRACE_EXCEPTION(VEX_COMPONENT_VALIDATION, failure);
            lastFailure_ = VEXUtility::getErrorString(failure.getError());
        } catch (const std::exception&) {
            lastFailure_ = VEXUtility::getErrorString(VEXVAL_ERR_UNKNOWN_ERROR);
        }
    }
    return found;
}

template <class Container>
auto Sources::askEach(const VEXVALMethod::Sources& sources,
                      Container* (VEXDataSource::*query)(const VEXASNx500Name&), const X509_NAME* name) {
    return askEach(sources, [&](VEXDataSource& source) {
        return std::unique_ptr<Container>((source.*query)(*toLibrary(name)));
    });
}

Certificates Sources::trustPoints(const X509_NAME* subject) {
    return askEach(method_.getTrustPointList(), &VEXDataSource::getCACertificates, subject);
}

Certificates Sources::caCertificates(const X509_NAME* subject) {
    return askEach(method_.getCertDSList(), &VEXDataSource::getCACertificates, subject);
}

Certificates Sources::userCertificates(const X509_NAME* subject) {
    return askEach(method_.getCertDSList(), &VEXDataSource::getUserCertificates, subject);
}

Crls Sources::crls(const X509_NAME* issuer) {
    return askEach(method_.getCrlDSList(), &VEXDataSource::getCRLs, issuer);
}

Crls Sources::arls(const X509_NAME* issuer) {
    return askEach(method_.getCrlDSList(), &VEXDataSource::getARLs, issuer);
}

Crls Sources::crlsAt(const VEXString& uri) {
    Crls found = askEach(method_.getCrlDSList(), [&](VEXDataSource& source) {
        return std::unique_ptr<VEXASNCRLContainer>(source.getViaURI(uri));
    });
    if (const auto der = fetch(method_.crlClient, uri, {}))
        include(found, objects_.crl(*der));
    return found;
}

std::optional<VEXBuffer> Sources::askResponder(const VEXString& url, const VEXBuffer& request) {
    return fetch(method_.ocspClient, url, request);
}

std::optional<VEXBuffer> Sources::fetch(VEXHttpClient* client, const VEXString& url,
                                        const VEXBuffer& request) {
    // A client would connect to an ldap server before it refuses the URL.
    if (!client || VEXURL(url).protocol != VEXURL::PROTOCOL_HTTP)
        return std::nullopt;
    VEXBuffer body;
    const int error = client->getHttpResponse(VEXASNCBuffer(url.view()), request, body);
    if (error == 0)
        return body;
    lastFailure_ = VEXUtility::getErrorString(error);
    return std::nullopt;
}

}  // namespace validator
