#include <gmock/gmock.h>

#include <chrono>
#include <ctime>
#include <future>

#include "sources.h"
#include "support/bytes.h"
#include "support/errors.h"
#include "support/pki.h"
#include "support/trace.h"

using namespace test;

namespace {

// The library's clock. It stands still unless a test moves it.
std::atomic<std::time_t> now = 1'700'000'000;

}  // namespace

extern "C" std::time_t time(std::time_t* result) noexcept {
    return result ? *result = now : now.load();
}

namespace {

std::unique_ptr<VEXASNx500Name> issuer(int number) {
    auto name = std::make_unique<VEXASNx500Name>();
    VEXASNUtility::setRFC2253CName(*name, "CN=" + VEXUtility::numToString(number), false);
    return name;
}

class CrlCache : public testing::Test {
protected:
    CrlCache() { pki.issueRoot("root"); }

    VEXBuffer crlDueIn(long seconds) { return pki.crl("root", {{}, "", -2 * days, seconds}); }

    // Whether the query had to go to the source.
    bool misses(VEXCRLCacheManager& manager, int name) {
        const int before = *source.queries;
        take(manager.getCRLs(*issuer(name)));
        return *source.queries != before;
    }

    Pki pki;
    ScriptedSource source;
};

TEST_F(CrlCache, ServesAnEntryUntilItsLifeOrAListRunsOut) {
    const struct {
        Ders lists;
        unsigned int life;
        long lastServed;
    } cases[] = {
        {{crlDueIn(2 * hours), crlDueIn(10 * minutes), crlDueIn(hours)}, 0, 10 * minutes},
        {{crlDueIn(days)}, 0, 12 * hours},
        {{crlDueIn(days)}, 0xFFFFFFFF, days},
        {{}, 5, 5},
    };
    const std::time_t start = now;
    for (const auto& [lists, life, lastServed] : cases) {
        source.crls = ScriptedSource::giving(lists);
        VEXCRLCacheManager manager(source, life, 0);
        now = start;
        EXPECT_EQ(take(manager.getCRLs(*issuer(1))), lists);
        now += lastServed;
        EXPECT_FALSE(misses(manager, 1)) << lastServed;
        EXPECT_EQ(take(manager.getCRLs(*issuer(1))), lists);
        ++now;
        EXPECT_TRUE(misses(manager, 1)) << lastServed;
    }
}

TEST_F(CrlCache, ServesEachAnswerWholeWithTheNewestHeldListOfEachOfItsScopes) {
    const VEXBuffer older = crlDueIn(days);
    const VEXBuffer otherScope =
        pki.crl("root", {{},
                         "issuingDistributionPoint=critical,@scope\n[scope]\nonlysomereasons=keyCompromise\n",
                         -2 * days,
                         days});
    const VEXBuffer newer = crlDueIn(hours);
    const VEXBuffer early = pki.crl("root", {{}, "", days, 2 * days});
    // What the source answers now; its duplicates in the manager follow.
    auto answer = std::make_shared<ScriptedSource::Answer>(ScriptedSource::giving({newer}));
    source.crls = [answer] { return (*answer)(); };
    VEXCRLCacheManager manager(source, minutes, 0);
    const auto lists = [&] { return take(VEXCRLCacheManager(manager).getCRLs(*issuer(1))); };
    EXPECT_EQ(lists(), Ders{newer});

    *answer = ScriptedSource::giving({older, otherScope});
    now += minutes + 1;
    EXPECT_EQ(lists(), (Ders{older, otherScope, newer}));
    // Neither a failure between the two nor an answer without a scope makes the cache forget; a list of a
    // scope that the answer does not have is held, but not served.
    *answer = ScriptedSource::failing;
    now += hours;
    EXPECT_ERROR(lists(), VEXException, VEXDB_ERR_DB_CORRUPTION);
    *answer = ScriptedSource::giving({older});
    now += VEXCRLCache::failureLife + 1;
    EXPECT_EQ(lists(), (Ders{older, newer}));

    const VEXBuffer newest = crlDueIn(days);
    *answer = ScriptedSource::giving({older, newest});
    now += VEXCRLCache::failureLife + 1;
    EXPECT_EQ(lists(), (Ders{older, newest, newer}));
    // A held list that the answer has moved past is held, but not served.
    *answer = ScriptedSource::giving({newest});
    now += VEXCRLCache::failureLife + 1;
    EXPECT_EQ(lists(), Ders{newest});
    now += VEXCRLCache::failureLife + 1;
    EXPECT_EQ(lists(), Ders{newest});
    // A list issued in the future is served while the source gives it, but not kept once it does not.
    *answer = ScriptedSource::giving({early});
    now += VEXCRLCache::failureLife + 1;
    EXPECT_EQ(lists(), (Ders{early, newest}));
    // Beside an answer that goes back, the lists that one moved past are served again.
    *answer = ScriptedSource::giving({older});
    now += VEXCRLCache::failureLife + 1;
    EXPECT_EQ(lists(), (Ders{older, newest, newer}));
    EXPECT_EQ(*source.queries, 9);
}

TEST_F(CrlCache, LeavesAnExpiredListOutOfTheLifeOfAnEntry) {
    const VEXBuffer expired = pki.crl("root", {{}, "", -2 * days, -hours}), current = crlDueIn(days);
    for (const Ders& lists : {Ders{expired, current}, Ders{current, expired}}) {
        source.crls = ScriptedSource::giving(lists);
        VEXCRLCacheManager manager(source, 0, 0);
        const std::time_t start = now;
        EXPECT_TRUE(misses(manager, 1));
        now += 12 * hours;
        EXPECT_FALSE(misses(manager, 1));
        now = start;
    }
}

TEST_F(CrlCache, RemembersNothingFoundNoLongerThanAFailure) {
    const Ders expired{pki.crl("root", {{}, "", -2 * days, -hours})};
    for (const Ders& lists : {Ders{}, expired}) {
        source.crls = ScriptedSource::giving(lists);
        VEXCRLCacheManager manager(source, 0, 0);
        EXPECT_TRUE(misses(manager, 1));
        now += VEXCRLCache::failureLife;
        EXPECT_FALSE(misses(manager, 1));
        ++now;
        EXPECT_TRUE(misses(manager, 1));
    }
}

TEST_F(CrlCache, KeepsCrlsAndArlsApart) {
    const Ders crls{crlDueIn(days)}, arls{crlDueIn(days)};
    source.crls = ScriptedSource::giving(crls);
    source.arls = ScriptedSource::giving(arls);
    VEXCRLCacheManager manager(source, 0, 0);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(take(manager.getARLs(*issuer(1))), arls);
        EXPECT_EQ(take(manager.getCRLs(*issuer(1))), crls);
    }
    EXPECT_EQ(*source.queries, 2);
}

