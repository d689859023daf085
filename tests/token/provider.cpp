// A token as a crypto provider, and the life of its module, against SoftHSM.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "softtoken.h"
#include "support/freedmemory.h"

using namespace test;
using Store = VEXDataStore;

namespace {

// Puts a key pair on the token and reads it back, so that `key` is a token key record with an
// object id, and signing with it needs the token. The private key itself stays in signer.key,
// where openssl can use it to check the signatures.
struct TokenProvider : SoftToken {
    TokenProvider() {
        pki.issueRoot("signer");
        VEXSlotDataStore store = loggedInStore();
        store.insertItem(pair("signer"));
        key = own(store.getItem(Store::KEYCERT_BY_LABEL, *utf8("signer")))->getKey();
        pki.write("message", message);
    }

    // An empty PIN attaches the token without a login; signing then depends on a login made
    // elsewhere.
    VEXKRYAttachInfo::PKCS11 info(const VEXBuffer& withPin) const { return {SOFTHSM_MODULE, slot, withPin}; }
    // The check goes through files: `message`, written by the constructor, and signer.key, which
    // has to be the key that signed. A test that signs with another key must replace that file
    // first.
    std::string verdictOn(const VEXBuffer& signature, const std::string& digest = "sha256") const {
        pki.write("signature", signature);
        return pki.attempt("openssl dgst -" + digest + " -prverify signer.key -signature signature message")
            .output;
    }
    VEXBuffer sign(const VEXKRYAlgorithmFactory& factory) const {
        return VEXKRYUtility::signData_SHA256WithRSA(key, message.get(), &factory);
    }

