/*
 * Turns a distribution point extension into the places where lists may be found, and judges
 * whether a given list is in the scope of those points. The constructor makes relative names whole
 * first, then sorts URIs and directory names into vectors; the directory names are pointers into
 * the decoded points, which the object owns. Both scope tests decode the list's own
 * issuingDistributionPoint through scopeOf and compare names as PointNames, so that a full name
 * can match a relative one.
 */
#include "distributionpoints.h"

namespace validator {
namespace {

constexpr int fullName = 0, relativeName = 1;

// Null for a missing or relative name. The loops below treat null as an empty stack, since
// sk_GENERAL_NAME_num then gives -1.
const GENERAL_NAMES* fullNameOf(const DIST_POINT_NAME* name) {
    return name && name->type == fullName ? name->name.fullname : nullptr;
}

const X509_NAME* firstDirectoryIn(const GENERAL_NAMES* names) {
    for (int i = 0; i < sk_GENERAL_NAME_num(names); ++i) {
        const GENERAL_NAME& name = *sk_GENERAL_NAME_value(names, i);
        if (name.type == GEN_DIRNAME)
            return name.d.directoryName;
    }
    return nullptr;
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

/// The names of a point: full names, or the one directory name that a relative name makes whole.
struct PointNames {
    const GENERAL_NAMES* full = nullptr;
    const X509_NAME* whole = nullptr;

    bool sharesOneWith(const PointNames& other) const {
        if (whole && other.whole)
            return X509_NAME_cmp(whole, other.whole) == 0;
        // One side is a single directory name here, so only a directory name among the other's
        // full names can match it, never a URI. A relative name left unresolved has both members
        // null and matches nothing.
        if (whole || other.whole)
            return whole ? namesDirectory(other.full, whole) : namesDirectory(full, other.whole);
        return sharesName(full, other.full);
    }
};

PointNames namesOf(const DIST_POINT_NAME* name) {
    return {fullNameOf(name), name && name->type == relativeName ? name->dpname : nullptr};
}

// RFC 5280, 6.3.3 (b)(2)(i): where a point has no name, those of its CRL issuer stand in.
PointNames namesOf(const DIST_POINT& point) {
    return point.distpoint ? namesOf(point.distpoint) : PointNames{point.CRLissuer};
}

// RFC 5280, 6.3.3 (b)(2)(ii) to (iv).
bool coversKindOf(const ISSUING_DIST_POINT& scope, X509* certificate) {
    const bool isCa = X509_check_ca(certificate) != 0;
    // A list for attribute certificates covers neither kind. With onlyuser set, a CA certificate
    // fails the second term; with no flag set, both kinds pass.
    return !scope.onlyattr && !(scope.onlyuser && isCa) && !(scope.onlyCA && !isCa);
}

VEXString textOf(const ASN1_STRING* string) {
    return {ASN1_STRING_get0_data(string), static_cast<unsigned int>(ASN1_STRING_length(string))};
}

}  // namespace

Scope scopeOf(const X509_CRL* crl) {
    Scope scope(static_cast<ISSUING_DIST_POINT*>(
        X509_CRL_get_ext_d2i(crl, NID_issuing_distribution_point, nullptr, nullptr)));
    // DIST_POINT_set_dpname succeeds without doing anything for a null or full name, so only a
    // relative one is changed.
    if (scope)
        require(DIST_POINT_set_dpname(scope->distpoint, X509_CRL_get_issuer(crl)));
    return scope;
}

bool isIndirect(const X509_CRL* crl) {
    const Scope scope = scopeOf(crl);
    return scope && scope->indirectCRL;
}

DistributionPoints::DistributionPoints(const STACK_OF(X509_EXTENSION) * extensions, int nid,
                                       const X509_NAME* issuer)
    : points_(static_cast<CRL_DIST_POINTS*>(X509V3_get_d2i(extensions, nid, nullptr, nullptr))) {
    for (int i = 0; i < sk_DIST_POINT_num(points_.get()); ++i) {
        DIST_POINT& point = *sk_DIST_POINT_value(points_.get(), i);
        resolve(point, issuer);
        // An index, as an iterator might not survive the growth of uris_. With two URIs known and
        // one added by this point, it is 2, and only the third is copied.
        const auto known = std::distance(uris_.cbegin(), uris_.cend());
        add(fullNameOf(point.distpoint), entries_);
        if (sk_GENERAL_NAME_num(point.CRLissuer) > 0)
            namedIssuerUris_.insert(namedIssuerUris_.end(), uris_.begin() + known, uris_.end());
        // Comes after the copy, so a URI among the CRL issuer's names lands in uris_ but not in
        // namedIssuerUris_.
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
        if (!scope->distpoint || namesOf(scope->distpoint).sharesOneWith(namesOf(point)))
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
    if (!scope->distpoint || sk_DIST_POINT_num(points_.get()) <= 0)
        return true;
    const PointNames names = namesOf(scope->distpoint);
    bool hasOwn = false;
    for (int i = 0; i < sk_DIST_POINT_num(points_.get()); ++i) {
        const DIST_POINT& point = *sk_DIST_POINT_value(points_.get(), i);
        // A point that names the list's own issuer counts like one that names none.
        if (sk_GENERAL_NAME_num(point.CRLissuer) > 0 &&
            !namesDirectory(point.CRLissuer, X509_CRL_get_issuer(crl)))
            continue;
        // Stays false only when each point names some other CRL issuer; the list can then match
        // only by its issuer's name.
        hasOwn = true;
        if (names.sharesOneWith(namesOf(point)))
            return true;
    }
    return !hasOwn && names.sharesOneWith({nullptr, X509_CRL_get_issuer(crl)});
}

// RFC 5280, 4.2.1.13: a relative name is appended to the name of the point's CRL issuer, or where it names
// none, to that of the certificate's issuer. The whole name is also an entry that may hold the lists.
void DistributionPoints::resolve(DIST_POINT& point, const X509_NAME* issuer) {
    if (!point.distpoint || point.distpoint->type != relativeName)
        return;
    // When the point names a CRL issuer without a directory name, `issuer` does not step in: there
    // is no base, and the relative name stays unresolved.
    const X509_NAME* base =
        sk_GENERAL_NAME_num(point.CRLissuer) > 0 ? firstDirectoryIn(point.CRLissuer) : issuer;
    if (!base)
        return;
    require(DIST_POINT_set_dpname(point.distpoint, base));
    entries_.push_back(point.distpoint->dpname);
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