TEST_F(CrlCache, WhenFullTakesNothingNewUntilAnEntryExpires) {
    const unsigned int usualSize = std::exchange(VEXCRLCacheManager::defaultCacheSize, 2);
    VEXCRLCacheManager manager(source, 100, 0);
    VEXCRLCacheManager::defaultCacheSize = usualSize;
    EXPECT_EQ(usualSize, 50u);

    misses(manager, 1);
    now += 50;
    misses(manager, 2);
    EXPECT_TRUE(misses(manager, 3) && misses(manager, 3));
    EXPECT_FALSE(misses(manager, 1));
    now += 51;
    EXPECT_TRUE(misses(manager, 3));
    EXPECT_FALSE(misses(manager, 3) || misses(manager, 2));
}

TEST_F(CrlCache, WhenFullEvictsAnExpiredEntryWithoutListsFirst) {
    VEXCRLCache cache(100, 3);
    take(cache.addEntry(*issuer(1), newCrls({crlDueIn(days)})));
    take(cache.addEntry(*issuer(2), newCrls({})));
    cache.addEntry(*issuer(3), VEXException(VEX_HERE, VEXDB_ERR_DB_CORRUPTION));
    now += VEXCRLCache::failureLife + 1;
    take(cache.addEntry(*issuer(4), newCrls({})));
    EXPECT_NE(cache.getEntry(*issuer(1)), nullptr);
    EXPECT_EQ(cache.getEntry(*issuer(2)), nullptr);
    EXPECT_EQ(cache.getEntry(*issuer(3)), nullptr);
    // Once the expired entries all hold lists, they go too.
    take(cache.addEntry(*issuer(5), newCrls({})));
    take(cache.addEntry(*issuer(6), newCrls({})));
    EXPECT_EQ(cache.getEntry(*issuer(1)), nullptr);
    EXPECT_NE(cache.getEntry(*issuer(6)), nullptr);
}

TEST_F(CrlCache, RemembersAFailureForFiveMinutes) {
    source.crls = ScriptedSource::failing;
    VEXCRLCacheManager manager(source, 1, 0);
    const auto query = [&] { return thrownBy([&] { manager.getCRLs(*issuer(1)); }); };
    EXPECT_THAT(tracedBy(VEX_COMPONENT_CACHE, VEX_LEVEL_MESSAGE, query),
                testing::ElementsAre("Caching VEXException caused by query"));
    now += 300;
    EXPECT_EQ(query().getError(), VEXDB_ERR_DB_CORRUPTION);
    EXPECT_EQ(query().getMessage(), "out of order");
    EXPECT_EQ(*source.queries, 1);
    ++now;
    EXPECT_EQ(query().getTime(), now);
    EXPECT_EQ(take(manager.getARLs(*issuer(1))), Ders());
}

TEST_F(CrlCache, RemembersNothingElse) {
    source.crls = []() -> VEXASNCRLContainer* { return nullptr; };
    source.arls = []() -> VEXASNCRLContainer* { throw std::bad_alloc(); };
    VEXCRLCacheManager manager(source, 0, 0);
    for (int round = 0; round < 2; ++round) {
        EXPECT_ERROR(manager.getCRLs(*issuer(1)), VEXException, VEX_ERR_INVALID_ARGUMENT);
        EXPECT_THROW(manager.getARLs(*issuer(1)), std::bad_alloc);
        take(manager.getCACertificates(*issuer(1)));
        take(manager.getUserCertificates(*issuer(1)));
        take(manager.getViaURI("ldap:///"));
    }
    EXPECT_EQ(*source.queries, 10);
}

TEST_F(CrlCache, IsSharedByCopiesOnlyAndOutlivesTheFirst) {
    auto first = std::make_unique<VEXCRLCacheManager>(source, 0, 0);
    const std::unique_ptr<VEXCRLCacheManager> copy(first->duplicate());
    VEXCRLCacheManager separate(source, 0, 0);
    misses(*first, 1);
    first.reset();
    EXPECT_FALSE(misses(*copy, 1));
    EXPECT_TRUE(misses(*copy, 2) && misses(separate, 1));
}

TEST_F(CrlCache, ByItselfKeepsTheNewestAnswerAndHandsOutCopies) {
    const Ders first{crlDueIn(days)}, second{crlDueIn(days)};
    const auto name = issuer(1);
    VEXCRLCache cache(100, 2);
    EXPECT_EQ(take(cache.addEntry(*name, newCrls(second))), second);
    EXPECT_EQ(take(cache.addEntry(*name, newCrls(first))), (Ders{first[0], second[0]}));
    EXPECT_EQ(take(cache.getCRLs(*name)), (Ders{first[0], second[0]}));
    EXPECT_ERROR(cache.getEntry(*name)->getException(), VEXException, VEX_ERR_INVALID_DATA);
    // An answer that cannot be taken leaves the entry as it was.
    VEXASNCRLContainer* unwritable = newCrls(first);
    unwritable->push_back(new VEXASNCertificateList);
    EXPECT_ERROR(cache.addEntry(*name, unwritable), VEXASNException, ASN_VALUE_NOT_SET);
    ASSERT_NE(cache.getEntry(*name), nullptr);
    EXPECT_EQ(take(cache.getCRLs(*name)), (Ders{first[0], second[0]}));

    cache.deleteEntry(*name);
    EXPECT_EQ(cache.getCRLs(*name), nullptr);
    cache.addEntry(*name, VEXException(VEX_HERE, VEXDB_ERR_DB_CORRUPTION));
    EXPECT_ERROR(cache.getEntry(*name)->getCRLList(), VEXException, VEX_ERR_INVALID_DATA);

    // Nothing is cached when a list cannot be copied, and the lists are not leaked.
    VEXASNCRLContainer* incomplete = newCrls({});
    incomplete->push_back(new VEXASNCertificateList);
    EXPECT_ERROR(cache.addEntry(*issuer(2), incomplete), VEXASNException, ASN_VALUE_NOT_SET);
    EXPECT_EQ(cache.getEntry(*issuer(2)), nullptr);

    VEXASNCRLContainer* own = newCrls(first);
    EXPECT_EQ(std::unique_ptr<VEXASNCRLContainer>(VEXCRLCache(100, 0).addEntry(*name, own)).get(), own);
}

// The validator ranks the lists of one scope, since only it verifies their signatures.
class CrlCacheUnderAValidator : public CrlCache {
protected:
    CrlCacheUnderAValidator()
        : root(pki.certificate("root")),
          leaf(pki.issue("leaf", "root")),
          impostor(pki.issue("impostor", "impostor", {caExtensions, -days, 30 * days, "/O=Test/CN=root"})),
          rootCertificate(vex::decoded<VEXASNx509Certificate>(root)) {}

    VEXBuffer numbered(int number, const std::string& signer, const CrlProfile& profile) {
        pki.run("printf '%04X\\n' " + std::to_string(number) + " >crlnumber");
        return pki.crl(signer, profile);
    }

