/*
 * Builds and runs the validator that the path tests work on. The constructor has Pki issue a root
 * and a CA and installs both through use(), which a test may call again with other sources.
 * Sources stay in the fixture, while the method receives lists of plain pointers to them. The
 * validate overloads run through logged(), which empties the method's log and names first, so that
 * both describe the latest of these calls alone.
 */
#include "fixture.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace test {
namespace {

// Null pointers are dropped, so use(nullptr, ...) gives an empty list and not a list with a null
// entry.
VEXVALMethod::Sources listOf(const std::vector<VEXDataSource*>& sources) {
    VEXVALMethod::Sources list;
    for (VEXDataSource* source : sources)
        if (source)
            list.push_back(source);
    return list;
}

}  // namespace

VEXBuffer forged(const VEXBuffer& der) {
    std::string changed = text(der);
    // The signature ends the encoding, so flipping this bit leaves the signed part and all lengths
    // intact. The buffer must not be empty.
    changed.back() ^= 1;
    return bytes(changed);
}

// Members are built in the order of their declaration: pki first, then the root, which must exist
// before it can issue the CA.
NativeValidator::NativeValidator() : root(pki.issueRoot("root")), ca(pki.issueCA("ca", "root")) {
    use(inMemory({root}), inMemory({ca}));
}

VEXDataSource* NativeValidator::inMemory(const Ders& certificates, const Ders& crls) {
    return sources.emplace_back(new VEXMemoryDataSource(newCertificates(certificates), newCrls(crls))).get();
}

void NativeValidator::use(VEXDataSource* trustPoints, VEXDataSource* certificates,
                          const std::vector<VEXDataSource*>& crls) {
    const auto trustList = listOf({trustPoints}), certificateList = listOf({certificates}),
               crlList = listOf(crls);
    // The old validator goes before the method it was created from is replaced.
    validator.reset();
    method = std::make_unique<VEXVALMethod::X509>(&trustList, &certificateList, &crlList);
    validator.reset(VEXValidator::create(*method));
}

int NativeValidator::validate(const VEXBuffer& certificate, const Ders& further) {
    const std::unique_ptr<VEXASNCertificateContainer> offered(further.empty() ? nullptr
                                                                              : newCertificates(further));
    return logged([&] {
        return validator->validateCertificate(*vex::decoded<VEXASNx509Certificate>(certificate),
                                              offered.get());
    });
}

int NativeValidator::validate(const VEXASNx509Certificate& certificate) {
    return logged([&] { return validator->validateCertificate(certificate, nullptr); });
}

int NativeValidator::validateChain(const Ders& chain) {
    const std::unique_ptr<VEXASNCertificateContainer> certificates(newCertificates(chain));
    return logged([&] { return validator->validateCertificateChain(*certificates); });
}

int NativeValidator::logged(const std::function<int()>& validation) {
    method->validationLog.clear();
    method->unknownRevocationSubjectNames.clear();
    const int code = validation();
    const std::string log = method->validationLog.c_str();
    // Counts line ends, so a second line for the same failure breaks the expectation as much as a
    // missing one.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), code == 0 ? 0 : 1) << log;
    if (code != 0) {
        EXPECT_THAT(log, testing::HasSubstr(("[error=]" + VEXUtility::getErrorString(code)).c_str()));
    }
    return code;
}

std::string NativeValidator::unchecked() const {
    const std::string entries = method->unknownRevocationSubjectNames.c_str(), label = "[Subject=]CN=";
    std::string names;
    // An entry with "[Subject=]CN=leaf,O=Test" adds "leaf ": the name runs from behind the label
    // to the next comma.
    for (std::size_t at = 0; (at = entries.find(label, at)) != std::string::npos;) {
        at += label.size();
        names += entries.substr(at, entries.find(',', at) - at) + ' ';
    }
    return names;
}

}  // namespace test
