#pragma once

#include <vex/zrt.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace test {

using Ders = std::vector<VEXBuffer>;

template <class Container, class Element>
Container* newContainer(const Ders& ders) {
    auto container = std::make_unique<Container>(VEX_OWNED);
    for (const VEXBuffer& der : ders)
        container->push_back(vex::decoded<Element>(der).release());
    return container.release();
}
inline constexpr auto newCertificates = newContainer<VEXASNCertificateContainer, VEXASNx509Certificate>;
inline constexpr auto newCrls = newContainer<VEXASNCRLContainer, VEXASNCertificateList>;

/// The encodings of the elements. Deletes the container.
template <class Container>
Ders take(Container* container) {
    const std::unique_ptr<Container> owner(container);
    Ders ders;
    for (const auto& element : *container)
        ders.push_back(VEXASNUtility::getDEREncoding(element));
    return ders;
}

/// A source that gives the same answers for every name. It and its duplicates count their queries together.
class ScriptedSource : public VEXDataSource {
public:
    using Answer = std::function<VEXASNCRLContainer*()>;
    static Answer giving(const Ders& ders) {
        return [ders] { return newCrls(ders); };
    }
    static VEXASNCRLContainer* failing() {
        throw VEXASNException(VEX_HERE, VEXDB_ERR_DB_CORRUPTION, "out of order");
    }

    Answer crls = giving({}), arls = giving({}), atUri = giving({});
    /// The CA certificates given, without a query; where there are none, the query is made and gives none.
    Ders cas;
    /// Runs before the CA certificates are given, where set.
    std::function<void()> askedForCas;
    std::shared_ptr<std::atomic<int>> queries = std::make_shared<std::atomic<int>>(0);

    VEXDataSource* duplicate() const override { return new ScriptedSource(*this); }
    VEXASNCertificateContainer* getCACertificates(const VEXASNx500Name& subject) override {
        if (askedForCas)
            askedForCas();
        return cas.empty() ? getUserCertificates(subject) : newCertificates(cas);
    }
    VEXASNCertificateContainer* getUserCertificates(const VEXASNx500Name&) override {
        delete answer(crls);  // fails when that does
        return newCertificates({});
    }
    VEXASNCRLContainer* getARLs(const VEXASNx500Name&) override { return answer(arls); }
    VEXASNCRLContainer* getCRLs(const VEXASNx500Name&) override { return answer(crls); }
    VEXASNCRLContainer* getViaURI(const VEXString&) override { return answer(atUri); }

private:
    VEXASNCRLContainer* answer(const Answer& script) {
        ++*queries;
        return script();
    }
};

}  // namespace test