    /// Lists that the impostor signed of `count` partitions of root's name, numbered from 101.
    Ders forgedPartitions(int count) {
        Ders partitions;
        for (int partition = 1; partition <= count; ++partition)
            partitions.push_back(
                numbered(100 + partition, "impostor",
                         {{},
                          "issuingDistributionPoint=critical,@scope\n[scope]\nfullname=URI:http://crl.test/" +
                              std::to_string(partition) + "\n",
                          -hours,
                          200 * days}));
        return partitions;
    }

    int validate(VEXCRLCacheManager& cache) const { return validate(cache, root, leaf); }

    int validate(VEXCRLCacheManager& cache, const VEXBuffer& anchor, const VEXBuffer& certificate) const {
        VEXMemoryDataSource trust(newCertificates({anchor}), nullptr);
        VEXVALMethod::Sources trusted, none, revocation;
        trusted.push_back(&trust);
        revocation.push_back(&cache);
        VEXVALMethod::X509 method(&trusted, &none, &revocation);
        const std::unique_ptr<VEXValidator> validator(VEXValidator::create(method));
        return validator->validateCertificate(*vex::decoded<VEXASNx509Certificate>(certificate), nullptr);
    }

    /// Has `cache` take from the source that `answer` scripts a list of root's that revokes the leaf, and
    /// then three forged lists of later numbers, a publish apart: four lists of the scope are then held, and
    /// the next answer wants the keys. The lists are looked up without a validator, which would confirm the
    /// genuine one and spare the keys. Gives a list of root's of a lower number, made before those and
    /// current still, that does not revoke the leaf.
    VEXBuffer holdARevokingListAndThreeForged(VEXCRLCacheManager& cache, ScriptedSource::Answer& answer) {
        const VEXBuffer revoking = numbered(5, "root", {{"leaf"}, "", -hours, 10 * days});
        const VEXBuffer older = numbered(1, "root", {{}, "", -2 * days, 30 * days});
        answer = ScriptedSource::giving({revoking});
        take(cache.getCRLs(rootName()));
        for (int number = 1000; number < 1003; ++number) {
            now += 13 * hours;
            answer = ScriptedSource::giving({numbered(number, "impostor", {{}, "", -hours, 200 * days})});
            take(cache.getCRLs(rootName()));
        }
        now += 13 * hours;
        return older;
    }

    const VEXASNx500Name& rootName() const { return rootCertificate->tbsCertificate.subject; }

    const VEXBuffer root, leaf, impostor;
    const std::unique_ptr<VEXASNx509Certificate> rootCertificate;
};

TEST_F(CrlCacheUnderAValidator, NeverFindsACertificateGoodOnAnOlderList) {
    const VEXBuffer first = numbered(1, "root", {{}, "", -2 * days, 30 * days});
    const VEXBuffer revoking = numbered(5, "root", {{"leaf"}, "", -hours, days});
    const VEXBuffer clean = numbered(5, "root", {{}, "", -hours, days});
    const VEXBuffer forged = numbered(1000, "impostor", {{}, "", -hours, 200 * days});
    const VEXBuffer early = numbered(7, "root", {{}, "", 4 * days, 30 * days});
    const VEXBuffer sixth = numbered(6, "root", {{"leaf"}, "", -hours, 30 * days});
    const VEXBuffer cleanSixth = numbered(6, "root", {{}, "", -hours, 30 * days});
    // The clean fifth list's signed part under the revoking one's signature.
    const auto pasted = vex::decoded<VEXASNCertificateList>(clean);
    vex::copyInto(pasted->signatureValue, vex::decoded<VEXASNCertificateList>(revoking)->signatureValue);
    const VEXBuffer resigned = VEXASNUtility::getDEREncoding(*pasted);
    const struct {
        const char* what;
        Ders before, after;
        int code;
    } cases[] = {
        {"an older clean list after one that revokes", {revoking}, {first}, VEXVAL_ERR_REVOKED_CERT},
        {"an older clean list after a clean one", {clean}, {first}, VEXVAL_ERR_REVOCATIONSTATUS_UNDETERMINED},
        {"a genuine list after a forged one of a higher number", {forged}, {sixth}, VEXVAL_ERR_REVOKED_CERT},
        {"a current list after one issued in the future", {early}, {sixth}, VEXVAL_ERR_REVOKED_CERT},
        {"an older list beside a forged one of a higher number",
         {revoking},
         {first, forged},
         VEXVAL_ERR_REVOKED_CERT},
        {"another list under the signature of one held",
         {revoking},
         {first, resigned},
         VEXVAL_ERR_REVOKED_CERT},
        {"a list issued in the future beside a current one", {cleanSixth, early}, {cleanSixth, early}, 0},
        {"a list issued in the future after a current one",
         {cleanSixth},
         {early},
         VEXVAL_ERR_CRL_NOT_YET_VALID},
    };
    auto answer = std::make_shared<ScriptedSource::Answer>();
    source.crls = [answer] { return (*answer)(); };
    const std::time_t start = now;
    for (const auto& [what, before, after, code] : cases) {
        now = start;
        *answer = ScriptedSource::giving(before);
        VEXCRLCacheManager cache(source, 0, 0);
        validate(cache);
        // By then the entry for the first answer has expired.
        now += 2 * days;
        *answer = ScriptedSource::giving(after);
        EXPECT_EQ(validate(cache), code) << what;
    }
    now = start;
}

TEST_F(CrlCacheUnderAValidator, AsksASourceThatWentBackAgainAsSoonAsAfterAFailure) {
    const VEXBuffer fifth = numbered(5, "root", {{}, "", -hours, days});
    const VEXBuffer first = numbered(1, "root", {{}, "", -2 * days, 30 * days});
    const VEXBuffer sixth = numbered(6, "root", {{}, "", -hours, 30 * days});
    auto answer = std::make_shared<ScriptedSource::Answer>(ScriptedSource::giving({fifth}));
    source.crls = [answer] { return (*answer)(); };
    const std::time_t start = now;
    VEXCRLCacheManager cache(source, 0, 0);
    EXPECT_EQ(validate(cache), 0);
    now += 2 * days;
    *answer = ScriptedSource::giving({first});
    EXPECT_EQ(validate(cache), VEXVAL_ERR_REVOCATIONSTATUS_UNDETERMINED);
    *answer = ScriptedSource::giving({sixth});
    now += VEXCRLCache::failureLife - 1;
    EXPECT_EQ(validate(cache), VEXVAL_ERR_REVOCATIONSTATUS_UNDETERMINED);
    now += 2;
    EXPECT_EQ(validate(cache), 0);
    now = start;
}

