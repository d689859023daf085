/*
 * Tests the VEXVALMethod classes by themselves, with no validator: the layout of log lines, the
 * lists of unchecked subjects and what a duplicate takes along. Where a test needs a real
 * certificate, leaf() issues one from a Pki of its own.
 */
#include <gmock/gmock.h>

#include <ctime>

#include "sources.h"
#include "support/bytes.h"
#include "support/pki.h"

using namespace test;

namespace {

// The decoded certificate outlives the Pki, which ends with this function. As the second one
// issued it has the serial number 1002, which the expected texts below contain.
std::unique_ptr<VEXASNx509Certificate> leaf() {
    Pki pki;
    pki.issueRoot("root");
    return vex::decoded<VEXASNx509Certificate>(pki.issue("leaf", "root"));
}

TEST(Method, WritesEachLogFormAsOneLine) {
    struct Collecting : VEXVALMethod::OBJECT {
        using OBJECT::OBJECT;
        // Checks the time and cuts it off, since it differs from run to run. The label has 7
        // characters and stod reports the length of the number, so "[time=]1234[N=]V" leaves
        // "[N=]V".
        void appendLog(const VEXString& line) override {
            std::size_t digits = 0;
            EXPECT_EQ(line.find("[time=]"), 0u);
            EXPECT_NEAR(std::stod(line.c_str() + 7, &digits), static_cast<double>(std::time(nullptr)),
                        minutes);
            afterTime.emplace_back(line.c_str() + 7 + digits);
        }
        std::vector<std::string> afterTime;
    } method(nullptr);
    method.log("N", "V");
    method.log("N", "E", "I", "D");
    method.log("N", "E", "I", *leaf());
    // A blank certificate must still give a line, with its fields empty.
    method.log("N", "E", "I", VEXASNx509Certificate());
    EXPECT_THAT(method.afterTime,
                testing::ElementsAre("[N=]V\r\n", "[N=][error=]E[info=]I[data=]D\r\n",
                                     "[N=][error=]E[info=]I[cert=][IssuerName=]CN=root,O=Test[Serial#=]1002"
                                     "[SubjectName=]CN=leaf,O=Test\r\n",
                                     testing::HasSubstr("[Serial#=][SubjectName=]")));
}

TEST(Method, OfEveryClassKeepsItsTwoListsOfNamesApart) {
    const auto certificate = leaf();
    VEXVALMethod::OBJECT object(nullptr);
    VEXVALMethod::X509 x509(nullptr, nullptr, nullptr);
    VEXVALMethod::PKIX pkix(nullptr, nullptr, nullptr);
    // The pairs hold references to the base class, so the name written must come from the object's
    // real class.
    const std::pair<VEXVALMethod::OBJECT&, VEXString> cases[] = {
        {object, "OBJECT"}, {x509, "X509"}, {pkix, "PKIX"}};
    for (const auto& [method, name] : cases) {
        const VEXString entry =
            "[Class=]VEXVALMethod::" + name + "[Issuer=]CN=root,O=Test[#=]1002[Subject=]CN=leaf,O=Test";
        // Entered twice to show that repeats are kept, joined without a separator. The single
        // entry in the other list shows that neither call writes to both.
        method.addUnknownRevocationSubjectNames(*certificate);
        method.addUnknownRevocationSubjectNames(*certificate);
        method.addUnknownRevocationSubjectNames_NOAIA(*certificate);
        EXPECT_EQ(method.unknownRevocationSubjectNames, entry + entry);
        EXPECT_EQ(method.unknownRevocationSubjectNames_NOAIA, entry);
        EXPECT_EQ(&method.getKryAlgFactory(), &VEXKRYUtility::getDefaultAlgorithmFactory());
        EXPECT_EQ(std::unique_ptr<VEXVALMethod::OBJECT>(method.duplicate())->getInstanceName(),
                  "VEXVALMethod::" + name);
    }
}

TEST(Method, ADuplicateIsWholeAndIndependent) {
    ScriptedSource sources[3];
    VEXVALMethod::Sources lists[3];
    for (int i = 0; i < 3; ++i)
        lists[i].push_back(&sources[i]);
    std::unique_ptr<VEXVALMethod::OBJECT> method(new VEXVALMethod::PKIX(&lists[0], &lists[1], &lists[2]));
    // Changes the caller's list after construction. The check for sources[0] alone below holds
    // only if the method copied the list.
    lists[0].push_back(&sources[1]);
    method->crlClient = new VEXHttpCRLClient(100, 7);
    method->ocspClient = new VEXOcspClient(100, true, 8);
    method->options.numbers[3] = 9;
    method->unknownRevocationSubjectNames = "open";
    method->unknownRevocationSubjectNames_NOAIA = "no AIA";
    method->appendLog("line");

    const std::unique_ptr<VEXVALMethod::OBJECT> duplicate(method->duplicate());
    // The original goes before the copy is read, so a copy that merely pointed to its clients or
    // lists would not do.
    method.reset();
    const auto& copy = dynamic_cast<const VEXVALMethod::PKIX&>(*duplicate);
    // Compares addresses: the lists are copied, but the sources in them are the same objects.
    EXPECT_THAT(copy.getTrustPointList(), testing::ElementsAre(&sources[0]));
    EXPECT_THAT(copy.getCertDSList(), testing::ElementsAre(&sources[1]));
    EXPECT_THAT(copy.getCrlDSList(), testing::ElementsAre(&sources[2]));
    EXPECT_EQ(copy.crlClient->getTimeout(), 7);
    EXPECT_EQ(copy.ocspClient->getTimeout(), 8);
    EXPECT_EQ(copy.options.numbers[3], 9);
    EXPECT_EQ(
        copy.unknownRevocationSubjectNames + copy.unknownRevocationSubjectNames_NOAIA + copy.validationLog,
        "openno AIAline");
}

}  // namespace
