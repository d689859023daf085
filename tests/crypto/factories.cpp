// The composite factory, the attaching of providers, and the frame of the utility.

#include <functional>
#include <vector>

#include "crypto/fixtures.h"
#include "support/trace.h"

namespace test {
namespace {

using Info = VEXKRYAttachInfo;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr auto sha256 = Composite::AFMID_DIGEST_SHA256;

// Returning the map by value lets a caller index the result directly. A misspelt method name then
// gives an empty string instead of an error, because operator[] inserts what it does not find.
std::map<VEXString, VEXString> reportOf(const Composite& composite) {
    std::map<VEXString, VEXString> report;
    composite.getLastImplHandlerMap(report);
    return report;
}

// The name supplies both the folder and the file: vex7krsw becomes
// tests/plugins/vex7krsw/libvex7krsw.so. Call this before the first attach that wants the plug-in,
// and inside inChildProcess, because the loaded library stays registered for the whole process.
void installDouble(const std::string& name) {
    VEXLibraryManager::loadLibrary(name.c_str(),
                                   builtFile("tests/plugins/" + name + "/lib" + name + ".so").c_str());
}

// The loader never tries a plug-in again, so the doubles and these changes need a process of their own.
void withdrawZel() {
    // With a null entry there is no function to call for this provider, so software and default
    // requests move on to vex7krsw.
    VEXLibraryManager::addLibEntry("vex7kzel", nullptr);
}

TEST(Composite, NamesItsMethods) {
    const Composite composite;
    // The table holds both ends of the valid range, 1 and 71, and the nearest numbers outside it,
    // 0 and 72. A negative number must not index in front of the names.
    const std::pair<int, const char*> cases[] = {{1, "AFMID_RANDOMDATAGEN_DEFAULT"},
                                                 {15, "AFMID_SECRETKEYGEN_AES"},
                                                 {22, "AFMID_DIGEST_SHA224"},
                                                 {33, "AFMID_SIGNATURE_SHA1WithDSA"},
                                                 {45, "AFMID_VERIFICATION_SHA1WithDSA"},
                                                 {60, "AFMID_ENCRYPTION_RC4"},
                                                 {71, "AFMID_DECODE_BASE64"},
                                                 {0, "Unknown Method"},
                                                 {72, "Unknown Method"},
                                                 {-1, "Unknown Method"}};
    for (const auto& [id, name] : cases)
        EXPECT_EQ(composite.getAlgorithmFactoryMethodIDString(id), name);
    // One entry for each number from 1 to 71 is expected, even though this composite has made
    // nothing yet.
    EXPECT_THAT(reportOf(composite),
                testing::AllOf(testing::SizeIs(71), testing::Each(testing::Pair(testing::_, "Unused"))));
}

TEST(Composite, AsksInOrderUnlessAHandlerIsSet) {
    Composite composite;
    const Factory* first = composite.attachImpl(Info::SOFTWARE(false));
    const Factory* third = composite.attachImpl(Info::ZEL(false, false));
    // The algorithm has to be made before the handler is read, since it is the make call that
    // records who served. The temporary owner frees the algorithm at once, and the returned
    // pointer identifies the provider by address.
    const auto served = [&] {
        EXPECT_TRUE(owned(composite.make_SHA256_DigestAlgorithm()));
        return composite.getLastImplHandler(sha256);
    };
    EXPECT_EQ(served(), first);
    composite.setImplHandler(sha256, third);
    EXPECT_EQ(served(), third);
    // The default implementation was not attached to this composite, so the request is ignored and
    // the earlier choice of the third provider stands.
    composite.setImplHandler(sha256, Composite::getDefaultImpl());
    EXPECT_EQ(composite.getImplHandler(sha256), third);
    // Null removes the choice, and the composite goes back to asking its providers in the order of
    // attachment.
    composite.setImplHandler(sha256, nullptr);
    EXPECT_EQ(served(), first);

    // Numbers outside 1 to 71 are accepted without an error: setting a handler has no effect, and
    // both getters return null.
    for (const int number : {-1, 0, 72}) {
        const auto unknown = static_cast<Composite::AlgorithmFactoryMethodID>(number);
        composite.setImplHandler(unknown, first);
        EXPECT_FALSE(composite.getImplHandler(unknown) || composite.getLastImplHandler(unknown));
    }
}

TEST(Composite, ACopyHasItsOwnProvidersAndNoHistory) {
    inChildProcess([] {
        installDouble("vex7krrb");
        auto original = std::make_unique<Composite>();
        original->attachImpl(Info::SOFTWARE(false));
        original->setImplHandler(sha256, original->attachImpl(Info::RAINBOW()));
        // This call gives the original a history for MD5, so that the copy's "Unused" below means
        // something.
        owned(original->make_MD5_DigestAlgorithm());

        const Composite copy(*original);
        EXPECT_NE(copy.getImplHandler(sha256), original->getImplHandler(sha256));
        // The original goes away before the copy is used. If the copy still pointed at the
        // original's providers, the calls below would touch freed objects.
        original.reset();
        EXPECT_EQ(copy.getImplHandler(sha256)->getInstanceName(), "vex7krrb for VEXKRYAttachInfo::RAINBOW");
        EXPECT_EQ(reportOf(copy)["AFMID_DIGEST_MD5"], "Unused");
        // The choice of handler was copied too. The chosen double offers no SHA-256, and the
        // composite returns null instead of falling back to the software provider; MD5, which has
        // no chosen handler, is still served.
        EXPECT_FALSE(copy.make_SHA256_DigestAlgorithm());
        EXPECT_TRUE(owned(copy.make_MD5_DigestAlgorithm()));
    });
}

TEST(Attach, OnlySoftwareKindsBringTheBuiltInProvider) {
    inChildProcess([] {
        // The doubles are all installed before the first attach, because an attempt on a missing
        // plug-in would use up its one chance to load.
        for (const char* name : {"vex7krsw", "vex7krrb", "vex7krnc"})
            installDouble(name);
        Composite composite;
        EXPECT_EQ(composite.attachImpl(Info::NCIPHER())->getInstanceName(),
                  "vex7krnc for VEXKRYAttachInfo::NCIPHER");
        composite.attachImpl(Info::RAINBOW());
        // Two hardware kinds are attached by now, yet nobody offers SHA-256. The BSAFE attach
        // below changes that, and the report names the built-in class, not the double, as the one
        // that served.
        EXPECT_FALSE(composite.make_SHA256_DigestAlgorithm());
        composite.attachImpl(Info::BSAFE(true));
        EXPECT_TRUE(owned(composite.make_SHA256_DigestAlgorithm()));
        EXPECT_EQ(reportOf(composite)["AFMID_DIGEST_SHA256"], "VEXRedezodsKRYKRYAlgorithmFactory");
    });
}

TEST(Attach, SoftwareTriesFipsThenPlainThenTheSecondProvider) {
    inChildProcess([] {
        // Static storage lets the lambda below use the list without capturing it. A capture would
        // stop the lambda from converting to the plain function pointer that addLibEntry takes.
        static std::vector<std::pair<bool, bool>> asked;
        installDouble("vex7krsw");
        VEXLibraryManager::addLibEntry("vex7kzel", [](void* info) -> void* {
            // A request may come without settings, so the pointer is tested before it is read;
            // such a request leaves no pair in the list.
            if (const auto* zel = static_cast<const Info::ZEL*>(info))
                asked.emplace_back(zel->inFIPSMode(), zel->isNonBlinding());
            throw VEXZELException(VEX_HERE, VEXKRY_ERR_ALGORITHM_INIT_FAILED);
        });
        const auto failures = tracedBy(VEX_COMPONENT_CRYPTO, VEX_LEVEL_ERROR, [] {
            // The temporary composite lives until the end of the full expression, so the provider
            // still exists when its name is compared. The name says BSAFE although SOFTWARE was
            // asked for, because the fallback passes settings of its own kind.
            EXPECT_EQ(Composite().attachImpl(Info::SOFTWARE(true))->getInstanceName(),
                      "vex7krsw for VEXKRYAttachInfo::BSAFE");
            EXPECT_EQ(Crypto::getDefaultAlgorithmFactory().getInstanceName(), "vex7krsw for default");
        });
        // The first pair is the FIPS attempt and the second the plain one, both non-blinding.
        // Three errors are traced against two pairs, as the default request fails in the same
        // entry without handing over settings.
        EXPECT_THAT(asked, ElementsAre(std::pair(true, true), std::pair(false, true)));
        EXPECT_EQ(failures.size(), 3U);
    });
}

TEST(Attach, WithoutSoftwareTheLastFailurePassesAndTheNextCallTriesAgain) {
    inChildProcess([] {
        withdrawZel();
        const Composite composite;
        // The composite has no provider, so the make call attaches the default one on demand and
        // lets its failure through. The next line gets a different code because the loader has
        // already given up on the plug-in.
        EXPECT_ERROR(composite.make_SHA256_DigestAlgorithm(), VEXException, VEX_ERR_LOAD_LIBRARY_FAILED);
        EXPECT_ERROR(Crypto::digestData_SHA1(abc), VEXKRYException, VEXKRY_ERR_INVALID_IMPL_LIBRARY);
        // Registering an entry is enough to recover, with no library loaded. EmptyFactory offers
        // no digest itself, so the one made below comes from the built-in provider that is
        // attached along with it. The composite is the same one that failed before, so it did not
        // remember the failure.
        VEXLibraryManager::addLibEntry("vex7krsw", [](void*) -> void* { return new EmptyFactory; });
        EXPECT_TRUE(owned(composite.make_SHA256_DigestAlgorithm()));
    });
}

// The loader tries a plug-in once; later attempts find it without an entry, and say why it did not load
// beside the library and on the search path. Both are crypto failures.
TEST(Attach, AMissingProviderFailsAsACryptoFailureEveryTime) {
    // Each row pairs an attempt with the code and text of its first failure, and with the plug-in
    // whose name goes into the later messages. NCIPHER alone reports the failure as not supported.
    const struct {
        const char* caller;
        std::function<void()> attempt;
        int first;
        const char* firstMessage;
        const char* plugin;
    } cases[] = {
        {"NCIPHER", [] { Composite().attachImpl(Info::NCIPHER()); }, VEX_ERR_NOT_SUPPORTED,
         "NCIPHER hardware attachment failed on Solaris during load library() returned error 571011",
         "vex7krnc"},
        {"RAINBOW", [] { Composite().attachImpl(Info::RAINBOW()); }, VEX_ERR_LOAD_LIBRARY_FAILED,
         "loadLibraryReally(vex7krrb, )() returned error 2", "vex7krrb"},
        {"BSAFE", [] { Composite().attachImpl(Info::BSAFE(false)); }, VEX_ERR_LOAD_LIBRARY_FAILED,
         "loadLibraryReally(vex7krsw, )() returned error 2", "vex7krsw"},
        {"SOFTWARE", [] { Composite().attachImpl(Info::SOFTWARE(false)); }, VEX_ERR_LOAD_LIBRARY_FAILED,
         "loadLibraryReally(vex7krsw, )() returned error 2", "vex7krsw"},
        {"default", [] { Composite::getDefaultImpl(); }, VEX_ERR_LOAD_LIBRARY_FAILED,
         "loadLibraryReally(vex7krsw, )() returned error 2", "vex7krsw"}};
    for (const auto& row : cases) {
        // Every row gets a fresh process. Three rows share vex7krsw, so in a common process only
        // the first of them would see the error of a first load.
        inChildProcess([&] {
            withdrawZel();
            const VEXException failure = thrownBy<VEXKRYException>(row.attempt);
            EXPECT_EQ(failure.getError(), row.first) << row.caller;
            EXPECT_EQ(failure.getMessage(), row.firstMessage) << row.caller;
            const std::string file = "lib" + std::string(row.plugin) + ".so";
            const std::string beside = builtFile("lib/" + file);
            const std::string call = "vex_load_library(" + std::string(row.plugin) + ", ";
            const std::string reason = ": cannot open shared object file: No such file or directory";
            // Two rounds show that a repeated failure settles on one message and does not grow or
            // change with further attempts.
            for (int later = 0; later < 2; ++later) {
                const VEXException again = thrownBy<VEXKRYException>(row.attempt);
                EXPECT_EQ(again.getError(), VEXKRY_ERR_INVALID_IMPL_LIBRARY) << row.caller;
                const std::string message = again.getMessage().c_str();
                // The whole text reads: plug-in, " failed to load: ", the call with the path
                // beside the library and its reason, "; ", then the call with the bare file name
                // and its reason. Three matchers cover it piecewise, because the error numbers
                // between the pieces are left open. The parentheses make the inner sum a
                // std::string before the plain pointer is added.
                EXPECT_THAT(message, testing::StartsWith(row.plugin + (" failed to load: " + call) + beside))
                    << row.caller;
                EXPECT_THAT(message, HasSubstr(beside + reason + "; " + call + file + ")() returned error "));
                EXPECT_THAT(message, testing::EndsWith(": " + file + reason));
            }
        });
    }
}

TEST(AttachInfo, CopiesKeepTheirSettingsAndSecretsAreSensitive) {
    // The number needs 37 bits. A slot squeezed through a 32-bit type would come back as
    // 0x34567890.
    constexpr unsigned long wideSlot = 0x1234567890;
    Info::PKCS11 token("module.so", wideSlot, bytes("1234"));
    const auto flags = [](const Info::PKCS11& info) {
        return std::vector<int>{info.is_enable_symmetric(), info.is_enable_digest(),
                                info.is_enable_randatagen(), info.is_enable_publickeygen(),
                                info.is_enable_rsaSafeGuard()};
    };
    // Symmetric ciphers are off by default and the rest is on. The four arguments below replace
    // the first four flags, and the last one, rsaSafeGuard, keeps its 1.
    EXPECT_THAT(flags(token), ElementsAre(0, 1, 1, 1, 1));
    token.setAccelMode(true, false, true, false);
    const auto copy = owned(static_cast<Info::PKCS11*>(token.duplicate()));
    EXPECT_THAT(flags(*copy), ElementsAre(1, 0, 1, 0, 1));
    EXPECT_EQ(copy->getSlotId(), wideSlot);
    EXPECT_EQ(copy->getPin().security(), VEXASN_SECURE);

    Info::ORV_SOFTWARE_CSP service;
    service.setLoginPassword(bytes("secret"));
    EXPECT_EQ(service.getLoginPassword().security(), VEXASN_SECURE);
    EXPECT_TRUE(service.isKindOf("VEXKRYAttachInfo::OBJECT"));
    // The name reported is that of CDSA_CSP, not the C++ name of the class, and the duplicate has
    // to report the same.
    EXPECT_EQ(owned(service.duplicate())->getInstanceName(), "VEXKRYAttachInfo::CDSA_CSP");
}

TEST(Utility, TracesBothLevelsOfACallWithoutFactory) {
    // digestData_SHA1 shows up twice because the call without a factory first looks up the default
    // one and then enters the form that takes it.
    EXPECT_THAT(tracedBy(VEX_COMPONENT_CRYPTO, VEX_LEVEL_ENTRY, [] { Crypto::digestData_SHA1(abc, abc); }),
                ElementsAre("digestData_SHA1", "getDefaultAlgorithmFactory", "getDefaultImpl",
                            "getAlgorithmFactory", "digestData_SHA1"));
}

/// Its key generator hands out the length that it is asked for as the IV, and then fails.
class FailingGenerators : public EmptyFactory {
public:
    // The key size is ignored. Ownership of the generator passes to the caller, as with the other
    // make methods.
    VEXKRYSecretKeyGenAlgorithm* make_AES_SecretKeyGenAlgorithm(unsigned int) const override {
        return new Generator(alive);
    }
    VEXKRYSecretKeyGenAlgorithm* make_DES_SecretKeyGenAlgorithm() const override {
        return new Generator(alive);
    }