TEST_F(CrlCacheUnderAValidator, KeepsTheGenuineNewestListBesideAForgedOneOfAHigherNumber) {
    const VEXBuffer forged = numbered(1000, "impostor", {{}, "", -hours, 200 * days});
    const VEXBuffer fifth = numbered(5, "root", {{"leaf"}, "", -hours, days});
    const VEXBuffer first = numbered(1, "root", {{}, "", -2 * days, 30 * days});
    auto answer = std::make_shared<ScriptedSource::Answer>(ScriptedSource::giving({forged}));
    source.crls = [answer] { return (*answer)(); };
    const std::time_t start = now;
    VEXCRLCacheManager cache(source, 0, 0);
    validate(cache);
    now += 13 * hours;
    *answer = ScriptedSource::giving({fifth});
    EXPECT_EQ(validate(cache), VEXVAL_ERR_REVOKED_CERT);
    now += 2 * days;
    *answer = ScriptedSource::giving({first});
    EXPECT_EQ(validate(cache), VEXVAL_ERR_REVOKED_CERT);
    now = start;
}

// Forged lists, and answers without the scope, come between the genuine newest list and one older.
TEST_F(CrlCacheUnderAValidator, HoldsTheGenuineNewestListWhateverComesBetween) {
    const VEXBuffer revoking = numbered(5, "root", {{"leaf"}, "", -hours, 10 * days});
    const VEXBuffer forged = numbered(1000, "impostor", {{}, "", -hours, 200 * days});
    const VEXBuffer forgedNext = numbered(1001, "impostor", {{}, "", -hours, 200 * days});
    const VEXBuffer otherPartition =
        numbered(7, "root",
                 {{},
                  "issuingDistributionPoint=critical,@scope\n[scope]\nonlysomereasons=keyCompromise\n",
                  -hours,
                  200 * days});
    const VEXBuffer first = numbered(1, "root", {{}, "", -2 * days, 30 * days});
    // More scopes than are held of those an answer lacks, the last of them the one that the next answer has.
    Ders partitionsThenTheList;
    for (int partition = 1; partition <= 8; ++partition)
        partitionsThenTheList.push_back(
            numbered(5, "root",
                     {{},
                      "issuingDistributionPoint=critical,@scope\n[scope]\nfullname=URI:http://crl.test/" +
                          std::to_string(partition) + "\n",
                      -hours,
                      200 * days}));
    partitionsThenTheList.push_back(revoking);
    const struct {
        const char* what;
        std::vector<Ders> between;
    } cases[] = {
        {"a forged list of a higher number", {{forged}}},
        {"the same forged list twice", {{forged}, {forged}}},
        {"two forged lists, one after the other", {{forged}, {forgedNext}}},
        {"two forged lists in one answer", {{forged, forgedNext}}},
        {"an empty answer", {{}}},
        {"a list of another partition", {{otherPartition}}},
        {"eight partitions, then the list, in one answer", {partitionsThenTheList}},
    };
    auto answer = std::make_shared<ScriptedSource::Answer>();
    source.crls = [answer] { return (*answer)(); };
    const std::time_t start = now;
    // Whether or not the source gives the issuer's CA certificates.
    for (const Ders& cas : {Ders{}, Ders{root, impostor}})
        for (const auto& [what, between] : cases) {
            now = start;
            source.cas = cas;
            *answer = ScriptedSource::giving({revoking});
            VEXCRLCacheManager cache(source, 0, 0);
            EXPECT_EQ(validate(cache), VEXVAL_ERR_REVOKED_CERT) << what << ", " << cas.size() << " CAs";
            for (const Ders& lists : between) {
                now += 13 * hours;
                *answer = ScriptedSource::giving(lists);
                EXPECT_NE(validate(cache), 0) << what << ", " << cas.size() << " CAs";
            }
            now += 13 * hours;
            *answer = ScriptedSource::giving({first});
            EXPECT_EQ(validate(cache), VEXVAL_ERR_REVOKED_CERT) << what << ", " << cas.size() << " CAs";
        }
    now = start;
}

// Where the source gives the issuer's CA certificates, forged lists, whatever their number, never push the
// genuine ones out; lists of another key of the issuer, as after a rollover, neither.
TEST_F(CrlCacheUnderAValidator, NeverLetsForgedListsPushTheGenuineOnesOut) {
    const VEXBuffer revoking = numbered(5, "root", {{"leaf"}, "", -hours, 10 * days});
    const VEXBuffer expiredRevoking = numbered(5, "root", {{"leaf"}, "", -3 * days, days});
    const VEXBuffer first = numbered(1, "root", {{}, "", -2 * days, 30 * days});
    Ders forged;
    for (int number = 1000; number < 1010; ++number)
        forged.push_back(numbered(number, "impostor", {{}, "", -hours, 200 * days}));
    const Ders three(forged.begin(), forged.begin() + 3);
    const Ders partitions = forgedPartitions(8);
    std::vector<Ders> oneByOne;
    for (const VEXBuffer& list : forged)
        oneByOne.push_back({list});
    const struct {
        const char* what;
        VEXBuffer genuine;
        std::vector<Ders> between;
        bool current;
    } cases[] = {
        {"three forged lists in one answer", revoking, {three}, true},
        {"ten forged lists in one answer", revoking, {forged}, true},
        {"three forged lists, one by one", revoking, {{forged[0]}, {forged[1]}, {forged[2]}}, true},
        {"ten forged lists, one by one", revoking, oneByOne, true},
        {"ten forged lists, three by three",
         revoking,
         {three, {forged[3], forged[4], forged[5]}, forged},
         true},
        {"ten forged lists after one that has expired", expiredRevoking, oneByOne, false},
        {"eight partitions of a forged key", revoking, {partitions}, true},
    };
    auto answer = std::make_shared<ScriptedSource::Answer>();
    source.crls = [answer] { return (*answer)(); };
    source.cas = {root, impostor};
    const std::time_t start = now;
    // Revoked where the genuine newest list is current, and never valid where it is not.
    for (const auto& [what, genuine, between, current] : cases) {
        now = start;
        *answer = ScriptedSource::giving({genuine});
        VEXCRLCacheManager cache(source, 0, 0);
        EXPECT_NE(validate(cache), 0) << what;
        for (const Ders& lists : between) {
            now += 13 * hours;
            *answer = ScriptedSource::giving(lists);
            EXPECT_NE(validate(cache), 0) << what;
        }
        now += 13 * hours;
        *answer = ScriptedSource::giving({first});
        const int found = validate(cache);
        EXPECT_NE(found, 0) << what;
        if (current) {
            EXPECT_EQ(found, VEXVAL_ERR_REVOKED_CERT) << what;
        }
    }
    now = start;
}

