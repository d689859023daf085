#include <vex/store/memory/vexmemorydatasource.h>

#include <vex/runtime/vexexception.h>
#include <vex/runtime/vextrace.h>
#include <vex/x509/vexasnutility.h>

#include <map>

#include "x509/reportedname.h"

namespace {

const VEXASNx500Name& nameOf(const VEXASNx509Certificate& certificate) {
    return certificate.tbsCertificate.subject;
}

const VEXASNx500Name& nameOf(const VEXASNCertificateList& crl) {
    return crl.tbsCertList.issuer;
}

/// The encodings of certificates or of CRLs, each under the encoding of its name. Answers are decoded afresh.
template <class Container>
class NameIndex {
public:
    using Answer = std::unique_ptr<Container>;

    explicit NameIndex(const Container* elements) {
        if (!elements)
            return;
        for (const Element& element : *elements)
            entries_.emplace(VEXASNUtility::getDEREncoding(nameOf(element)),
                             VEXASNUtility::getDEREncoding(element));
    }

    Answer encodedLike(const VEXASNx500Name& name) const {
        const auto [first, last] = entries_.equal_range(VEXASNUtility::getDEREncoding(name));
        return collect(first, last, always);
    }

    template <class Predicate>
    Answer whoseName(Predicate wanted) const {
        return collect(entries_.begin(), entries_.end(),
                       [&](const VEXBuffer& name) { return wanted(*vex::decoded<VEXASNx500Name>(name)); });
    }

    Answer all() const { return collect(entries_.begin(), entries_.end(), always); }

private:
    using Element = typename Container::iterator::value_type;

    static bool always(const VEXBuffer&) { return true; }

    template <class Position, class Predicate>
    static Answer collect(Position first, Position last, Predicate wanted) {
        auto answer = std::make_unique<Container>(VEX_OWNED);
        for (; first != last; ++first) {
            if (wanted(first->first))
                answer->push_back(vex::decoded<Element>(first->second).release());
        }
        return answer;
    }

    std::multimap<VEXBuffer, VEXBuffer> entries_;
};

// The text of a name without RDNs is its separator alone.
bool isEmptyName(const VEXASNx500Name& name) {
    VEXASNBuffer text;
    return name.get_value_UTF8(text) == 0 && text.size() <= 1;
}

void traceName(const VEXDataSource& source, const char* activity, const VEXASNx500Name& name) noexcept {
    try {
        VEX_TRACE(VEX_COMPONENT_VALIDATION, VEX_LEVEL_DATA,
                  '\n' << source.getInstanceName() << " - " << activity << '\n'
                       << vex::reportedName(name, "(Undecipherable)") << '\n');
    } catch (...) {
        // The answer matters more than its trace.
    }
}

void traceQuery(const VEXDataSource& source, const VEXASNx500Name& subject) {
    traceName(source, "Looking for :", subject);
}

}  // namespace

struct VEXMemoryDataSource::Content {
    Content(std::unique_ptr<VEXASNCertificateContainer> certificateList,
            std::unique_ptr<VEXASNCRLContainer> crlList)
        : givenCertificates(std::move(certificateList)),
          givenCrls(std::move(crlList)),
          certificates(givenCertificates.get()),
          crls(givenCrls.get()) {}

    // Never read again, but whoever handed them over may still hold pointers to their elements.
    std::unique_ptr<VEXASNCertificateContainer> givenCertificates;
    std::unique_ptr<VEXASNCRLContainer> givenCrls;

    NameIndex<VEXASNCertificateContainer> certificates;
    NameIndex<VEXASNCRLContainer> crls;
};

VEXMemoryDataSource::VEXMemoryDataSource(VEXASNCertificateContainer* certificates, VEXASNCRLContainer* crls) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "VEXMemoryDataSource::ctor");
    content_ = std::make_shared<Content>(std::unique_ptr<VEXASNCertificateContainer>(certificates),
                                         std::unique_ptr<VEXASNCRLContainer>(crls));
}

VEXMemoryDataSource::~VEXMemoryDataSource() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "VEXMemoryDataSource::dtor");
}

VEXMemoryDataSource* VEXMemoryDataSource::duplicate() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "duplicate");
    return new VEXMemoryDataSource(*this);
}

VEXASNCertificateContainer* VEXMemoryDataSource::getCACertificates(const VEXASNx500Name& subject) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "getCACertificates");
    traceQuery(*this, subject);
    if (auto exact = content_->certificates.encodedLike(subject); exact->size() > 0)
        return exact.release();
    const bool wantsAll = isEmptyName(subject);
    const auto wanted = [&](const VEXASNx500Name& candidate) {
        traceName(*this, "Trying:", candidate);
        return wantsAll || VEXASNx500Name::compare(candidate, subject) == 0;
    };
    return content_->certificates.whoseName(wanted).release();
}

VEXASNCertificateContainer* VEXMemoryDataSource::getUserCertificates(const VEXASNx500Name& subject) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "getUserCertificates");
    return getCACertificates(subject);
}

VEXASNCRLContainer* VEXMemoryDataSource::getARLs(const VEXASNx500Name& issuer) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "getARLs");
    return getCRLs(issuer);
}

VEXASNCRLContainer* VEXMemoryDataSource::getCRLs(const VEXASNx500Name& issuer) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "getCRLs");
    auto crls = content_->crls.encodedLike(issuer);
    if (crls->size() == 0)
        crls = content_->crls.whoseName(
            [&](const auto& name) { return VEXASNx500Name::compare(name, issuer) == 0; });
    if (crls->size() == 0)
        crls = content_->crls.all();
    return crls.release();
}

VEXASNCRLContainer* VEXMemoryDataSource::getViaURI(const VEXString&) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "getViaURI - not supported!");
    return getCRLs(VEXASNx500Name());
}

VEXDNMappedMemoryDataSource* VEXDNMappedMemoryDataSource::duplicate() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "duplicate");
    return new VEXDNMappedMemoryDataSource(*this);
}

VEXASNCertificateContainer* VEXDNMappedMemoryDataSource::getCACertificates(const VEXASNx500Name& subject) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "getCACertificates");
    traceQuery(*this, subject);
    return content_->certificates.encodedLike(subject).release();
}

VEXASNCRLContainer* VEXDNMappedMemoryDataSource::getCRLs(const VEXASNx500Name& issuer) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "getCRLs");
    return content_->crls.encodedLike(issuer).release();
}

VEXASNCertificateContainer* VEXDNMappedMemoryDataSource::getCertificates() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "getCertificates");
    return content_->certificates.all().release();
}

VEXASNCRLContainer* VEXDNMappedMemoryDataSource::getCRLs() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "getCRLs");
    return content_->crls.all().release();
}