    const VEXBuffer message = bytes("to be signed");
    VEXKRYKey key;
    VEXKRYCompositeAlgorithmFactory composite;
};

TEST_F(TokenProvider, SignsWhatOpensslVerifies) {
    composite.attachImpl(info(pin));
    // The five functions share one signature, so the type of the first serves for them all. The
    // digest goes along to verdictOn, since openssl must hash the message the same way.
    const std::pair<const char*, decltype(&VEXKRYUtility::signData_SHA1WithRSA)> cases[] = {
        {"sha1", VEXKRYUtility::signData_SHA1WithRSA},
        {"sha224", VEXKRYUtility::signData_SHA224WithRSA},
        {"sha256", VEXKRYUtility::signData_SHA256WithRSA},
        {"sha384", VEXKRYUtility::signData_SHA384WithRSA},
        {"sha512", VEXKRYUtility::signData_SHA512WithRSA}};
    for (const auto& [digest, signData] : cases)
        EXPECT_EQ(verdictOn(signData(key, message.get(), &composite), digest), "Verified OK\n") << digest;
}

TEST_F(TokenProvider, SignsInStagesAfterItsFactoryHasGone) {
    // The lambda is called on the spot, so the manager and the factory are destroyed before the
    // signer is used, and the signer has to keep what it needs of the session and the module. The
    // info carries no PIN because the manager has logged in already.
    const auto signer = [&] {
        const auto manager = connect();
        manager->login(pin);
        return own(own(manager->getAlgorithmFactory(info({})))->make_SHA256WithRSA_SignatureAlgorithm(key));
    }();
    // Finishing without a start is an error, not a signature over nothing.
    EXPECT_ERROR(signer->signDataFinal(), VEXPKCS11Exception, VEXPKCS11_ERR_SIGNATURE_FAILED);
    signer->signDataInit();
    signer->signDataUpdate(bytes("abandoned").get());
    // A second start must drop the data fed so far. If "abandoned" stayed in, the signature
    // wouldn't match the message.
    signer->signDataInit();
    // The pieces add up to "to be signed", the content of the message file; the empty one must
    // change nothing.
    for (const char* chunk : {"to be", "", " signed"})
        signer->signDataUpdate(bytes(chunk).get());
    EXPECT_EQ(verdictOn(signer->signDataFinal()), "Verified OK\n");
}

TEST_F(TokenProvider, SignsAfterTheApplicationHasClosedEverySession) {
    composite.attachImpl(info(pin));
    for (int round = 0; round < 2; ++round) {
        // In PKCS #11, closing an application's last session with a token also logs it out. The
        // provider therefore has to open a new session and log in again with the PIN from its
        // attach info. The second round shows that it can do so repeatedly.
        ASSERT_EQ(module.C_CloseAllSessions(slot), CKR_OK);
        EXPECT_EQ(verdictOn(sign(composite)), "Verified OK\n") << round;
    }
}

TEST_F(TokenProvider, LeavesOtherKeysToOtherProviders) {
    const unsigned long otherSlot = addToken("Another token");
    composite.attachImpl(VEXKRYAttachInfo::PKCS11(SOFTHSM_MODULE, otherSlot, pin));
    const VEXKRYAlgorithmFactory* token = composite.attachImpl(info(pin));
    // This key comes straight from the pair and not from the token. The provider answers null
    // instead of throwing, which leaves the key to others.
    EXPECT_EQ(token->make_SHA256WithRSA_SignatureAlgorithm(pair("signer").getKey()), nullptr);
    // Both tokens are attached and the key is on one of them, so the other must let it pass.
    // Signing through a duplicate shows that the attached providers are carried over.
    EXPECT_EQ(verdictOn(sign(*own(composite.duplicate()))), "Verified OK\n");
}

// A reference names its token by the label alone, so what a token of the same label holds under its CKA_ID
// decides whether it is clear which key it names.
TEST_F(TokenProvider, SignsUnlessAnotherTokenOfItsLabelHoldsAnotherKeyUnderItsId) {
    const unsigned long twin = addToken("Test token");
    pki.issueRoot("stranger");
    composite.attachImpl(info(pin));
    // A token may come in while the slots are listed.
    static bool growing;
    // The hook below is a plain function pointer and can't capture, so its state is static and has
    // to be set anew on each run of the test.
    growing = true;
    module.C_GetSlotList = [](CK_BBOOL present, CK_SLOT_ID* slots, CK_ULONG* count) {
        // The call that only asks for the count passes a null list and goes through. The first
        // call with a list is told that one more slot has appeared and that the buffer is too
        // small, so the listing has to be repeated instead of failing.
        if (slots && std::exchange(growing, false)) {
            ++*count;
            return CKR_BUFFER_TOO_SMALL;
        }
        return original.C_GetSlotList(present, slots, count);
    };
    EXPECT_EQ(verdictOn(sign(composite)), "Verified OK\n");  // the other token is empty, and not logged in
    // Makes sure that the hook really struck; otherwise the signature above would prove nothing
    // about a growing list.
    EXPECT_FALSE(growing);

    const std::string id = hex(VEXPKCS11ASNKeyRecord(key.getKeyBlob()).getObjectId());
    // The key goes to the twin under the CKA_ID of ours. softhsm2-util refuses an ID already in
    // use unless told to --force, which the second import needs.
    const std::string onTwin =
        " --slot " + std::to_string(twin) + " --label key --force --id " + id + " --pin " + text(pin);
    pki.run("softhsm2-util --import signer.key" + onTwin);
    EXPECT_EQ(verdictOn(sign(composite)), "Verified OK\n");  // the same key
    // Attaching the twin with its PIN logs in to it as well. The same key on both tokens leaves no
    // doubt about what is meant, so signing must go on working.
    composite.attachImpl(VEXKRYAttachInfo::PKCS11(SOFTHSM_MODULE, twin, pin));
    EXPECT_EQ(verdictOn(sign(composite)), "Verified OK\n");

    // Now the twin also holds a different key under the same ID. Label and ID no longer settle
    // which key is meant, and the test expects an error in place of a signature with either.
    pki.run("softhsm2-util --import stranger.key" + onTwin);
    EXPECT_ERROR(sign(composite), VEXPKCS11Exception, VEXPKCS11_ERR_TOKEN_LABEL_MISMATCH);
}

TEST_F(TokenProvider, RefusesAKeyRecordThatDoesNotDecodeAsAnInvalidKey) {
    composite.attachImpl(info(pin));
    VEXSlotDataStore store = loggedInStore();
    const VEXBuffer certificate = pki.issue("holder", "signer");
    for (const char* record : {"", "020101", "616c696365"}) {  // nothing, a bare INTEGER, text
        const VEXKRYKey malformed(VEXKRYKey::TYPE_PRIVATE, VEXKRYKey::ALGORITHM_RSA, VEXKRYKey::FORMAT_PKCS11,
                                  unhex(record).get());
        // The record is read both when signing and when storing, and both ways must report the
        // same error.
        const std::function<void()> uses[] = {
            [&] { VEXKRYUtility::signData_SHA256WithRSA(malformed, message.get(), &composite); },
            [&] { store.insertItem(VEXKeyCertItem(malformed, certificate, bytes("holder"))); }};
        for (const auto& use : uses) {
            const VEXException failure = thrownBy<VEXPKCS11Exception>(use);
            EXPECT_EQ(failure.getError(), VEXPKCS11_ERR_INVALID_KEY) << record;
            // The decoder's status has to stay visible in the message, though the error code
            // speaks of the key.
            EXPECT_NE(std::string(failure.getMessage().c_str()).find("ASN.1 status 8231"), std::string::npos)
                << failure.getMessage().c_str();
        }
    }
}

TEST_F(TokenProvider, UsesAKeyThatAnotherToolHasImported) {
    pki.issueRoot("imported");
    pki.run("softhsm2-util --import imported.key --token 'Test token' --label key --id a1b2 --pin " +
            text(pin));
    // The record is written by hand from the token label and the ID given to the import, since the
    // store never created this key. Storing the certificate with it joins the two, and the key is
    // then fetched back by the certificate's label.
    key.setKeyBlob(VEXPKCS11ASNKeyRecord("Test token", unhex("a1b2"), 1024, {}).getBuffer());
    VEXSlotDataStore store = loggedInStore();
    store.insertItem(VEXKeyCertItem(key, pki.certificate("imported"), bytes("imported")));
    key = own(store.getItem(Store::KEYCERT_BY_LABEL, *utf8("imported")))->getKey();

    // verdictOn checks against signer.key, so the imported key has to take its place.
    pki.run("cp imported.key signer.key");
    // No PIN is given here: login state is shared by an application's sessions with a token, and
    // `store`, still in scope, has logged in.
    EXPECT_EQ(verdictOn(sign(*composite.attachImpl(info({})))), "Verified OK\n");
}

// Another tool puts a key of its own under the CKA_ID of ours; the module may find either first.
TEST_F(TokenProvider, SignsWithTheKeyOfTheCertificateAmongKeysOfOneId) {
    pki.issueRoot("stranger");
    const VEXBuffer id = VEXPKCS11ASNKeyRecord(key.getKeyBlob()).getObjectId();
    pki.run("softhsm2-util --import stranger.key --token 'Test token' --label key --force --id " + hex(id) +
            " --pin " + text(pin));
    static bool reversed;
    // Turns round the handles that one search call returns, so that both keys come first in turn:
    // as the module gives them with `reversed` false, the other way with true. Taking the first
    // key found would fail in one of the two rounds.
    module.C_FindObjects = [](CK_SESSION_HANDLE session, CK_OBJECT_HANDLE* found, CK_ULONG room,
                              CK_ULONG* count) {
        const CK_RV rv = original.C_FindObjects(session, found, room, count);
        if (reversed)
            std::reverse(found, found + *count);
        return rv;
    };
    composite.attachImpl(info(pin));
    for (const bool order : {false, true}) {
        reversed = order;
        EXPECT_EQ(verdictOn(sign(composite)), "Verified OK\n") << order;
    }

    // Without its certificate, nothing tells the keys apart.
    VEXSlotDataStore store = loggedInStore();
    // Deletes the token's certificate and leaves the keys. With two keys under one ID, signing
    // must then fail instead of picking one.
    inSession([&](CK_SESSION_HANDLE session) {
        ASSERT_EQ(module.C_DestroyObject(session, objectsOf(CKO_CERTIFICATE).at(0)), CKR_OK);
    });
    EXPECT_ERROR(sign(composite), VEXPKCS11Exception, VEXPKCS11_ERR_INVALID_OBJECTID);
}

TEST_F(TokenProvider, NeedsTheRightPinToSignButNoneForRandomData) {
    // A wrong PIN is reported when the token is attached. With no PIN at all, attaching succeeds
    // and the error waits until a signature needs the login.
    EXPECT_ERROR(composite.attachImpl(info(bytes("000000"))), VEXPKCS11Exception, VEXPKCS11_ERR_INVALID_PIN);
    composite.attachImpl(info({}));
    EXPECT_ERROR(sign(composite), VEXPKCS11Exception, VEXPKCS11_ERR_LOGIN_REQUIRED);

    const VEXBuffer random = VEXKRYUtility::generateRandomData(32, &message.get(), &composite);
    EXPECT_EQ(random.getLength(), 32u);
    // The same seed is passed in both calls, and yet the results must differ, so the seed alone
    // may not determine the output.
    EXPECT_NE(random, VEXKRYUtility::generateRandomData(32, &message.get(), &composite));

    auto withoutRandom = info({});
    // With the acceleration modes switched off, the factory still attaches but makes no random
    // generator and answers null.
    withoutRandom.setAccelMode(false, false, false, false);
    EXPECT_EQ(composite.attachImpl(withoutRandom)->make_Default_RandomDataGenAlgorithm(nullptr), nullptr);
}

TEST_F(TokenProvider, MayBeHeldByAStaticWhenTheProcessExits) {
    const auto program = [&] {
        // Statics are destroyed in the reverse order of their construction. `held` is complete
        // before attachImpl loads the module, so at exit the module's statics go first, and `held`
        // must then cope with a module that has already torn itself down.
        static VEXKRYCompositeAlgorithmFactory held;
        held.attachImpl(VEXKRYAttachInfo::PKCS11(pki.path("fresh.so").c_str(), slot, pin));
        // The exit status is 0 only if the signature isn't empty, so the test fails both on a
        // missing signature and on a crash during exit. This runs in the child process of
        // EXPECT_EXIT.
        std::exit(sign(held).empty());
    };
    // A copy is loaded afresh, and so has its statics built after `held`.
    pki.run("cp " SOFTHSM_MODULE " fresh.so");
    EXPECT_EXIT(program(), testing::ExitedWithCode(0), "");
}

using TokenThreads = TokenProvider;

TEST_F(TokenThreads, ConnectSignAndInsertSideBySide) {
    const VEXCertItem contested(pki.issueRoot("contested"), bytes("contested"));
    std::atomic<int> inserted{0};
    // Made with the private key itself, without the token. An RSA signature of this kind has no
    // random part, so the threads can compare octets. verdictOn would have them overwrite one
    // another's signature file.
    const VEXBuffer expected = VEXKRYUtility::signData_SHA256WithRSA(pair("signer").getKey(), message.get());
    const VEXKRYAttachInfo::PKCS11 token = info(pin);
    onThreads(4, [&](int) {
        VEXKRYCompositeAlgorithmFactory factory;
        EXPECT_EQ(sign(*factory.attachImpl(token)), expected);
        // Four threads insert the same certificate, and an error of 0 stands for no exception.
        // Exactly one may succeed, so the check for a duplicate and the insertion have to act as
        // one step.
        inserted += thrownBy([&] { connect()->insertItem(contested); }).getError() == 0;
    });
    EXPECT_EQ(inserted, 1);
}

// A signature opens a session of its own, and must not wait for a listing of the same token to end.
TEST_F(TokenThreads, SignsWhileAListingIsUnderWay) {
    static std::atomic<bool> listing, signedMeanwhile, signedDuringTheListing;
    static std::thread::id lister;
    listing = signedMeanwhile = signedDuringTheListing = false;
    // The hook holds up this thread alone. If it also stopped the signer's searches, the signature
    // could never arrive in time.
    lister = std::this_thread::get_id();
    // The listing's first search waits for the signature, ten seconds at most.
    module.C_FindObjectsInit = [](CK_SESSION_HANDLE session, CK_ATTRIBUTE* wanted, CK_ULONG count) {
        if (std::this_thread::get_id() == lister && !listing.exchange(true)) {
            for (int wait = 0; wait < 1000 && !signedMeanwhile; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Records why the wait ended: true if the signature was made, false if the 1000 steps
            // of 10 milliseconds ran out.
            signedDuringTheListing = signedMeanwhile.load();
        }
        return original.C_FindObjectsInit(session, wanted, count);
    };
    composite.attachImpl(info(pin));
    VEXSlotDataStore store = loggedInStore();
    std::thread signer([&] {
        // The signer holds back until the listing is inside its first search, or the two might not
        // overlap at all.
        while (!listing)
            std::this_thread::yield();
        EXPECT_EQ(verdictOn(sign(composite)), "Verified OK\n");
        signedMeanwhile = true;
    });
    EXPECT_EQ(labelsAlong(store, store.getCertIterator(), &Store::getNextCertItem), Labels{"signer"});
    // The join has to come before the thread object is destroyed, which would otherwise end the
    // process.
    signer.join();
    EXPECT_TRUE(signedDuringTheListing);
}

using TokenModule = SoftToken;

TEST_F(TokenModule, IsFinalisedByItsLastUserUnlessTheApplicationInitialisedIt) {
    // C_GetInfo fails on a module that isn't initialised, which makes it a probe that changes
    // nothing.
    const auto isInitialised = [&] {
        CK_INFO details;
        return module.C_GetInfo(&details) == CKR_OK;
    };
    auto first = connect(), second = connect();
    // The two managers share one initialised module. Finalising it with the first would break the
    // second, which is used on the next line.
    first.reset();
    EXPECT_EQ(second->getLabel(), "Test token");
    second.reset();
    EXPECT_FALSE(isInitialised());

    // This time the application initialises the module itself. The connection below is a temporary
    // and ends with its statement; the module must outlast it, until the test finalises it.
    ASSERT_EQ(module.C_Initialize(nullptr), CKR_OK);
    EXPECT_EQ(connect()->getLabel(), "Test token");
    EXPECT_TRUE(isInitialised());
    module.C_Finalize(nullptr);
}

TEST_F(TokenModule, ReportsWhatIsMissing) {
    // An empty name, a file that doesn't exist, and a library that loads but has no PKCS #11
    // functions must all give the same error.
    for (const char* name : {"", "libnosuchmodule.so", "libm.so.6"})
        EXPECT_ERROR(VEXPKCS11Manager::connectPKCS11(name), VEXPKCS11Exception,
                     VEXPKCS11_ERR_PKCS11_LIBRARY_NOT_LOADED);
    EXPECT_ERROR(connect(slot ^ 2), VEXPKCS11Exception, VEXPKCS11_ERR_SLOTFUNCTION_FAILED);

    module.C_GetTokenInfo = [](auto...) { return CKR_TOKEN_NOT_PRESENT; };
    EXPECT_ERROR(connect(), VEXPKCS11Exception, VEXPKCS11_ERR_TOKEN_NOT_PRESENT);
    // The hook on C_GetTokenInfo is still in place, but initialising comes first, so its failure
    // is the one reported.
    module.C_Initialize = [](auto...) { return CKR_GENERAL_ERROR; };
    EXPECT_ERROR(connect(), VEXPKCS11Exception, VEXPKCS11_ERR_GENERALFUNCTION_FAILED);
}

TEST_F(TokenModule, LeavesNoCopyOfAKeyInFreedMemory) {
    pki.issueRoot("secret");
    const VEXKeyCertItem item = pair("secret");
    VEXASNCBuffer octets;
    const auto info = vex::decoded<VEXASNPrivateKeyInfo>(item.getKey().getKeyBlob());
    // The way to the prime leads through two layers: the key info holds an octet string, which in
    // turn holds the encoded RSA key. `octets` serves for both, so the key has to be decoded
    // before it is filled again with prime1.
    info->privateKey.get_view(octets);
    const auto numbers = vex::decoded<VEXASNRSAPrivateKey>(octets, VEXASN_SECURE);
    numbers->prime1.get_view(octets);
    // DER puts a zero octet before an integer whose top bit is set, as it is in an RSA prime.
    // Without it, the search also finds copies of the bare number.
    octets.skip(1);

    VEXSlotDataStore store = loggedInStore();
    // What the module does with the key is its own affair.
    module.C_CreateObject = [](auto...) { return CKR_OK; };
    // Only blocks freed during the insertion count. `item`, `info` and `numbers` still hold the
    // prime, but they live until the check is over.
    EXPECT_EQ(freedBlocksHolding({octets}, [&] { store.insertItem(item); }), 0);
}

}  // namespace