// What a validator verified is held before what it did not: whatever certificates the source gives, if any,
// and whatever the issuer's key, lists that no validator verified never push out the genuine newest one.
TEST_F(CrlCacheUnderAValidator, HoldsWhatAValidatorVerifiedBeforeTheRest) {
    const VEXBuffer ecRoot =
        pki.issue("ecroot", "ecroot",
                  {caExtensions, -days, 30 * days, "", "-newkey ec -pkeyopt ec_paramgen_curve:P-256"});
    const VEXBuffer ecLeaf = pki.issue("ecleaf", "ecroot");
    const VEXBuffer ecImpostor =
        pki.issue("ecimpostor", "ecimpostor", {caExtensions, -days, 30 * days, "/O=Test/CN=ecroot"});
    struct Chain {
        VEXBuffer anchor, leaf, revoking, older;
        Ders forged;
    };
    const auto chainOf = [&](const VEXBuffer& anchor, const VEXBuffer& certificate, const std::string& signer,
                             const std::string& leafName, const std::string& forger) {
        Chain made{anchor,
                   certificate,
                   numbered(5, signer, {{leafName}, "", -hours, 10 * days}),
                   numbered(1, signer, {{}, "", -2 * days, 30 * days}),
                   {}};
        for (int number = 1000; number < 1003; ++number)
            made.forged.push_back(numbered(number, forger, {{}, "", -hours, 200 * days}));
        return made;
    };
    const Chain rsa = chainOf(root, leaf, "root", "leaf", "impostor");
    const Chain ec = chainOf(ecRoot, ecLeaf, "ecroot", "ecleaf", "ecimpostor");
    Chain indefinite = rsa;
    indefinite.revoking = Pki::indefiniteForms(rsa.revoking).at(0).der;
    const std::vector<Ders> oneByOne{{rsa.forged[0]}, {rsa.forged[1]}, {rsa.forged[2]}};
    // More forged partitions than are held of the scopes that an answer lacks, ahead of the genuine list.
    Ders partitionsThenTheList = forgedPartitions(9);
    partitionsThenTheList.push_back(rsa.revoking);
    const struct {
        const char* what;
        const Chain& chain;
        Ders cas;
        std::vector<Ders> between;
    } cases[] = {
        {"three forged lists, the source giving no CA certificate", rsa, {}, oneByOne},
        {"three forged lists, the source giving only a forged CA certificate", rsa, {impostor}, oneByOne},
        {"three forged lists after one of an indefinite length", indefinite, {}, oneByOne},
        {"three forged lists, the issuer's key not RSA",
         ec,
         {ecRoot, ecImpostor},
         {{ec.forged[0]}, {ec.forged[1]}, {ec.forged[2]}}},
        {"nine forged partitions ahead of the list, then an answer of none",
         rsa,
         {},
         {partitionsThenTheList, {}}},
    };
    auto answer = std::make_shared<ScriptedSource::Answer>();
    source.crls = [answer] { return (*answer)(); };
    const std::time_t start = now;
    for (const auto& [what, chain, cas, between] : cases) {
        now = start;
        source.cas = cas;
        *answer = ScriptedSource::giving({chain.revoking});
        VEXCRLCacheManager cache(source, 0, 0);
        EXPECT_EQ(validate(cache, chain.anchor, chain.leaf), VEXVAL_ERR_REVOKED_CERT) << what;
        for (const Ders& lists : between) {
            now += 13 * hours;
            *answer = ScriptedSource::giving(lists);
            EXPECT_NE(validate(cache, chain.anchor, chain.leaf), 0) << what;
        }
        now += 13 * hours;
        *answer = ScriptedSource::giving({chain.older});
        EXPECT_EQ(validate(cache, chain.anchor, chain.leaf), VEXVAL_ERR_REVOKED_CERT) << what;
    }
    now = start;
}

// A confirmed list ranks by the key that verified it: a newer genuine list that no validator has seen yet is
// not let go for it, nor is the genuine newest list for lists that a validator of another CA of the same
// name confirmed.
TEST_F(CrlCacheUnderAValidator, RanksWhatAValidatorConfirmedByTheKeyThatVerifiedIt) {
    const VEXBuffer impostorsLeaf = pki.issue("impostorsleaf", "impostor");
    const VEXBuffer older = numbered(5, "root", {{}, "", -2 * hours, 30 * days});
    const VEXBuffer revoking = numbered(6, "root", {{"leaf"}, "", -hours, 30 * days});
    Ders forged;
    for (int number = 1000; number < 1004; ++number)
        forged.push_back(numbered(number, "impostor", {{}, "", -hours, 200 * days}));
    auto answer = std::make_shared<ScriptedSource::Answer>();
    source.crls = [answer] { return (*answer)(); };
    source.cas = {root};
    const std::time_t start = now;
    for (const size_t count : {3, 4}) {
        now = start;
        VEXCRLCacheManager cache(source, 0, 0);
        *answer = ScriptedSource::giving({older});
        EXPECT_EQ(validate(cache), 0);
        now += 13 * hours;
        *answer = ScriptedSource::giving({revoking});
        take(cache.getCRLs(rootName()));
        for (size_t index = 0; index < count; ++index) {
            now += 13 * hours;
            *answer = ScriptedSource::giving({forged[index]});
            EXPECT_NE(validate(cache), 0);
        }
        now += 13 * hours;
        *answer = ScriptedSource::giving({older});
        EXPECT_EQ(validate(cache), VEXVAL_ERR_REVOKED_CERT)
            << count << " forged lists after one not yet seen";
    }
    // Validators of one CA of the name, or of three, each confirming lists of its own CA.
    now = start;
    struct Domain {
        std::string ca;
        VEXBuffer anchor, certificate;
    };
    std::vector<Domain> domains{{"impostor", impostor, impostorsLeaf}};
    for (const std::string ca : {"other1", "other2"})
        domains.push_back({ca, pki.issue(ca, ca, {caExtensions, -days, 30 * days, "/O=Test/CN=root"}),
                           pki.issue(ca + "leaf", ca)});
    for (const size_t count : {1, 3}) {
        now = start;
        VEXCRLCacheManager shared(source, 0, 0);
        *answer = ScriptedSource::giving({revoking});
        EXPECT_EQ(validate(shared), VEXVAL_ERR_REVOKED_CERT);
        for (size_t index = 0; index < 3; ++index) {
            const Domain& domain = domains[index % count];
            now += 13 * hours;
            *answer = ScriptedSource::giving(
                {numbered(1000 + static_cast<int>(index), domain.ca, {{}, "", -hours, 200 * days})});
            EXPECT_EQ(validate(shared, domain.anchor, domain.certificate), 0);
        }
        now += 13 * hours;
        *answer = ScriptedSource::giving({older});
        EXPECT_EQ(validate(shared), VEXVAL_ERR_REVOKED_CERT)
            << "after lists that validators of " << count << " other CAs of the name confirmed";
    }
    // Partitions that another CA's validator confirmed, more than are held of the scopes an answer lacks, in
    // one answer ahead of the genuine list.
    now = start;
    VEXCRLCacheManager partitioned(source, 0, 0);
    *answer = ScriptedSource::giving({revoking});
    EXPECT_EQ(validate(partitioned), VEXVAL_ERR_REVOKED_CERT);
    now += 13 * hours;
    Ders partitionsThenTheList = forgedPartitions(9);
    partitionsThenTheList.push_back(revoking);
    *answer = ScriptedSource::giving(partitionsThenTheList);
    EXPECT_NE(validate(partitioned, impostor, impostorsLeaf), 0);
    EXPECT_EQ(validate(partitioned), VEXVAL_ERR_REVOKED_CERT);
    for (const Ders& lists : {Ders{}, Ders{older}}) {
        now += 13 * hours;
        *answer = ScriptedSource::giving(lists);
        EXPECT_EQ(validate(partitioned), VEXVAL_ERR_REVOKED_CERT)
            << lists.size() << " lists after partitions";
    }
    now = start;
}