    // Each living generator holds a copy of this token, so a use count of 1 means that they have
    // all been destroyed. It is public for the test to read.
    const std::shared_ptr<int> alive = std::make_shared<int>();

private:
    struct Generator : VEXKRYSecretKeyGenAlgorithm {
        explicit Generator(std::shared_ptr<int> token) : counted(std::move(token)) {}
        VEXBuffer getIV(unsigned int length) override { return bytes(std::to_string(length)); }
        Key generateKey() override {
            // The three extra arguments come out in the message as "draw() returned error 5!".
            throw VEXZELException(VEX_HERE, VEXKRY_ERR_SECRETKEYGEN_FAILED, "draw", 5, "!");
        }
        std::shared_ptr<int> counted;
    };
};

TEST(Utility, FillsOutputsFirstAndLeavesNoAlgorithmBehind) {
    const FailingGenerators factory;
    VEXBuffer out = bytes("untouched");
    // This factory makes no triple DES generator, so the call fails before there is anything to
    // ask for an IV. RC4 below has no IV at all; one check covers both calls.
    EXPECT_ERROR(Crypto::generateKey_DES3KEY(&out, &factory), VEXKRYException,
                 VEXKRY_ERR_ALGORITHM_NOT_SUPPORTED);
    Crypto::encryptData_RC4(secretKey(Key::ALGORITHM_RC4, abc), abc, &out);
    EXPECT_EQ(text(out), "untouched");

    EXPECT_EQ(thrownBy([&] { Crypto::generateKey_AES(128, &out, &factory); }).getMessage(),
              "draw() returned error 5!");
    // AES asks for a 16-byte IV and DES for none. The output keeps that answer although the key
    // generation threw afterwards, so a caller must not take a filled output as a sign of success.
    EXPECT_EQ(text(out), "16");
    EXPECT_ERROR(Crypto::generateKey_DES(&out, &factory), VEXZELException, VEXKRY_ERR_SECRETKEYGEN_FAILED);
    EXPECT_EQ(text(out), "0");

    const EmptyFactory empty;
    EXPECT_TRUE(Crypto::isAESSupported() && Crypto::isAESSupported(&factory));
    EXPECT_FALSE(Crypto::isAESSupported(&empty));
    // Two generations ended in an exception and one support query may have made a generator just
    // to look; none of them may leave one behind.
    EXPECT_EQ(factory.alive.use_count(), 1);
}

}  // namespace
}  // namespace test
