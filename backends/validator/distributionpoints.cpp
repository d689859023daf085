#include "distributionpoints.h"

namespace validator {
namespace {

const GENERAL_NAMES* fullNameOf(const DIST_POINT_NAME* name) {
    constexpr int fullName = 0;
    return name && name->type == fullName ? name->name.fullname : nullptr;
}

bool sharesName(const GENERAL_NAMES* names, const GENERAL_NAMES* others) {
    for (int i = 0; i < sk_GENERAL_NAME_num(names); ++i)
        for (int j = 0; j < sk_GENERAL_NAME_num(others); ++j)
            if (GENERAL_NAME_cmp(sk_GENERAL_NAME_value(names, i), sk_GENERAL_NAME_value(others, j)) == 0)
                return true;
    return false;
}

bool namesDirectory(const GENERAL_NAMES* names, const X509_NAME* directory) {
    for (int i = 0; i < sk_GENERAL_NAME_num(names); ++i) {
        const GENERAL_NAME& name = *sk_GENERAL_NAME_value(names, i);
        if (name.type == GEN_DIRNAME && X509_NAME_cmp(name.d.directoryName, directory) == 0)
            return true;
    }
    return false;
}

using Scope = ossl::Owned<ISSUING_DIST_POINT, ISSUING_DIST_POINT_free>;

Scope scopeOf(const X509_CRL* crl) {
    return Scope(static_cast<ISSUING_DIST_POINT*>(
        X509_CRL_get_ext_d2i(crl, NID_issuing_distribution_point, nullptr, nullptr)));
}

// RFC 5280, 6.3.3 (b)(2)(ii) to (iv).
bool coversKindOf(const ISSUING_DIST_POINT& scope, X509* certificate) {
    const bool isCa = X509_check_ca(certificate) != 0;
    return !scope.onlyattr && !(scope.onlyuser && isCa) && !(scope.onlyCA && !isCa);
}

VEXString textOf(const ASN1_STRING* string) {
    return {ASN1_STRING_get0_data(string), static_cast<unsigned int>(ASN1_STRING_length(string))};
}

}  // namespace

DistributionPoints::DistributionPoints(const STACK_OF(X509_EXTENSION) * extensions, int nid)
    : points_(static_cast<CRL_DIST_POINTS*>(X509V3_get_d2i(extensions, nid, nullptr, nullptr))) {
    for (int i = 0; i < sk_DIST_POINT_num(points_.get()); ++i) {
        const DIST_POINT& point = *sk_DIST_POINT_value(points_.get(), i);
        const auto known = std::distance(uris_.cbegin(), uris_.cend());
        add(fullNameOf(point.distpoint), entries_);
        if (sk_GENERAL_NAME_num(point.CRLissuer) > 0)
            namedIssuerUris_.insert(namedIssuerUris_.end(), uris_.begin() + known, uris_.end());
        add(point.CRLissuer, issuers_);
    }
}

bool DistributionPoints::isInNamedScope(const X509_CRL* crl, X509* certificate) const {
    const Scope scope = scopeOf(crl);
    if (!scope || !scope->indirectCRL || !coversKindOf(*scope, certificate))
        return false;
    for (int i = 0; i < sk_DIST_POINT_num(points_.get()); ++i) {
        const DIST_POINT& point = *sk_DIST_POINT_value(points_.get(), i);
        if (!namesDirectory(point.CRLissuer, X509_CRL_get_issuer(crl)))
            continue;
        if (!scope->distpoint)
            return true;
        // A relative name is matched by neither.
        const GENERAL_NAMES* own = point.distpoint ? fullNameOf(point.distpoint) : point.CRLissuer;
        if (sharesName(fullNameOf(scope->distpoint), own))
            return true;
    }
    return false;
}

bool DistributionPoints::isInIssuersScope(const X509_CRL* crl, X509* certificate) const {
    const Scope scope = scopeOf(crl);
    if (!scope)
        return true;
    if (!coversKindOf(*scope, certificate))
        return false;
    if (!scope->distpoint)
        return true;
    const GENERAL_NAMES* names = fullNameOf(scope->distpoint);
    bool hasOwn = false;
    for (int i = 0; i < sk_DIST_POINT_num(points_.get()); ++i) {
        const DIST_POINT& point = *sk_DIST_POINT_value(points_.get(), i);
        if (sk_GENERAL_NAME_num(point.CRLissuer) > 0 &&
            !namesDirectory(point.CRLissuer, X509_CRL_get_issuer(crl)))
            continue;
        hasOwn = true;
        // A relative name is matched by neither.
        if (sharesName(names, point.distpoint ? fullNameOf(point.distpoint) : point.CRLissuer))
            return true;
    }
    return !hasOwn && namesDirectory(names, X509_CRL_get_issuer(crl));
}

void DistributionPoints::add(const GENERAL_NAMES* names, std::vector<const X509_NAME*>& directoryNames) {
    for (int i = 0; i < sk_GENERAL_NAME_num(names); ++i) {
        const GENERAL_NAME& name = *sk_GENERAL_NAME_value(names, i);
        if (name.type == GEN_DIRNAME)
            directoryNames.push_back(name.d.directoryName);
        else if (name.type == GEN_URI)
            uris_.push_back(textOf(name.d.uniformResourceIdentifier));
    }
}

}  // namespace validator