// Complete and delta lists of a scope share a numbering: an answer that keeps the complete list and drops the
// newer delta has gone back, and the held delta is served beside it; a newer complete list supersedes it.
TEST_F(CrlCacheUnderAValidator, ServesAHeldDeltaBesideTheOlderCompleteListOfAnAnswerWithoutIt) {
    const VEXBuffer complete = numbered(10, "root", {{}, "", -2 * hours, 10 * days});
    const VEXBuffer delta =
        numbered(11, "root", {{"leaf"}, "deltaCRL=critical,ASN1:INTEGER:10\n", -hours, 10 * days});
    const VEXBuffer newer = numbered(12, "root", {{}, "", -minutes, 10 * days});
    auto answer = std::make_shared<ScriptedSource::Answer>(ScriptedSource::giving({complete, delta}));
    source.crls = [answer] { return (*answer)(); };
    const std::time_t start = now;
    VEXCRLCacheManager cache(source, 0, 0);
    EXPECT_EQ(validate(cache), VEXVAL_ERR_REVOKED_CERT);
    now += 13 * hours;
    *answer = ScriptedSource::giving({complete});
    EXPECT_EQ(take(cache.getCRLs(rootName())), (Ders{complete, delta}));
    EXPECT_EQ(validate(cache), VEXVAL_ERR_REVOKED_CERT);
    // Such an answer is what the source gives from now on, not a step back to be asked again soon.
    const int asked = *source.queries;
    now += 10 * minutes;
    take(cache.getCRLs(rootName()));
    EXPECT_EQ(*source.queries, asked);
    now += 13 * hours;
    *answer = ScriptedSource::giving({newer});
    EXPECT_EQ(take(cache.getCRLs(rootName())), Ders{newer});
    // Nor is it served beside an answer that has a newer complete list too.
    VEXCRLCacheManager superseded(source, 0, 0);
    *answer = ScriptedSource::giving({complete, delta});
    take(superseded.getCRLs(rootName()));
    now += 13 * hours;
    *answer = ScriptedSource::giving({complete, newer});
    EXPECT_EQ(take(superseded.getCRLs(rootName())), (Ders{complete, newer}));
    now = start;
}

// The issuer's CA certificates are asked for outside the lock: a slow source holds up no other thread's
// lookup, and the forged lists still go first once it answers.
TEST_F(CrlCacheUnderAValidator, AsksForTheKeysWithoutHoldingUpOtherLookups) {
    auto answer = std::make_shared<ScriptedSource::Answer>();
    source.crls = [answer] { return (*answer)(); };
    source.cas = {root, impostor};
    std::atomic<bool> armed = false;
    std::promise<void> asked, otherDone;
    source.askedForCas = [&] {
        if (!armed.exchange(false))
            return;
        asked.set_value();
        EXPECT_EQ(otherDone.get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready);
    };
    const std::time_t start = now;
    VEXCRLCacheManager cache(source, 0, 0), copy(cache);
    const VEXBuffer older = holdARevokingListAndThreeForged(cache, *answer);
    *answer = ScriptedSource::giving({older});
    armed = true;
    const auto slow = std::async(std::launch::async, [&] { take(cache.getCRLs(rootName())); });
    asked.get_future().wait();
    take(copy.getCRLs(*issuer(2)));
    otherDone.set_value();
    slow.wait();
    EXPECT_EQ(validate(cache), VEXVAL_ERR_REVOKED_CERT);
    now = start;
}

// Memory that runs out while the keys are sought is no answer that no key verifies a list: the lookup fails,
// and the lists held stay as they were.
TEST_F(CrlCacheUnderAValidator, FailsALookupDuringWhoseRankingMemoryRanOut) {
    auto answer = std::make_shared<ScriptedSource::Answer>();
    source.crls = [answer] { return (*answer)(); };
    source.cas = {root, impostor};
    bool failing = false;
    source.askedForCas = [&] {
        if (failing)
            throw std::bad_alloc();
    };
    const std::time_t start = now;
    VEXCRLCacheManager cache(source, 0, 0);
    const VEXBuffer older = holdARevokingListAndThreeForged(cache, *answer);
    *answer = ScriptedSource::giving({older});
    failing = true;
    EXPECT_THROW(take(cache.getCRLs(rootName())), std::bad_alloc);
    failing = false;
    EXPECT_EQ(validate(cache), VEXVAL_ERR_REVOKED_CERT);
    now = start;
}

// A publish lets the oldest go, also where the issuer's key verifies every list; a list of a key that the
// source no longer gives is let go as well.
TEST_F(CrlCacheUnderAValidator, LetsTheOldestGoAfterEachPublish) {
    const auto name = issuer(1);
    auto answer = std::make_shared<ScriptedSource::Answer>();
    source.crls = [answer] { return (*answer)(); };
    source.cas = {root};
    VEXCRLCacheManager cache(source, 1, 0);
    const std::time_t start = now;
    Ders published;
    for (int number = 5; number <= 12; ++number) {
        published.push_back(numbered(number, "root", {}));
        *answer = ScriptedSource::giving({published.back()});
        now += 2;
        EXPECT_EQ(take(cache.getCRLs(*name)), Ders{published.back()}) << number;
    }
    // The lists held beside an answer without any are the three newest before it.
    *answer = ScriptedSource::giving({});
    now += 2;
    EXPECT_EQ(take(cache.getCRLs(*name)), (Ders{published[7], published[6], published[5]}));

    // The key rolls over: while the source gives both keys, the newest list of each is held, and the new
    // key's newer ones before the old key's older ones; once it gives only the new one, they push the old
    // key's out.
    source.cas = {root, impostor};
    VEXCRLCacheManager rolling(source, 1, 0);
    Ders renewed;
    for (const int number : {5, 6, 7})
        renewed.push_back(numbered(number, "root", {}));
    for (const int number : {8, 9, 10, 11})
        renewed.push_back(numbered(number, "impostor", {}));
    for (const VEXBuffer& list : renewed) {
        *answer = ScriptedSource::giving({list});
        now += 2;
        take(rolling.getCRLs(*name));
    }
    *answer = ScriptedSource::giving({});
    now += 2;
    EXPECT_EQ(take(rolling.getCRLs(*name)), (Ders{renewed[6], renewed[5], renewed[2]}));
    source.cas = {impostor};
    VEXCRLCacheManager rolled(source, 1, 0);
    for (const VEXBuffer& list : renewed) {
        *answer = ScriptedSource::giving({list});
        now += 2;
        take(rolled.getCRLs(*name));
    }
    *answer = ScriptedSource::giving({});
    now += 2;
    EXPECT_EQ(take(rolled.getCRLs(*name)), (Ders{renewed[6], renewed[5], renewed[4]}));
    now = start;
}

