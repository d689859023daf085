// The connect calls and the exceptions of the token, CryptoAPI and directory front ends.

#include <vex/zrt.h>

#include "support/errors.h"
#include "support/items.h"
#include "support/system.h"

using namespace test;

namespace {

// An entry point that takes whatever connect info it is given and answers null. It stands for a
// library that is found but yields no manager, as against the rows below whose entry itself is
// null.
void* giveNothing(void*) {
    return nullptr;
}

// Two ways to come away without a manager are tried on three front ends: a null entry, and an
// entry that returns null. The token and CryptoAPI front ends tell them apart in the message, the
// library name for the first and "connect failed" for the second. The directory front end gives
// the same error with an empty message for both.
TEST(Connecting, ReportsABackEndThatGivesNoManager) {
    const auto token = [] {
        return thrownBy<VEXPKCS11Exception>([] { VEXPKCS11Manager::connectPKCS11("module"); });
    };
    const auto capi = [] { return thrownBy<VEXCAPIException>([] { VEXCAPIManager::connectCAPI(); }); };
    const auto directory = [] {
        return thrownBy<VEXDIRException>([] { VEXDIRManager::connectDIR({"host", 0, "", {}}); });
    };
    // The connect member is a plain function pointer, so the lambdas above may capture nothing and
    // must return exactly VEXException, whichever class they expect to be thrown.
    const struct {
        const char* backEnd;
        VEXLibraryManager::Entry entry;
        VEXException (*connect)();
        int error;
        const char* message;
        const char* unit;
    } cases[] = {
        {"vex7p11", nullptr, token, 577001, "vex7p11", "src/store/token/vexpkcs11manager.cpp"},
        {"vex7p11", giveNothing, token, 577001, "connect failed", "src/store/token/vexpkcs11manager.cpp"},
        {"vex7msca", nullptr, capi, 578001, "vex7msca", "src/store/csp/vexcapimanager.cpp"},
        {"vex7msca", giveNothing, capi, 578001, "connect failed", "src/store/csp/vexcapimanager.cpp"},
        {"vex7drld", nullptr, directory, 576001, "", "src/store/directory/vexdirmanager.cpp"},
        {"vex7drld", giveNothing, directory, 576001, "", "src/store/directory/vexdirmanager.cpp"}};
    for (const auto& row : cases) {
        // Two rows in a row register an entry under the same library name. A child process for
        // each row keeps one registration out of the next and out of later tests.
        inChildProcess([&] {
            VEXLibraryManager::addLibEntry(row.backEnd, row.entry);
            const VEXException failure = row.connect();
            EXPECT_EQ(failure.getError(), row.error);
            EXPECT_EQ(failure.getMessage(), row.message);
            EXPECT_EQ(failure.getFile(), row.unit);
            // The line is looked up by its text instead of being written as a number, so edits
            // higher up in the unit don't break the test. Both rows of a back end look up the same
            // line.
            EXPECT_EQ(failure.getLine(), sourceLine(row.unit, "VEX_HERE"));
        });
    }
}

// No entry is registered here, so connecting has to look for a library and fails with the general
// load error, as a VEXException.
TEST(Connecting, FindsNoCryptoApiBackEnd) {
    inChildProcess(
        [] { EXPECT_ERROR(VEXCAPIManager::connectCAPI(), VEXException, VEX_ERR_LOAD_LIBRARY_FAILED); });
}

// The manager connects but has no slot manager to give. The arguments of the attach info are
// followed on their way: "module" must arrive as the DLL name in the connect info, and 7 as the
// slot id with flag 0. The null must then come out as a VEXKRYException, not as a token exception.
TEST(Connecting, AttachesNothingForAMissingSlotManager) {
    struct Slotless : VEXPKCS11Manager {
        VEXSlotManager* getSlotManager(unsigned long slotId, int flag) override {
            EXPECT_EQ(slotId, 7u);
            EXPECT_EQ(flag, 0);
            return nullptr;
        }
    };
    inChildProcess([] {
        VEXLibraryManager::addLibEntry("vex7p11", [](void* info) -> void* {
            EXPECT_EQ(VEXString(static_cast<VEXPKCS11ConnectInfo*>(info)->getDLLName()), "module");
            // The entry hands its result over as void*, which forgets the type. Casting to the
            // base class first makes the address that of the VEXPKCS11Manager part, which is what
            // a cast back to that class needs.
            return static_cast<VEXPKCS11Manager*>(new Slotless);
        });
        VEXKRYCompositeAlgorithmFactory composite;
        const VEXException failure = thrownBy<VEXKRYException>(
            [&] { composite.attachImpl(VEXKRYAttachInfo::PKCS11("module", 7, bytes("1234"))); });
        EXPECT_EQ(failure.getError(), VEXKRY_ERR_INVALID_IMPL_LIBRARY);
        constexpr char unit[] = "src/store/attach.cpp";
        EXPECT_EQ(failure.getFile(), unit);
        EXPECT_EQ(failure.getLine(), sourceLine(unit, "module->getSlotManager("));
    });
}

// Which form the message takes depends on the error code: 577007 and 577913 give the name of the
// call alone, the other four add the return value in hex with its name.
TEST(PKCS11Exception, NamesTheReturnValueOfAFailedCall) {
    const struct {
        int error;
        unsigned int rv;
        const char* message;
    } cases[] = {{577901, 0, "C_Call() returned error 0x0 (CKR_OK)"},
                 {577902, 0xE0, "C_Call() returned error 0xe0 (CKR_TOKEN_NOT_PRESENT)"},
                 {577912, 0x130, "C_Call() returned error 0x130 (CKR_VENDOR_DEFINED)"},
                 {577905, 0x80000001, "C_Call() returned error 0x80000001 (CKR_VENDOR_DEFINED)"},
                 {577007, 0x101, "C_Call"},
                 {577913, 0x101, "C_Call"}};
    // 0x80000001 doesn't fit a positive int and turns negative in the cast. The message must still
    // show the same 32 bits, without a sign.
    for (const auto& [error, rv, message] : cases)
        EXPECT_EQ(VEXPKCS11Exception(VEX_HERE, error, "C_Call", static_cast<int>(rv)).getMessage(), message);
}

// The result is shown as its 32 bits, padded with zeros: 31 is 0x1f and becomes 0x0000001f, while
// -2 becomes 0xfffffffe.
TEST(CAPIException, ShowsEightDigitsOfTheResult) {
    EXPECT_EQ(VEXCAPIException(VEX_HERE, 578005, "Call", 31).getMessage(),
              "Call returned value rc=0x0000001f");
    EXPECT_EQ(VEXCAPIException(VEX_HERE, 578005, "Call", -2).getMessage(),
              "Call returned value rc=0xfffffffe");
}

TEST(DirectoryConnectInfo, CopiesItsFieldsAndKeepsThePasswordSensitive) {
    VEXDIRConnectInfo::LDAP info("host", 636, "cn=me", bytes("first").get(), "extra",
                                 VEXDIRConnectInfo::VERSION_2);
    const auto copy = own(info.duplicate());
    EXPECT_TRUE(copy->isKindOf("VEXDIRConnectInfo::OBJECT"));
    EXPECT_EQ(VEXString(copy->hostName) + copy->userName + copy->ldapParameter, "hostcn=meextra");
    EXPECT_EQ(copy->port, 636);
    EXPECT_EQ(copy->ldapVersion, VEXDIRConnectInfo::VERSION_2);

    // Passwords of different lengths, an empty one among them, replace one another, and the secure
    // marking must survive each replacement. The copy was made before this loop, so it still has
    // to hold "first" afterwards.
    for (const char* password : {"second", "", "third"}) {
        info.setUserPassword(bytes(password).get());
        EXPECT_EQ(text(info.userPassword), password);
        EXPECT_EQ(info.userPassword.security(), VEXASN_SECURE);
    }
    EXPECT_EQ(text(copy->userPassword), "first");
    EXPECT_EQ(copy->userPassword.security(), VEXASN_SECURE);
}

// In the Itanium ABI a pointer to a virtual member holds 1 + its offset, and the destructor fills two
// entries.
template <class Member>
std::size_t positionOf(Member member) {
    // A member pointer is two words, the function part and an adjustment of `this`; the first is
    // enough here. With 8-byte pointers, table entry 3 has offset 24 and is held as 25; 25 / 8 is
    // 3, less one gives position 2. The destructor's two entries thus count as one position.
    std::size_t words[2];
    std::memcpy(words, &member, sizeof words);
    return words[0] / sizeof(void*) - 1;
}

// A back end built separately calls these members by their place in the virtual table. A virtual
// member added, removed or moved ahead of one of these shifts its position and fails the test; one
// added behind the last position checked for its class goes unnoticed.
TEST(Managers, KeepThePositionsThatBackEndsAreBuiltAgainst) {
    EXPECT_EQ(positionOf(&VEXPKCS11Manager::getSlotManager), 2u);
    EXPECT_EQ(positionOf(&VEXPKCS11Manager::isKindOf), 9u);
    EXPECT_EQ(positionOf(&VEXSlotManager::getCertIterator), 7u);
    EXPECT_EQ(positionOf(&VEXSlotManager::getAlgorithmFactory), 47u);
    EXPECT_EQ(positionOf(&VEXSlotManager::login), 50u);
    EXPECT_EQ(positionOf(&VEXSlotManager::isKindOf), 59u);
    EXPECT_EQ(positionOf(&VEXCAPIManager::isKindOf), 5u);
    EXPECT_EQ(positionOf(&VEXCspManager::getCertIterator), 6u);
    EXPECT_EQ(positionOf(&VEXCspManager::getAlgorithmFactory), 46u);
    EXPECT_EQ(positionOf(&VEXCspManager::isKindOf), 49u);
    EXPECT_EQ(positionOf(&VEXDIRManager::isConnected), 7u);
}

}  // namespace
