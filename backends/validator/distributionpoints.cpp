#include "distributionpoints.h"

namespace validator {
namespace {

const GENERAL_NAMES* fullNameOf(const DIST_POINT& point) {
    constexpr int fullName = 0;
    return point.distpoint && point.distpoint->type == fullName ? point.distpoint->name.fullname : nullptr;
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
        add(fullNameOf(point), entries_);
        if (sk_GENERAL_NAME_num(point.CRLissuer) > 0)
            namedIssuerUris_.insert(namedIssuerUris_.end(), uris_.begin() + known, uris_.end());
        add(point.CRLissuer, issuers_);
    }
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