// RFC 5280, 5.2.3 numbers lists by issuer and scope, not by key: after a rollover, the newest list that the
// new key verifies is never let go for the old key's older ones, however the old key's lists stand.
TEST_F(CrlCacheUnderAValidator, HoldsTheNewestListOfANewKeyAfterARollover) {
    const VEXBuffer revoking = numbered(9, "impostor", {{"leaf"}, "", -hours, 10 * days});
    const VEXBuffer eighth = numbered(8, "impostor", {{}, "", -2 * hours, 30 * days});
    const struct {
        const char* what;
        std::vector<std::pair<int, std::string>> before;
    } cases[] = {
        {"two lists of each key", {{5, "root"}, {6, "root"}, {7, "impostor"}}},
        {"three of the old key", {{5, "root"}, {6, "root"}, {7, "root"}}},
    };
    auto answer = std::make_shared<ScriptedSource::Answer>();
    source.crls = [answer] { return (*answer)(); };
    source.cas = {root, impostor};
    const std::time_t start = now;
    for (const auto& [what, before] : cases) {
        now = start;
        VEXCRLCacheManager cache(source, 0, 0);
        for (const auto& [number, signer] : before) {
            *answer = ScriptedSource::giving({numbered(number, signer, {{}, "", -days, 30 * days})});
            take(cache.getCRLs(*issuer(1)));
            now += 13 * hours;
        }
        for (const VEXBuffer& list : {eighth, revoking}) {
            *answer = ScriptedSource::giving({list});
            take(cache.getCRLs(*issuer(1)));
            now += 13 * hours;
        }
        // The source goes back to the genuine, current eighth list: the ninth, which revokes, is served.
        *answer = ScriptedSource::giving({eighth});
        EXPECT_EQ(take(cache.getCRLs(*issuer(1))), (Ders{eighth, revoking})) << what;
    }
    now = start;
}

TEST_F(CrlCacheUnderAValidator, HoldsAtMostThreeListsOfEachOfEightScopes) {
    const auto name = issuer(1);
    VEXCRLCache cache(100, 1);
    Ders forged;
    for (int number = 1000; number < 1005; ++number) {
        forged.push_back(numbered(number, "impostor", {}));
        take(cache.addEntry(*name, newCrls({forged.back()})));
    }
    const VEXBuffer first = numbered(1, "root", {});
    EXPECT_EQ(take(cache.addEntry(*name, newCrls({first}))), (Ders{first, forged[4], forged[3], forged[2]}));

    // Of the scopes that the answers no longer have, those held longest stay.
    Ders partitions;
    for (int partition = 0; partition < 10; ++partition) {
        const std::string point = "http://crl.test/" + std::to_string(partition);
        partitions.push_back(pki.crl(
            "root", {{}, "issuingDistributionPoint=critical,@scope\n[scope]\nfullname=URI:" + point + "\n"}));
        take(cache.addEntry(*name, newCrls({partitions.back()})));
    }
    Ders held{forged[4], forged[3], forged[2]};
    held.insert(held.end(), partitions.begin(), partitions.begin() + 7);
    EXPECT_EQ(take(cache.addEntry(*name, newCrls({}))), held);
}

using CrlCacheThreads = CrlCache;

TEST_F(CrlCacheThreads, CopiesComeAndGoWhileEntriesExpire) {
    const Ders lists{crlDueIn(days)};
    source.crls = ScriptedSource::giving(lists);
    source.arls = ScriptedSource::failing;
    const VEXCRLCacheManager manager(source, 20, 6);
    onThreads(8, [&](int thread) {
        for (int round = 0; round < 200; ++round, ++now) {
            VEXCRLCacheManager copy(manager);
            const auto name = issuer((thread + round) % 5);
            EXPECT_EQ(take(copy.getCRLs(*name)), lists);
            EXPECT_ERROR(copy.getARLs(*name), VEXException, VEXDB_ERR_DB_CORRUPTION);
        }
    });
}

TEST_F(CrlCacheThreads, ASlowSourceHoldsUpNoOtherCopy) {
    std::promise<void> asked, otherDone;
    source.arls = [&] {
        asked.set_value();
        EXPECT_EQ(otherDone.get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready);
        return newCrls({});
    };
    VEXCRLCacheManager manager(source, 0, 0), copy(manager);
    const auto slow = std::async(std::launch::async, [&] { take(copy.getARLs(*issuer(1))); });
    asked.get_future().wait();
    take(manager.getCRLs(*issuer(1)));
    otherDone.set_value();
}

}  // namespace

// A source whose CA certificates can change while a manager holds a duplicate of it.
class SourceOfChangingCas : public ScriptedSource {
public:
    VEXDataSource* duplicate() const override { return new SourceOfChangingCas(*this); }
    VEXASNCertificateContainer* getCACertificates(const VEXASNx500Name&) override {
        return newCertificates(*changing);
    }

    std::shared_ptr<Ders> changing = std::make_shared<Ders>();
};

// Lists held only because validators of other CAs of the issuer's name confirmed them stay apart from what
// the keys rank, also once the source gives the certificates that verify them: the genuine newest list,
// which no validator of the issuer confirmed, is still held, in its scope and among the scopes.
TEST_F(CrlCacheUnderAValidator, KeepsWhatTheKeysKeepOnceTheSourceGivesTheKeysOfConfirmedLists) {
    std::vector<VEXBuffer> anchors, leaves;
    for (const std::string ca : {"other0", "other1", "other2"}) {
        anchors.push_back(pki.issue(ca, ca, {caExtensions, -days, 30 * days, "/O=Test/CN=root"}));
        leaves.push_back(pki.issue(ca + "leaf", ca));
    }
    const VEXBuffer revoking = numbered(5, "root", {{"leaf"}, "", -hours, 30 * days});
    const VEXBuffer older = numbered(1, "root", {{}, "", -2 * days, 30 * days});
    Ders forged;
    for (int index = 0; index < 4; ++index)
        forged.push_back(numbered(1000 + index, "other" + std::to_string(std::min(index, 2)),
                                  {{}, "", -hours, 200 * days}));
    Ders partitions;
    for (const std::string signer : {"other2", "other0"})
        for (int index = 0; index < 8; ++index)
            partitions.push_back(
                numbered(100 + static_cast<int>(partitions.size()), signer,
                         {{},
                          "issuingDistributionPoint=critical,@scope\n[scope]\nfullname=URI:http://crl.test/" +
                              std::to_string(partitions.size()) + "\n",
                          -hours,
                          200 * days}));
    auto answer = std::make_shared<ScriptedSource::Answer>();
    SourceOfChangingCas changing;
    changing.crls = [answer] { return (*answer)(); };
    const std::time_t start = now;
    // Once the source gives the certificates of the CAs whose validators confirmed lists, an empty answer,
    // and then the older list.
    const auto expectRevoked = [&](VEXCRLCacheManager& cache, const Ders& cas, const char* what) {
        *changing.changing = cas;
        for (const Ders& lists : {Ders{}, Ders{older}}) {
            now += 13 * hours;
            *answer = ScriptedSource::giving(lists);
            EXPECT_EQ(validate(cache), VEXVAL_ERR_REVOKED_CERT) << lists.size() << " lists, " << what;
        }
        *changing.changing = {root};
    };
    // Within the scope: two forged lists that other CAs' validators confirm, two that none does.
    *changing.changing = {root};
    VEXCRLCacheManager scope(changing, 0, 0);
    *answer = ScriptedSource::giving({revoking});
    EXPECT_NE(validate(scope, anchors[0], leaves[0]), 0);
    for (size_t index = 0; index < forged.size(); ++index) {
        now += 13 * hours;
        *answer = ScriptedSource::giving({forged[index]});
        const size_t domain = index == 1 ? 1 : 0;
        EXPECT_NE(validate(scope, anchors[domain], leaves[domain]), VEXVAL_ERR_REVOKED_CERT);
    }
    expectRevoked(scope, {root, anchors[0], anchors[1], anchors[2]}, "within the scope");
    // Among the scopes: eight forged partitions that no validator confirms, eight that another CA's does.
    now = start;
    VEXCRLCacheManager scopes(changing, 0, 0);
    *answer = ScriptedSource::giving(partitions);
    EXPECT_NE(validate(scopes, anchors[0], leaves[0]), VEXVAL_ERR_REVOKED_CERT);
    now += 13 * hours;
    *answer = ScriptedSource::giving({revoking});
    take(scopes.getCRLs(rootName()));
    expectRevoked(scopes, {root, anchors[0]}, "among the scopes");
    now = start;
}

