/*
 * Checks how VEXVALManager asks its validators in turn, what it owns and what it traces.
 * FixedValidator does no validation but returns a set code and keeps count in a Tally, which its
 * duplicates and chains share by reference, so the Tally must outlive them. A balance of zero at
 * the end shows that nothing leaked. One further test covers a plugin that yields no validator.
 */
#include <gmock/gmock.h>

#include "sources.h"
#include "support/errors.h"
#include "support/system.h"
#include "support/trace.h"

using namespace test;

namespace {

// `alive` counts validators and chains together; `asked` counts answers of whichever kind.
struct Tally {
    int asked = 0, alive = 0;
};

// Always gives the same code, and a chain with it.
class FixedValidator : public VEXValidator {
public:
    FixedValidator(int code, Tally& tally) : code_(code), tally_(tally) { ++tally_.alive; }
    ~FixedValidator() override { --tally_.alive; }

    // The copy reports to the same Tally, so a test sees the calls made to duplicates.
    VEXValidator* duplicate() const override { return new FixedValidator(code_, tally_); }
    int validateCertificate(const VEXASNx509Certificate&, const VEXASNCertificateContainer*) override {
        return answer();
    }
    int validateCertificateChain(const VEXASNCertificateContainer&) override { return answer(); }
    // A chain comes even with a failing code, so a manager that moves on to the next validator
    // must delete the one it drops.
    VEXRCPair<VEXASNCertificateContainer*> buildCertificateChain(const VEXASNx509Certificate&,
                                                                 const VEXASNCertificateContainer*) override {
        return {new CountedChain(tally_), answer()};
    }

private:
    struct CountedChain : VEXASNCertificateContainer {
        explicit CountedChain(Tally& counts) : VEXASNCertificateContainer(VEX_OWNED), tally(counts) {
            ++tally.alive;
        }
        ~CountedChain() override { --tally.alive; }
        Tally& tally;
    };

    int answer() {
        ++tally_.asked;
        return code_;
    }

    int code_;
    Tally& tally_;
};

// The caller gets the list, and the list owns its validators.
VEXVALManager::Validators* newList(const std::vector<int>& codes, Tally& tally) {
    auto* list = new VEXVALManager::Validators(VEX_OWNED);
    for (const int code : codes)
        list->push_back(new FixedValidator(code, tally));
    return list;
}

TEST(ValidatorList, StopsAtSuccessOrRevocation) {
    // Success or revocation ends the round; after another failure the next validator is asked, and
    // the last code stands. So expired, 0, revoked gives 0 after two questions, and the third
    // validator is not reached.
    const struct {
        std::vector<int> answers;
        int result, asked;
    } cases[] = {
        {{}, VEXVAL_ERR_NO_APPROPRIATE_VALIDATOR, 0},
        {{VEXVAL_ERR_CERT_EXPIRED, VEXVAL_ERR_ROOT_NOT_TRUSTED}, VEXVAL_ERR_ROOT_NOT_TRUSTED, 2},
        {{VEXVAL_ERR_CERT_EXPIRED, 0, VEXVAL_ERR_REVOKED_CERT}, 0, 2},
        {{VEXVAL_ERR_REVOKED_CERT, 0}, VEXVAL_ERR_REVOKED_CERT, 1},
    };
    const VEXASNx509Certificate certificate;
    for (const auto& [answers, result, asked] : cases) {
        Tally tally;
        // The first manager dies with this statement, along with its list and validators, so the
        // duplicate must have its own.
        std::unique_ptr<VEXVALManager> manager(VEXVALManager(newList(answers, tally), VEX_OWNED).duplicate());
        EXPECT_EQ(manager->validateCertificate(certificate, nullptr), result);
        EXPECT_EQ(manager->validateCertificateChain(VEXASNCertificateContainer(VEX_OWNED)), result);
        const auto [chain, code] = manager->buildCertificateChain(certificate, nullptr);
        EXPECT_EQ(code, result);
        EXPECT_EQ(chain == nullptr, answers.empty());
        // Three calls were made, and each starts again at the head of the list: two validators
        // asked per call make six.
        EXPECT_EQ(tally.asked, 3 * asked);
        // The chain counts as alive, so it must go before the balance is taken.
        delete chain;
        manager.reset();
        EXPECT_EQ(tally.alive, 0);
    }
}

TEST(ValidatorList, HoldsEachValidatorOnceAndDeletesOnlyWhatItOwns) {
    Tally tally;
    // This code is neither success nor revocation, so a second entry in the list would be asked
    // too and raise `asked` to 2.
    FixedValidator validator(VEXVAL_ERR_FAILED, tally);
    {
        VEXVALManager::Validators list(VEX_BORROWED);
        EXPECT_TRUE(list.push_back(&validator));
        EXPECT_FALSE(list.push_back(&validator));
        VEXVALManager(&list, VEX_BORROWED).validateCertificate(VEXASNx509Certificate(), nullptr);
    }
    EXPECT_EQ(tally.asked, 1);
    // The validator lives on the stack; a list or manager that deleted it would bring this to 0.
    EXPECT_EQ(tally.alive, 1);
    EXPECT_ERROR(VEXVALManager(nullptr, VEX_OWNED), VEXVALException, VEX_ERR_INVALID_ARGUMENT);
}

TEST(ValidatorPlugin, ThatMakesNoValidatorIsReported) {
    // The replaced library entry stays behind in the child and does not reach other tests.
    inChildProcess([] {
        const VEXVALMethod::PKIX method(nullptr, nullptr, nullptr);
        VEXLibraryManager::loadLibrary("vex7valn");
        VEXLibraryManager::addLibEntry("vex7valn", [](void*) -> void* { return nullptr; });
        const VEXException failure = thrownBy<VEXVALException>([&] { VEXValidator::create(method); });
        EXPECT_EQ(failure.getError(), VEXVAL_ERR_INVALID_IMPL_LIBRARY);
        EXPECT_EQ(failure.getMessage(), "Failed to create a native X509 validator.");
    });
}

TEST(ValidatorList, TracesTheSubjectIfItCanBePrinted) {
    VEXVALManager manager(new VEXVALManager::Validators(VEX_OWNED), VEX_OWNED);
    VEXASNx509Certificate certificate;
    // With an empty list no chain is made, so the result can be dropped.
    const auto traced = [&] {
        return tracedBy(VEX_COMPONENT_VALIDATION, VEX_LEVEL_DATA,
                        [&] { manager.buildCertificateChain(certificate, nullptr); });
    };
    VEXASNUtility::setRFC2253CName(certificate.tbsCertificate.subject, "CN=Box,O=Lab", false);
    EXPECT_THAT(traced(), testing::ElementsAre("CN=Box,O=Lab"));
    // Adds a name part with a blank attribute, which has no printable form. The call must then
    // trace nothing.
    certificate.tbsCertificate.subject.add_child()->add_child();
    EXPECT_THAT(traced(), testing::IsEmpty());
}

}  // namespace