// A list that a validator confirmed, held beside those that the keys rank, moves its scope nowhere among the
// scopes that an answer lacks: the eight that the keys keep are those they would keep without it.
TEST_F(CrlCacheUnderAValidator, LetsAConfirmedListMoveNoScopeThatTheKeysRank) {
    const VEXBuffer leafOfS = pki.issue("leafofs", "root", {"crlDistributionPoints=URI:http://crl.test/s\n"});
    const VEXBuffer leafOf8 = pki.issue("leafof8", "root", {"crlDistributionPoints=URI:http://crl.test/8\n"});
    const auto partition = [&](const std::string& point, int number, const std::vector<std::string>& revoked,
                               long thisUpdate) {
        return numbered(number, "root",
                        {revoked,
                         "issuingDistributionPoint=critical,@scope\n[scope]\nfullname=URI:http://crl.test/" +
                             point + "\n",
                         thisUpdate, 200 * days});
    };
    Ders ofS;
    for (int number = 1; number <= 6; ++number)
        ofS.push_back(partition("s", number, {}, number <= 2 ? -3 * days : -hours));
    Ders nine{ofS[5]};
    for (int point = 1; point <= 7; ++point)
        nine.push_back(partition(std::to_string(point), 50 + point, {}, -hours));
    const VEXBuffer revoking = partition("8", 90, {"leafof8"}, -hours);
    const VEXBuffer older = partition("8", 10, {}, -3 * days);
    const VEXBuffer other = partition("x", 1, {}, -hours);
    nine.push_back(revoking);
    auto answer = std::make_shared<ScriptedSource::Answer>(ScriptedSource::giving({ofS[0]}));
    source.crls = [answer] { return (*answer)(); };
    const std::time_t start = now;
    VEXCRLCacheManager cache(source, 0, 0);
    EXPECT_EQ(validate(cache, root, leafOfS), 0);
    for (const Ders& lists : {Ders{ofS[2]}, Ders{ofS[3]}, Ders{ofS[4]}, nine, Ders{ofS[1]}, Ders{other}}) {
        now += 13 * hours;
        *answer = ScriptedSource::giving(lists);
        take(cache.getCRLs(rootName()));
    }
    now += 13 * hours;
    *answer = ScriptedSource::giving({older});
    EXPECT_EQ(validate(cache, root, leafOf8), VEXVAL_ERR_REVOKED_CERT);
    now = start;
}

// A list held only because another CA's validator confirmed it, served beside an answer, shortens the
// entry's life no more than it moves a scope: the source is not asked again sooner, and a full cache does not
// evict the entry, with the revoking list in it, sooner.
TEST_F(CrlCacheUnderAValidator, LetsAConfirmedListShortenNoEntrysLife) {
    const VEXBuffer other = pki.issue("other", "other", {caExtensions, -days, 30 * days, "/O=Test/CN=root"});
    const VEXBuffer othersLeaf = pki.issue("othersleaf", "other");
    const VEXBuffer confirmed = numbered(10, "other", {{}, "", -hours, 200 * days});
    Ders older;
    for (int number = 1; number <= 4; ++number)
        older.push_back(numbered(number, "root", {{}, "", -2 * days, 30 * days}));
    const VEXBuffer revoking = numbered(5, "root", {{"leaf"}, "", -hours, 30 * days});
    auto answer = std::make_shared<ScriptedSource::Answer>();
    source.crls = [answer] { return (*answer)(); };
    source.cas = {root};
    const std::time_t start = now;
    for (const unsigned int room : {0U, 1U}) {
        now = start;
        VEXCRLCacheManager cache(source, 0, room);
        *answer = ScriptedSource::giving({confirmed});
        EXPECT_EQ(validate(cache, other, othersLeaf), 0);
        for (const Ders& lists : {older, Ders{revoking}}) {
            now += 13 * hours;
            *answer = ScriptedSource::giving(lists);
            take(cache.getCRLs(rootName()));
        }
        const int asked = *source.queries;
        now += 301;
        if (room == 1)
            take(cache.getCRLs(*issuer(2)));
        *answer = ScriptedSource::giving({older[0]});
        EXPECT_EQ(validate(cache), VEXVAL_ERR_REVOKED_CERT) << room;
        EXPECT_EQ(*source.queries, asked + (room == 1 ? 1 : 0)) << room;
    }
    now = start;
}

using CrlCacheUnderValidatorsOnThreads = CrlCacheUnderAValidator;

// Validators on eight threads, each with its own copy of one manager, confirm lists while the others look up,
// and answers come again as entries expire.
TEST_F(CrlCacheUnderValidatorsOnThreads, ConfirmWhileOthersLookUp) {
    const VEXBuffer revoking = numbered(5, "root", {{"leaf"}, "", -hours, 10 * days});
    source.crls = ScriptedSource::giving({revoking});
    const VEXCRLCacheManager manager(source, 20, 0);
    onThreads(8, [&](int) {
        for (int round = 0; round < 20; ++round, ++now) {
            VEXCRLCacheManager copy(manager);
            EXPECT_EQ(validate(copy), VEXVAL_ERR_REVOKED_CERT);
        }
    });
}
