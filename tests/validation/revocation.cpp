/*
 * Feeds a certificate validator with CRLs and OCSP answers issued on the spot and compares the
 * code it returns with an expected one, mostly row by row from tables. One fixture keeps the
 * evidence in memory, a fixture derived from it adds network clients with a local web server, and
 * another lets the openssl command judge the same lists as a second opinion. A test issues its
 * certificates and lists, sets up sources and clients, validates, and then reads the code, the log
 * and the names left unchecked. The order in which lists are issued matters, because later ones
 * carry higher CRL numbers and deltas refer to their bases by number.
 */
#include <gmock/gmock.h>

#include <algorithm>

#include "fixture.h"
#include "handmade.h"
#include "support/web.h"

#include <openssl/ocsp.h>

using namespace test;
using testing::HasSubstr;

namespace {

// Most rows expect one of these two or 0. Undetermined means that the evidence settles nothing
// either way, which is kept apart from a revocation and from the codes for expired, early or
// forged lists.
constexpr int revoked = VEXVAL_ERR_REVOKED_CERT, undetermined = VEXVAL_ERR_REVOCATIONSTATUS_UNDETERMINED;
constexpr int maxPayload = 100'000, timeout = 30;

// The text ends inside the section `[scope]`, so whatever is appended lands in that section. Other
// extensions therefore have to come first, as in `deltaOver(2) + scope(...)`, while further
// settings of the distribution point may follow after a line break.
std::string scope(const std::string& settings) {
    return "issuingDistributionPoint=critical,@scope\n[scope]\n" + settings;
}

// The two partial scopes complement each other: a clean list of one kind leaves the status
// undetermined, and clean lists of both kinds together give 0.
const std::string compromiseOnly = scope("onlysomereasons=keyCompromise,CACompromise");
const std::string otherReasonsOnly = scope(
    "onlysomereasons=affiliationChanged,superseded,cessationOfOperation,"
    "certificateHold,privilegeWithdrawn,AACompromise");

// The closing line break lets another extension or a `scope` follow directly. The base is a
// decimal CRL number; tests pass 2 where the base is the first list issued after `rootCrl`, or a
// later one.
std::string deltaOver(int base) {
    return "deltaCRL=critical,ASN1:INTEGER:" + std::to_string(base) + '\n';
}

// Stands in for the exchange with a responder: every request gets the stored bytes and the result
// 0, whatever it asks. This lets a test present an answer of any age, or about another
// certificate, without a server. The validator still has to judge the bytes itself.
class Replaying : public VEXOcspClient {
public:
    explicit Replaying(const VEXBuffer& answer) : VEXOcspClient(maxPayload, true, timeout), answer_(answer) {}
    int getHttpResponse(const VEXBuffer&, const VEXBuffer&, VEXBuffer& response) override {
        response = answer_;
        return 0;
    }

private:
    VEXBuffer answer_;
};

class Revocation : public NativeValidator {
protected:
    // The issuer's next CRL, and a delta CRL over it.
    std::pair<VEXBuffer, VEXBuffer> withDelta(const std::string& deltaUrl,
                                              const std::vector<std::string>& added) {
        // Read before the base is issued, so it is the number that the base is about to take; read
        // afterwards it would no longer be the base's. openssl keeps this number in hexadecimal,
        // hence the `0x` below, and `tr` drops the line break that would otherwise end up inside
        // the extension.
        const std::string number = pki.run("tr -d '\\n' <crlnumber");
        // The base is three hours old and its delta two, so the delta is the later by time as well
        // as by number. The base names nobody as revoked; the names in `added` appear in the delta
        // alone.
        const VEXBuffer base = pki.crl("ca", {{}, "freshestCRL=URI:" + deltaUrl, -3 * hours});
        return {base, pki.crl("ca", {added, "deltaCRL=critical,ASN1:INTEGER:0x" + number, -2 * hours})};
    }

    /// The method takes over `ocsp`, if one is given.
    int validateWith(const Ders& crls, const VEXBuffer& certificate, const Ders& further = {},
                     VEXOcspClient* ocsp = nullptr) {
        // The cache manager is local to this call, so the validation has to run before the
        // function returns; the sources set here are not meant for a later `validate`.
        VEXCRLCacheManager cache(*inMemory({}, crls), 0, 0);
        use(inMemory({root}), inMemory({ca}), {&cache});
        // Assigned even when null, so that no OCSP client is in place unless this call brings one
        // and the code rests on the lists alone.
        method->ocspClient = ocsp;
        return validate(certificate, further);
    }

    // Issued while the fixture is built, before any list of a test, so it takes the lowest number.
    // Nearly every row needs it: without a list from the root the status of the intermediate stays
    // open and the result is undetermined even for a clean leaf.
    const VEXBuffer rootCrl = pki.crl("root");
};

// Each row gives the lists at hand, the code, and in `unchecked` the names whose status stayed
// open, each followed by a space and the authority first: with no list at all that is "ca leaf ".
// A revocation outranks an open status, so a listed leaf is revoked even while `ca ` is still
// unchecked.
TEST_F(Revocation, EachStateOfTheCrlsHasItsCode) {
    const VEXBuffer leaf = pki.issue("leaf", "ca");
    const VEXBuffer older = pki.crl("ca", {{}, "", -2 * hours});
    const VEXBuffer clean = pki.crl("ca"), listing = pki.crl("ca", {{"leaf"}});
    const VEXBuffer listingCa = pki.crl("root", {{"ca"}}), newer = pki.crl("ca", {{}, "", -minutes});
    // The address is not visited, since no CRL client is set up here. With the base alone the leaf
    // passes, and with the delta beside it the leaf is revoked.
    const auto [base, delta] = withDelta("http://unused.example/", {"leaf"});
    const VEXBuffer someReasons = pki.crl("ca", {{}, compromiseOnly});
    const VEXBuffer otherReasons = pki.crl("ca", {{}, otherReasonsOnly});
    // Newer than each of the above, by number and by thisUpdate, but not current.
    const VEXBuffer lapsed = pki.crl("ca", {{}, "", -90 * minutes, -minutes});
    const VEXBuffer early = pki.crl("ca", {{}, "", hours, days});
    // Age and currency work together in these rows. A lapsed list that is the newest takes away
    // the good word of an older current one, so the result is undetermined, but it does not take
    // away a revocation. A list that is not yet valid has no such effect: beside a current clean
    // one the result stays 0. The codes for expired and early lists appear where such a list is
    // all there is for the leaf.
    const struct {
        const char* what;
        Ders crls;
        int code;
        const char* unchecked;
    } cases[] = {
        {"good", {rootCrl, clean}, 0, ""},
        {"revoked leaf", {rootCrl, listing}, revoked, ""},
        {"revoked intermediate", {listingCa, clean}, revoked, ""},
        {"revoked below an open status", {listing}, revoked, "ca "},
        {"only another issuer's", {rootCrl}, undetermined, "leaf "},
        {"none for the intermediate", {clean}, undetermined, "ca "},
        {"none", {}, undetermined, "ca leaf "},
        {"stale", {rootCrl, pki.crl("ca", {{}, "", -2 * days, -days})}, VEXVAL_ERR_CRL_EXPIRED, "leaf "},
        {"early", {rootCrl, pki.crl("ca", {{}, "", days, 2 * days})}, VEXVAL_ERR_CRL_NOT_YET_VALID, "leaf "},
        {"the newest lapsed beside an older current one", {rootCrl, older, lapsed}, undetermined, "leaf "},
        {"a newer one, early, beside a current one", {rootCrl, early, older}, 0, ""},
        {"the newest lapsed beside an older one that revokes", {rootCrl, listing, lapsed}, revoked, ""},
        {"forged", {rootCrl, forged(clean)}, VEXVAL_ERR_SIGNATURE_MISMATCH, "leaf "},
        {"forged over a genuine one", {rootCrl, forged(newer), listing}, revoked, ""},
        {"signed with MD5 under an outer identifier that says so",
         {rootCrl, pki.withOuterAlgorithm(clean, "300d06092a864886f70d0101040500", "md5", "ca")},
         undetermined,
         "leaf "},
        {"signed with SHA-256 under an outer identifier without its NULL",
         {rootCrl, pki.withOuterAlgorithm(clean, "300b06092a864886f70d01010b", "sha256", "ca")},
         undetermined,
         "leaf "},
        {"revoked in an encoding that is not DER",
         {rootCrl, older, pki.spelledOut(listing, "ca")},
         revoked,
         ""},
        {"unknown critical extension",
         {rootCrl, pki.crl("ca", {{}, "1.2.3.4=critical,ASN1:NULL"})},
         undetermined,
         "leaf "},
        {"base", {rootCrl, base}, 0, ""},
        {"base and delta", {rootCrl, base, delta}, revoked, ""},
        {"forged delta", {rootCrl, base, forged(delta)}, VEXVAL_ERR_SIGNATURE_MISMATCH, "leaf "},
        {"delta alone", {rootCrl, delta}, undetermined, "leaf "},
        {"for authorities only", {rootCrl, pki.crl("ca", {{}, scope("onlyCA=TRUE")})}, undetermined, "leaf "},
        {"another partition",
         {rootCrl, pki.crl("ca", {{}, scope("fullname=URI:http://other.example/")})},
         undetermined,
         "leaf "},
        {"some reasons", {rootCrl, someReasons}, undetermined, "leaf "},
        {"all reasons", {rootCrl, someReasons, otherReasons}, 0, ""},
    };
    // `validateWith` sets the sources anew for each row, so rows do not influence one another.
    // `unchecked()` and the log speak of the latest validation and have to be read before the next
    // one.
    for (const auto& row : cases) {
        EXPECT_EQ(validateWith(row.crls, leaf), row.code) << row.what << ": " << method->validationLog;
        EXPECT_EQ(unchecked(), row.unchecked) << row.what;
    }
}

// The list is signed correctly but encoded with indefinite lengths. Two certificates are tried
// against every form: the listed one must be revoked, and the other must get 0, which shows that
// the list was accepted as evidence and not merely searched for entries.
TEST_F(Revocation, ACrlInIndefiniteLengthsCounts) {
    const VEXBuffer leaf = pki.issue("leaf", "ca"), good = pki.issue("good", "ca");
    const VEXBuffer listing = pki.crl("ca", {{"leaf"}});
    for (const auto& [form, crl] : Pki::indefiniteForms(listing)) {
        // Makes sure that the form itself carries a valid signature. Without this a mistake in
        // building it would look like a mistake of the validator.
        ASSERT_TRUE(pki.verifies(crl, "ca")) << form;
        EXPECT_EQ(validateWith({rootCrl, crl}, leaf), revoked) << form << ": " << method->validationLog;
        EXPECT_EQ(validateWith({rootCrl, crl}, good), 0) << form << ": " << method->validationLog;
    }
}

// Both deltas are current and build on the same base, but only the one issued later names the
// leaf. The result would be 0 if the older, empty delta were the one applied.
TEST_F(Revocation, TheNewestDeltaCounts) {
    const VEXBuffer leaf = pki.issue("leaf", "ca");
    const auto [base, older] = withDelta("http://unused.example/", {});
    const VEXBuffer newer = pki.crl("ca", {{"leaf"}, deltaOver(2)});
    EXPECT_EQ(validateWith({rootCrl, base, older, newer}, leaf), revoked);
}

TEST_F(Revocation, OfTwoListsOfOneSecondTheHigherNumberCounts) {
    const VEXBuffer leaf = pki.issue("leaf", "ca"), first = pki.crl("ca");
    // Issued after `first`, so it has the higher number. Its thisUpdate is then overwritten with
    // that of `first`, which leaves the number as the one thing that tells which list is later.
    const auto second = vex::decoded<VEXASNCertificateList>(pki.crl("ca"));
    vex::copyInto(second->tbsCertList.thisUpdate,
                  vex::decoded<VEXASNCertificateList>(first)->tbsCertList.thisUpdate);
    // The entry is added after the change of thisUpdate, because the signature covers both;
    // `withEntry` is given the signer's name and yields the list that is validated.
    const VEXBuffer listing =
        withEntry(pki, VEXASNUtility::getDEREncoding(*second), "ca", "leaf", CRL_REASON_KEY_COMPROMISE);
    // Both orders are tried, so that the position of a list among its fellows cannot be what
    // decides.
    EXPECT_EQ(validateWith({rootCrl, first, listing}, leaf), revoked);
    EXPECT_EQ(validateWith({rootCrl, listing, first}, leaf), revoked);
}

// The base carries no freshestCRL extension, so nothing in it points to a delta. A delta or
// complete list that names the leaf counts all the same, provided that it comes from the leaf's
// issuer, is genuine, and has not been overtaken by a later genuine list of the same scope.
TEST_F(Revocation, TheLatestListRevokesEvenIfNoOtherLeadsToIt) {
    const VEXBuffer leaf = pki.issue("leaf", "ca");
    const VEXBuffer base = pki.crl("ca", {{}, "", -3 * hours});
    // The numbers run on from `rootCrl`: the base is 2, `delta` builds on it, and `later` is a
    // complete list that names nobody. As `later` is newer than `delta` and covers the same scope,
    // it clears the leaf; once forged, it does not.
    const VEXBuffer delta = pki.crl("ca", {{"leaf"}, deltaOver(2), -2 * hours}), later = pki.crl("ca");
    // The row with `deltaOver(4)` refers to a number above that of the base at hand, so the two
    // cannot be combined, yet the delta's entry still revokes. The row from a clock that is ahead
    // has a thisUpdate in the future, and its entry counts as well.
    const struct {
        const char* what;
        Ders crls;
        int code;
    } cases[] = {
        {"no freshestCRL", {rootCrl, base, delta}, revoked},
        {"its own base is missing", {rootCrl, base, pki.crl("ca", {{"leaf"}, deltaOver(4)})}, revoked},
        {"complete, from a clock that is ahead",
         {rootCrl, base, pki.crl("ca", {{"leaf"}, "", hours})},
         revoked},
        {"others only", {rootCrl, base, pki.crl("ca", {{"ca"}, deltaOver(2)})}, 0},
        {"another issuer's", {rootCrl, base, pki.crl("root", {{"leaf"}, deltaOver(1)})}, 0},
        {"forged", {rootCrl, base, forged(delta)}, 0},
        {"overtaken", {rootCrl, base, delta, later}, 0},
        {"overtaken by a forgery", {rootCrl, base, delta, forged(later)}, revoked},
        {"a later one of another scope",
         {rootCrl, base, delta, pki.crl("ca", {{}, compromiseOnly})},
         revoked},
    };
    for (const auto& [what, crls, code] : cases)
        EXPECT_EQ(validateWith(crls, leaf), code) << what;
}

// A hold is the one kind of entry that a later delta can take back. Lifting it works in the
// certificate's favour, so the delta must be current, whereas the preceding test lets a list count
// against a certificate on weaker terms.
TEST_F(Revocation, OnlyACurrentDeltaLiftsAHold) {
    const VEXBuffer leaf = pki.issue("leaf", "ca");
    // The base is a day old and thus older than each delta below. freshestCRL announces that
    // deltas exist, but no client fetches them, so the delta handed over is the one in play.
    const VEXBuffer base =
        withEntry(pki, pki.crl("ca", {{}, "freshestCRL=URI:http://unused.example/", -days}), "ca", "leaf",
                  CRL_REASON_CERTIFICATE_HOLD);
    // The first row is current, from an hour ago to an hour ahead, and lifts the hold. The second
    // ran out an hour ago and the third starts in an hour; under both the hold in the base stands.
    const struct {
        long thisUpdate, nextUpdate;
        int code;
    } cases[] = {{-hours, hours, 0}, {-2 * hours, -hours, revoked}, {hours, days, revoked}};
    for (const auto& [thisUpdate, nextUpdate, code] : cases) {
        const VEXBuffer delta = withEntry(pki, pki.crl("ca", {{}, deltaOver(2), thisUpdate, nextUpdate}),
                                          "ca", "leaf", CRL_REASON_REMOVE_FROM_CRL);
        EXPECT_EQ(validateWith({rootCrl, base, delta}, leaf), code) << thisUpdate;
    }
}

// Base and delta cover the compromise reasons and `rest` the remaining ones, so a certificate
// passes only if all three lists are at hand and silent about it. `early` is named by the base
// alone and `late` by the delta alone, so each of them shows that its list is being read.
TEST_F(Revocation, ADeltaForSomeReasonsDoesNotStandInForItsBase) {
    const VEXBuffer early = pki.issue("early", "ca"), late = pki.issue("late", "ca"),
                    good = pki.issue("good", "ca");
    // freshestCRL comes before `compromiseOnly`, since that string opens a section of its own.
    const VEXBuffer base =
        pki.crl("ca", {{"early"}, "freshestCRL=URI:http://unused.example/\n" + compromiseOnly, -days});
    const VEXBuffer delta = pki.crl("ca", {{"late"}, deltaOver(2) + compromiseOnly});
    const VEXBuffer rest = pki.crl("ca", {{}, otherReasonsOnly});
    EXPECT_EQ(validateWith({rootCrl, base, delta, rest}, early), revoked);
    EXPECT_EQ(validateWith({rootCrl, base, delta, rest}, late), revoked);
    EXPECT_EQ(validateWith({rootCrl, base, delta, rest}, good), 0);
    // The case that the test is named for: the delta does not mention `early`, but it reports
    // changes only. If it were taken for a full list of its reasons, it would complete `rest` and
    // the result would wrongly be 0.
    EXPECT_EQ(validateWith({rootCrl, delta, rest}, early), undetermined);
}

// The leaf names another signer for its lists, so that signer's certificate has to be found and
// judged before its list counts. Offered and good, it gives 0; absent, forged or revoked by the
// root, it leaves the leaf undetermined.
TEST_F(Revocation, AnIndirectCrlCountsWhileItsSignerIsGood) {
    const VEXBuffer signer = pki.issue("signer", "root", {"keyUsage=cRLSign"});
    const VEXBuffer leaf = pki.issue(
        "leaf", "ca",
        {"crlDistributionPoints=point\n[point]\nCRLissuer=dirName:signer\n[signer]\nO=Test\nCN=signer"});
    const VEXBuffer indirect = pki.crl("signer", {{}, scope("indirectCRL=TRUE")});
    EXPECT_EQ(validateWith({rootCrl, indirect}, leaf, {signer}), 0);
    EXPECT_EQ(validateWith({rootCrl, indirect}, leaf), undetermined);
    EXPECT_EQ(validateWith({rootCrl, indirect}, leaf, {forged(signer)}), undetermined);
    EXPECT_EQ(validateWith({pki.crl("root", {{"signer"}}), indirect}, leaf, {signer}), undetermined);

    // An entry of an indirect list belongs to a certificate by issuer and serial number together.
    // The same entry revokes the leaf under the issuer "ca" and means nothing to it under "root".
    const auto listing = [&](const VEXBuffer& crl, const std::string& issuer) {
        return withEntry(pki, crl, "signer", "leaf", CRL_REASON_KEY_COMPROMISE, issuer);
    };
    const VEXBuffer base =
        pki.crl("signer", {{}, "freshestCRL=URI:http://unused.example/\n" + scope("indirectCRL=TRUE")});
    const VEXBuffer delta = pki.crl("signer", {{}, deltaOver(2) + scope("indirectCRL=TRUE")});
    EXPECT_EQ(validateWith({rootCrl, listing(indirect, "ca")}, leaf, {signer}), revoked);
    EXPECT_EQ(validateWith({rootCrl, listing(indirect, "root")}, leaf, {signer}), 0);
    EXPECT_EQ(validateWith({rootCrl, indirect, listing(delta, "ca")}, leaf, {signer}), revoked);

    // The signer is not offered with the leaf here but found in a certificate source, and its list
    // counts just the same.
    use(inMemory({root}), inMemory({ca, signer}), {inMemory({}, {rootCrl, indirect})});
    EXPECT_EQ(validate(leaf), 0);
}

// The signer of the list shares the name of the leaf's issuer but has a key of its own, and its
// status may be covered by nothing better than the list that it signed. That suffices until other
// evidence speaks against the signer.
TEST_F(Revocation, ACrlMayCoverItsOwnSignerWhileNothingElseSpeaksAgainstIt) {
    const std::string keyId = "authorityKeyIdentifier=keyid\n", point = "URI:http://unused.example/signers";
    // The subject is given explicitly so that it equals that of `ca`. The name therefore no longer
    // tells the two apart, and the lists and the leaf carry a key identifier that says which key
    // signed them.
    const VEXBuffer signer = pki.issue(
        "signer", "ca", {"keyUsage=cRLSign\ncrlDistributionPoints=" + point, -days, days, "/O=Test/CN=ca"});
    const VEXBuffer leaf = pki.issue("leaf", "ca", {keyId});
    const VEXBuffer own = pki.crl("signer", {{}, keyId});
    // A scope that matches the signer's distribution point, so a list with it speaks about the
    // signer and not about the leaf, which names no point.
    const std::string signers = keyId + scope("fullname=" + point);
    EXPECT_EQ(validateWith({rootCrl, own}, leaf, {signer}), 0);
    EXPECT_EQ(validateWith({rootCrl, own, pki.crl("ca", {{}, signers})}, leaf, {signer}), 0);
    // Listing the signer does not revoke the leaf; it takes away the evidence for it. The leaf's
    // status is therefore open and not bad.
    EXPECT_EQ(validateWith({rootCrl, own, pki.crl("ca", {{"signer"}, signers})}, leaf, {signer}),
              undetermined);
    EXPECT_EQ(validateWith({rootCrl, pki.crl("signer", {{"leaf"}, keyId})}, leaf, {signer}), revoked);

    const std::string untrusted = " -untrusted ca.pem -untrusted signer.pem";
    const std::string byIndirect =
        "crlDistributionPoints=point\n[point]\nCRLissuer=dirName:indirect\n[indirect]\nO=Test\nCN=indirect";
    // The second half repeats the idea with an indirect list. The signer's own distribution point
    // names the signer itself, and the OCSP address is there so that the client has a reason to
    // ask about it; the replayed answer comes without any visit.
    const VEXBuffer indirectSigner =
        pki.issue("indirect", "ca",
                  {"keyUsage=cRLSign\nauthorityInfoAccess=OCSP;URI:http://unused.example/\n" + byIndirect});
    const VEXBuffer covered = pki.issue("covered", "ca", {byIndirect});
    const VEXBuffer indirect = pki.crl("indirect", {{}, scope("indirectCRL=TRUE")});
    // The list names its own signer, with "ca" as the issuer of the certificate in question. Such
    // a list speaks against itself and no longer supports anything else.
    const VEXBuffer listingItself =
        withEntry(pki, indirect, "indirect", "indirect", CRL_REASON_KEY_COMPROMISE, "ca");
    const VEXBuffer revokedByOcsp = answerFromCa(pki, "indirect", V_OCSP_CERTSTATUS_REVOKED, -hours, days);
    EXPECT_EQ(validateWith({rootCrl, indirect}, covered, {indirectSigner}), 0);
    EXPECT_EQ(validateWith({rootCrl, listingItself}, covered, {indirectSigner}), undetermined);
    EXPECT_EQ(validateWith({rootCrl, indirect}, covered, {indirectSigner}, new Replaying(revokedByOcsp)),
              undetermined);

    // The signer's own status rests on the same evidence, wherever its certificate comes from.
    const struct {
        Ders crls;
        int code;
    } ofSigner[] = {{{rootCrl, indirect}, 0}, {{rootCrl, listingItself}, revoked}, {{rootCrl}, undetermined}};
    // Three ways to the same certificate: by itself, offered beside itself, and held by a source.
    // They have to agree, or the result would depend on where the signer's certificate was found.
    for (const auto& [crls, code] : ofSigner) {
        EXPECT_EQ(validateWith(crls, indirectSigner), code);
        EXPECT_EQ(validateWith(crls, indirectSigner, {indirectSigner}), code);
        use(inMemory({root}), inMemory({ca, indirectSigner}), {inMemory({}, crls)});
        EXPECT_EQ(validate(indirectSigner), code);
    }
}

// RFC 5280, 6.3.3 for a certificate whose distribution point names "signer" as its CRL issuer: first the
// lists in the scope of that point, which are the signer's indirect ones, (b)(1), unless the signer is
// revoked, (f); and only while they leave the status open, the other lists of the certificate's issuer.
// openssl judges each set by itself, and the signer by every list.
class IndirectScope : public Revocation {
protected:
    // A revoked signer's lists are replaced by an empty set, which openssl finds undetermined, so
    // the decision passes to the issuer's lists. When the signer is the subject this step is left
    // out, since its revocation is then the answer itself and no reason to drop the list that
    // states it.
    int byRfc5280(const std::string& subject, const Ders& signers, const Ders& issuers) const {
        Ders every = signers;
        every.insert(every.end(), issuers.begin(), issuers.end());
        // `-crl_check_all` checks every certificate of the chain below the root and not just the
        // last, so judging the signer also needs a list that covers `ca`.
        every.push_back(rootCrl);
        const bool isSignerRevoked =
            subject != "signer" && judge("-crl_check_all", "signer", every) == revoked;
        // The order decides: the first set with a definite result wins. With a clean list of the
        // signer and an issuer's list that names the leaf, the first set gives 0 and the second is
        // not consulted.
        for (const Ders& crls : {isSignerRevoked ? Ders() : signers, issuers})
            if (const int code = judge("-crl_check", subject, crls); code != undetermined)
                return code;
        return undetermined;
    }

    // Translates the wording of `openssl verify` into the validator's codes. The lists are written
    // as PEM files whose names are reused by each call, so results must not be kept by file name.
    int judge(const std::string& check, const std::string& subject, const Ders& crls) const {
        std::string files;
        for (std::size_t index = 0; index < crls.size(); ++index) {
            const std::string name = "judged-" + std::to_string(index);
            pki.write(name + ".der", crls[index]);
            pki.openssl("crl -inform DER -in " + name + ".der -out " + name + ".pem");
            files += " -CRLfile " + name + ".pem";
        }
        const Outcome outcome =
            pki.attempt("openssl verify " + check + " -extended_crl -use_deltas -CAfile root.pem" +
                        untrusted + files + ' ' + subject + ".pem 2>&1");
        // openssl verify reports a list that is not current, and goes on to read it (RFC 5280, 6.3.3 (a)).
        const auto says = [&](const char* text) { return outcome.output.find(text) != std::string::npos; };
        // Tested before anything else. A stale list that names the subject makes openssl report
        // both its age and the revocation, and testing the latter first would turn undetermined
        // into revoked.
        if (says("CRL has expired") || says("CRL is not yet valid"))
            return undetermined;
        if (outcome.status == 0)
            return 0;
        if (says("certificate revoked"))
            return revoked;
        // A failure for some other reason, such as a chain that cannot be built, must not pass for
        // an open status. The test fails unless the output holds one of the messages that mean
        // that no usable list was found.
        EXPECT_THAT(outcome.output,
                    testing::AnyOf(HasSubstr("unable to get certificate CRL"),
                                   HasSubstr("different CRL scope"), HasSubstr("CRL path validation error")));
        return undetermined;
    }

    // The signer offered, from a source, and with a chain; when it is the subject, also by itself.
    std::vector<std::pair<const char*, int>> inEveryMode(const VEXBuffer& subject, const Ders& crls) {
        std::vector<std::pair<const char*, int>> codes{{"offered", validateWith(crls, subject, {signer})}};
        if (subject == signer)
            codes.emplace_back("alone", validateWith(crls, signer));
        // Replaces the sources that `validateWith` set up. Both validations below depend on it, as
        // neither is handed the signer: the chain holds the subject, `ca` and the root.
        use(inMemory({root}), inMemory({ca, signer}), {inMemory({}, crls)});
        codes.emplace_back("from a source", validate(subject));
        codes.emplace_back("as a chain", validateChain({subject, ca, root}));
        return codes;
    }

    // Members are initialized in the order of their declaration: the string for the distribution
    // point has to exist before the certificates that use it, and the signer before the list that
    // it signs.
    const std::string untrusted = " -untrusted ca.pem -untrusted signer.pem";
    const std::string byIndirect =
        "crlDistributionPoints=point\n[point]\nCRLissuer=dirName:signer\n[signer]\nO=Test\nCN=signer";
    // The signer's own point names the signer as its CRL issuer, so its indirect list is in scope
    // for itself as well as for the leaf. This is what allows rows with "signer" as the subject.
    const VEXBuffer signer = pki.issue("signer", "ca", {"keyUsage=cRLSign\n" + byIndirect});
    const VEXBuffer leaf = pki.issue("leaf", "ca", {byIndirect});
    const VEXBuffer clean = pki.crl("signer", {{}, scope("indirectCRL=TRUE")});
};

TEST_F(IndirectScope, WhatTheNamedIssuerRevokesStaysRevokedWhateverTheIssuersOwnListsSay) {
    const auto listing = [&](const VEXBuffer& crl, const std::string& name) {
        return withEntry(pki, crl, "signer", name, CRL_REASON_KEY_COMPROMISE, "ca");
    };
    // This point has no CRLissuer, so the signer's indirect lists are out of scope for the
    // certificate. The results of both calls are dropped, because the certificates are later found
    // by name.
    pki.issue("plain", "ca", {"crlDistributionPoints=URI:http://unused.example/plain.crl"});
    pki.issue("located", "ca",
              {"crlDistributionPoints=point\n[point]\nfullname=URI:http://unused.example/signer.crl\n"
               "CRLissuer=dirName:signer\n[signer]\nO=Test\nCN=signer"});
    const VEXBuffer own = pki.crl("ca"), ownListingLeaf = pki.crl("ca", {{"leaf"}}),
                    ownListingSigner = pki.crl("ca", {{"signer"}});
    const VEXBuffer base =
        pki.crl("signer", {{}, "freshestCRL=URI:http://unused.example/\n" + scope("indirectCRL=TRUE")});
    // Builds on any complete list of the signer from number 2 on, so it fits `clean` as well as
    // `base`. The difference is that `base` has a freshestCRL extension that leads to a delta and
    // `clean` has none.
    const VEXBuffer delta = pki.crl("signer", {{}, deltaOver(2) + scope("indirectCRL=TRUE")});
    const VEXBuffer someReasons =
        pki.crl("signer", {{}, scope("indirectCRL=TRUE\nonlysomereasons=keyCompromise,CACompromise")});
    const VEXBuffer direct = pki.crl("signer"),
                    otherPartition = pki.crl(
                        "signer", {{}, scope("indirectCRL=TRUE\nfullname=URI:http://other.example/")}),
                    stale = pki.crl("signer", {{}, scope("indirectCRL=TRUE"), -2 * days, -days}),
                    early = pki.crl("signer", {{}, scope("indirectCRL=TRUE"), hours, days});
    // Revoking the signer for some reasons only drops its lists without settling the other
    // reasons. The leaf thus ends up undetermined, where a full list that names the signer and not
    // the leaf gives 0.
    const VEXBuffer ownListingSignerForSomeReasons = pki.crl("ca", {{"signer"}, compromiseOnly});
    const auto ownPartition = [&](const std::string& name) {
        return pki.crl("ca", {{name}, scope("fullname=URI:http://other.example/")});
    };
    // `code` is expected from the validator and `rfc` from the openssl commands. Where the two
    // differ, the validator is the stricter one, with revoked against 0: for instance, `clean`
    // together with `ownListingLeaf` passes by the procedure of the RFC but not here.
    const struct {
        const char* what;
        std::string subject;
        Ders signers, issuers;
        int code, rfc;
    } cases[] = {
        {"listed", "leaf", {listing(clean, "leaf")}, {}, revoked, revoked},
        {"listed, issuer's clean", "leaf", {listing(clean, "leaf")}, {own}, revoked, revoked},
        {"clean", "leaf", {clean}, {}, 0, 0},
        {"clean, issuer's clean", "leaf", {clean}, {own}, 0, 0},
        {"issuer's clean", "leaf", {}, {own}, 0, 0},
        {"issuer's listing", "leaf", {}, {ownListingLeaf}, revoked, revoked},
        {"none", "leaf", {}, {}, undetermined, undetermined},
        // The issuer's own word against a certificate counts, though the named issuer's settles it first.
        {"clean, issuer's listing", "leaf", {clean}, {ownListingLeaf}, revoked, 0},
        {"delta listed, issuer's clean", "leaf", {base, listing(delta, "leaf")}, {own}, revoked, revoked},
        // So does the latest list of a verified signer, though no freshestCRL extension leads to it.
        {"unannounced delta listed, issuer's clean",
         "leaf",
         {clean, listing(delta, "leaf")},
         {own},
         revoked,
         0},
        {"listed for some reasons, issuer's clean",
         "leaf",
         {listing(someReasons, "leaf")},
         {own},
         revoked,
         revoked},
        {"clean for some reasons", "leaf", {someReasons}, {}, undetermined, undetermined},
        {"clean for some reasons, issuer's clean", "leaf", {someReasons}, {own}, 0, 0},
        // The signer's word counts against a certificate only in the point's scope and while it is current.
        {"listed out of scope, clean, issuer's clean", "leaf", {listing(direct, "leaf"), clean}, {own}, 0, 0},
        {"listed in another partition, clean, issuer's clean",
         "located",
         {listing(otherPartition, "located"), clean},
         {own},
         0,
         0},
        {"listed stale, issuer's clean", "leaf", {listing(stale, "leaf")}, {own}, 0, 0},
        {"held stale, issuer's clean",
         "leaf",
         {withEntry(pki, stale, "signer", "leaf", CRL_REASON_CERTIFICATE_HOLD, "ca")},
         {own},
         0,
         0},
        {"listed early, issuer's clean", "leaf", {listing(early, "leaf")}, {own}, 0, 0},
        // Every delta at hand counts against, with its base or without.
        {"delta listed alone, issuer's clean", "leaf", {listing(delta, "leaf")}, {own}, revoked, 0},
        // A revoked signer's lists count neither way.
        {"listed, signer revoked by the issuer", "leaf", {listing(clean, "leaf")}, {ownListingSigner}, 0, 0},
        {"listed, signer revoked by the issuer for some reasons",
         "leaf",
         {listing(clean, "leaf")},
         {ownListingSignerForSomeReasons},
         undetermined,
         undetermined},

        {"listed", "signer", {listing(clean, "signer")}, {}, revoked, revoked},
        {"listed, issuer's clean", "signer", {listing(clean, "signer")}, {own}, revoked, revoked},
        {"clean", "signer", {clean}, {}, 0, 0},
        {"clean, issuer's clean", "signer", {clean}, {own}, 0, 0},
        {"issuer's clean", "signer", {}, {own}, 0, 0},
        {"issuer's listing", "signer", {}, {ownListingSigner}, revoked, revoked},
        {"clean, issuer's listing", "signer", {clean}, {ownListingSigner}, revoked, 0},
        {"delta listed, issuer's clean", "signer", {base, listing(delta, "signer")}, {own}, revoked, revoked},
        {"unannounced delta listed, issuer's clean",
         "signer",
         {clean, listing(delta, "signer")},
         {own},
         revoked,
         0},

        // The issuer's list for another partition is out of scope too.
        {"listed in another partition of the issuer's, clean, issuer's clean",
         "leaf",
         {clean},
         {ownPartition("leaf"), own},
         0,
         0},
        {"listed in another partition of the issuer's, issuer's clean",
         "plain",
         {},
         {ownPartition("plain"), own},
         0,
         0},

        // An indirect list is out of the scope of a point that does not name its issuer.
        {"listed, issuer's clean", "plain", {listing(clean, "plain")}, {own}, 0, 0},
        {"listed", "plain", {listing(clean, "plain")}, {}, undetermined, undetermined},
    };
    // The `rfc` column is itself put to the test, which keeps the table from resting on a
    // misreading of the standard.
    for (const auto& [what, subject, signers, issuers, code, rfc] : cases) {
        EXPECT_EQ(byRfc5280(subject, signers, issuers), rfc) << subject << ", " << what;
        // openssl was handed each set separately, but the validator gets them in one heap and has
        // to find out by scope and signer which list says what.
        Ders crls = signers;
        crls.insert(crls.end(), issuers.begin(), issuers.end());
        crls.push_back(rootCrl);
        for (const auto& [mode, result] : inEveryMode(pki.certificate(subject), crls))
            EXPECT_EQ(result, code) << subject << ", " << what << ", " << mode << ": "
                                    << method->validationLog;
    }
}

// Every current list in a certificate's scope that lists it revokes it, though a newer complete one of its
// issuer's is clean: for a point named relative to the issuer of its lists (RFC 5280, 4.2.1.13), where the
// certificate names no point, and whatever certificateIssuer an entry of a list that is not indirect names.
TEST_F(Revocation, AListInScopeThatNamesTheCertificateIsNeverOutvoted) {
    // Opens a section of its own for the name, so it has to be the last setting of the point. This
    // is why CRLissuer stands before it for `signersPart`.
    const auto relative = [](const std::string& part) { return "relativename=rdn\n[rdn]\nCN=" + part; };
    const std::string byPart = "crlDistributionPoints=point\n[point]\n";
    const VEXBuffer signer = pki.issue("signer", "root", {"keyUsage=cRLSign"});
    pki.issue("part", "ca", {byPart + relative("part1")});
    pki.issue("signersPart", "ca",
              {byPart + "CRLissuer=dirName:signer\n" + relative("part1") + "\n[signer]\nO=Test\nCN=signer"});
    pki.issue("bare", "ca");
    pki.issue("other", "ca");
    // The leading plus sign tells openssl to put OU into the same RDN as the CN before it, giving
    // one RDN with two values.
    pki.issue("twoValues", "ca", {byPart + relative("p\n+OU=q")});
    // Two hours old and hence earlier than `clean`, so an entry in such a list has a newer
    // complete list against it. That is the situation in which it must still win.
    const auto older = [&](const std::string& extensions, const std::vector<std::string>& names = {}) {
        return pki.crl("ca", {names, extensions, -2 * hours});
    };
    // `extensions` continues the section of the scope and must be empty or start with a line
    // break. An empty name yields the list without an entry.
    const auto signers = [&](const std::string& extensions, const std::string& name, long thisUpdate) {
        const VEXBuffer crl = pki.crl("signer", {{}, scope("indirectCRL=TRUE" + extensions), thisUpdate});
        return name.empty() ? crl : withEntry(pki, crl, "signer", name, CRL_REASON_KEY_COMPROMISE, "ca");
    };
    // The full form of the name that the relative one stands for: the issuer's name followed by
    // one more RDN. openssl ignores the part of a key up to the dot, so "1.CN" is a second CN that
    // does not replace the first.
    const std::string wholePart1 = "fullname=dirName:whole\n[whole]\nO=Test\nCN=ca\n1.CN=part1";
    // A relative name is one RDN, whatever number of values it holds.
    const std::string wholeTwoValues = "fullname=dirName:whole\n[whole]\nO=Test\nCN=ca\n1.CN=p\n+OU=q";
    // Without the plus sign OU becomes an RDN of its own. The name has the same values but another
    // structure, so it is a different point, and a list for it neither revokes `twoValues` nor
    // clears it.
    const std::string flatTwoValues = "fullname=dirName:whole\n[whole]\nO=Test\nCN=ca\n1.CN=p\nOU=q";
    const VEXBuffer clean = pki.crl("ca");
    // The certificate without a point meets partitions on unequal terms: an entry in a partition
    // revokes it, even with no other list at hand, but an entry in a list for authorities does not
    // concern it. In the last row the entry names "other" as the certificate's issuer; as the list
    // is not indirect, that is disregarded and `bare` is revoked.
    const struct {
        const char* what;
        std::string subject;
        Ders crls;
        int code;
    } cases[] = {
        {"relative, listed", "part", {older(scope(relative("part1")), {"part"}), clean}, revoked},
        {"relative, listed by its whole name", "part", {older(scope(wholePart1), {"part"}), clean}, revoked},
        {"relative, clean", "part", {older(scope(relative("part1"))), clean}, 0},
        {"relative of two values, listed",
         "twoValues",
         {older(scope(relative("p\n+OU=q")), {"twoValues"}), clean},
         revoked},
        {"relative of two values, listed by its whole name",
         "twoValues",
         {older(scope(wholeTwoValues), {"twoValues"}), clean},
         revoked},
        {"relative of two values, listed by the name of an RDN each",
         "twoValues",
         {older(scope(flatTwoValues), {"twoValues"}), clean},
         0},
        {"relative of two values, clean by the name of an RDN each",
         "twoValues",
         {older(scope(flatTwoValues))},
         undetermined},
        {"relative, listed in another partition",
         "part",
         {older(scope(relative("part2")), {"part"}), clean},
         0},
        {"relative, the signer's, listed",
         "signersPart",
         {signers('\n' + relative("part1"), "signersPart", -2 * hours), signers("", "", -hours)},
         revoked},
        {"relative, the signer's, clean",
         "signersPart",
         {signers('\n' + relative("part1"), "", -2 * hours), signers("", "", -hours)},
         0},
        {"relative, the signer's, listed in another partition",
         "signersPart",
         {signers('\n' + relative("part2"), "signersPart", -2 * hours), signers("", "", -hours)},
         0},
        {"no point, listed in a partition",
         "bare",
         {older(scope("fullname=URI:http://other.example/"), {"bare"}), clean},
         revoked},
        {"no point, clean partition", "bare", {older(scope("fullname=URI:http://other.example/")), clean}, 0},
        {"no point, listed in a partition alone",
         "bare",
         {older(scope("fullname=URI:http://other.example/"), {"bare"})},
         revoked},
        {"no point, listed in a list for authorities",
         "bare",
         {older(scope("onlyCA=TRUE"), {"bare"}), clean},
         0},
        {"moved to another issuer by a list that is not indirect",
         "bare",
         {withEntry(pki, clean, "ca", "bare", CRL_REASON_KEY_COMPROMISE, "other")},
         revoked},
    };
    for (const auto& [what, subject, crls, code] : cases) {
        // The signer is offered in every row, though just the `signersPart` rows have lists that
        // need it.
        Ders all = crls;
        all.push_back(rootCrl);
        EXPECT_EQ(validateWith(all, pki.certificate(subject), {signer}), code)
            << what << ": " << method->validationLog;
    }
}

// A source hands out its lists for users and for authorities separately. The certificate in
// question is an authority, and the entry that revokes it is put first into one kind and then into
// the other, with a clean list in the opposite kind. In the last row a list for authorities alone
// is enough for 0.
TEST_F(Revocation, AnAuthorityIsLookedUpInBothKindsOfList) {
    const VEXBuffer listing = pki.crl("root", {{"ca"}, "", -2 * hours});
    const struct {
        Ders crls, arls;
        int code;
    } cases[] = {{{rootCrl}, {listing}, revoked}, {{listing}, {rootCrl}, revoked}, {{}, {rootCrl}, 0}};
    for (const auto& [crls, arls, code] : cases) {
        ScriptedSource source;
        source.crls = ScriptedSource::giving(crls);
        source.arls = ScriptedSource::giving(arls);
        use(inMemory({root}), nullptr, {&source});
        EXPECT_EQ(validateChain({ca, root}), code);
    }
}

// Runs after a list has been decoded and changes a value in the object, so that it no longer
// agrees with the bytes that were signed. The cast holds because the hook is installed on
// `tbsCertList` and nowhere else.
void setOldThisUpdate(VEXASNObject* signedPart, VEXASNCBuffer& /*in*/, int /*status*/) {
    static_cast<VEXASNTBSCertList*>(signedPart)
        ->thisUpdate.set_value(VEXASNUTCDateTime{2020, 1, 1, 0, 0, 0, 0});
}

TEST_F(Revocation, ACrlCountsOnlyWithTheValuesThatItsIssuerSigned) {
    // Makes a source's callback that decodes the list afresh at each call and passes the new
    // container to the caller.
    const auto readWith = [crl = rootCrl](VEXASNObject::PostreadHook hook) {
        return [crl, hook] {
            auto crls = std::make_unique<VEXASNCRLContainer>(VEX_OWNED);
            auto* read = new VEXASNCertificateList;
            crls->push_back(read);
            // The hook has to be in place before the decoding starts, since that is when it is
            // called.
            read->tbsCertList.set_postread(hook);
            VEXASNUtility::setDEREncoding(crl.get(), *read);
            return crls.release();
        };
    };
    // The row without a hook is the control: it takes the same route through decoding and gives 0,
    // so the mismatch in the second row comes from the altered date alone.
    const std::pair<VEXASNObject::PostreadHook, int> cases[] = {
        {nullptr, 0}, {setOldThisUpdate, VEXVAL_ERR_SIGNATURE_MISMATCH}};
    for (const auto& [hook, code] : cases) {
        ScriptedSource source;
        source.crls = readWith(hook);
        use(inMemory({root}), nullptr, {&source});
        EXPECT_EQ(validate(ca), code) << method->validationLog;
    }
}

// A failing source must neither abort the validation nor spoil what others provide. The broken one
// throws for one kind of list and returns null for the other, and it serves as the certificate
// source too; alone it leaves the status open, and beside a working source the result is 0.
TEST_F(Revocation, ASourceThatFailsCountsAsHavingNothing) {
    ScriptedSource broken;
    broken.crls = ScriptedSource::failing;
    broken.arls = []() -> VEXASNCRLContainer* { return nullptr; };
    use(inMemory({root}), &broken, {&broken});
    EXPECT_EQ(validate(ca), undetermined);
    use(inMemory({root}), &broken, {&broken, inMemory({}, {rootCrl})});
    EXPECT_EQ(validate(ca), 0);

    ScriptedSource locked;
    locked.crls = []() -> VEXASNCRLContainer* {
        throw VEXDBException(VEX_HERE, VEXDB_ERR_DB_LOCK_FAILED, "busy");
    };
    // Two sources fail with different errors, the broken one first. The log is expected to hold
    // the error of the first and not that of the second.
    use(inMemory({root}), nullptr, {&broken, &locked});
    EXPECT_EQ(validate(ca), undetermined);
    EXPECT_THAT(method->validationLog.c_str(),
                testing::AllOf(HasSubstr("VEXDB_ERR_DB_CORRUPTION"), testing::Not(HasSubstr("LOCK"))));
}

// Lack of memory is the exception to the preceding test: it says nothing about the source, so it
// has to reach the caller and not be turned into an undetermined status.
TEST_F(Revocation, ASourceThatRunsOutOfMemoryEndsTheValidation) {
    ScriptedSource exhausted;
    exhausted.crls = []() -> VEXASNCRLContainer* { throw std::bad_alloc(); };
    use(inMemory({root}), nullptr, {&exhausted});
    EXPECT_THROW(validate(ca), std::bad_alloc);
}

// The source has nothing but a list under the certificate's distribution point, so revoked can
// come about only if the source is asked for that address. The list carries the same address in
// its scope, as it would otherwise be out of scope. The leaf hangs directly from the root, so no
// other certificate needs a status.
TEST_F(Revocation, TheSourcesAreAskedForADistributionPoint) {
    const std::string uri = "URI:ldap://directory.example/cn=part";
    const VEXBuffer leaf = pki.issue("leaf", "root", {"crlDistributionPoints=" + uri});
    ScriptedSource directory;
    directory.atUri = ScriptedSource::giving({pki.crl("root", {{"leaf"}, scope("fullname=" + uri)})});
    use(inMemory({root}), nullptr, {&directory});
    EXPECT_EQ(validate(leaf), revoked);
}

class Online : public Revocation {
protected:
    // The sources have the root's CRL and these.
    void useClients(const Ders& crls = {}) {
        Ders all = crls;
        all.push_back(rootCrl);
        use(inMemory({root}), inMemory({ca}), {inMemory({}, all)});
        // Each call creates new clients, so a proxy has to be set after this call and again after
        // the next one.
        method->crlClient = new VEXHttpCRLClient(maxPayload, timeout);
        method->ocspClient = new VEXOcspClient(maxPayload, true, timeout);
    }

    // Rewrites the responder's index and then sets up the responder with it. `signer` must have
    // been issued already, because its certificate and key are named as files, and certificates
    // issued after this call are unknown to the index.
    void answerAs(const std::string& signer, const std::vector<std::string>& revokedNames) {
        pki.writeIndex("status", revokedNames);
        web.setResponder("ocsp",
                         "-index status -CA ca.pem -rsigner " + signer + ".pem -rkey " + signer + ".key");
    }

    // Declared before the strings below, whose initializers ask it for addresses.
    const WebServer web{pki};
    // No test provides none.crl, so the first address fails and a list is obtained only if the
    // validator goes on to the second.
    const std::string points =
        "crlDistributionPoints=URI:" + web.url("none.crl") + ",URI:" + web.url("ca.crl");
    const std::string responder = "authorityInfoAccess=OCSP;URI:" + web.responderUrl("ocsp");
};

// `held` is what the sources have beside the root's list, and `served` is what the address of the
// certificate yields. The file for the delta stays in place for all rows, but it is reached only
// through the freshestCRL extension of `base`.
TEST_F(Online, CrlsAndTheirDeltasAreFetchedWhenTheSourcesFallShort) {
    const VEXBuffer leaf = pki.issue("leaf", "ca", {points});
    const auto [base, delta] = withDelta(web.url("delta.crl"), {"leaf"});
    pki.write("delta.crl", delta);
    // Issued before the others, as its thisUpdate says.
    const VEXBuffer lapsed = pki.crl("ca", {{}, "", -2 * days, -days});
    const VEXBuffer clean = pki.crl("ca"), listing = pki.crl("ca", {{"leaf"}});
    // A clean current list at hand settles the matter, so the listing that is served goes unread
    // and the result is 0; a lapsed one does not, and the address is asked. With `base` at hand,
    // the delta it leads to revokes the leaf although the list served for the point is clean.
    // Anything unusable, such as another issuer's list or a web page, leaves the status
    // undetermined.
    const struct {
        Ders held;
        VEXBuffer served;
        int code;
    } cases[] = {
        {{}, clean, 0},
        {{}, listing, revoked},
        {{}, base, revoked},
        {{base}, clean, revoked},
        {{}, forged(clean), VEXVAL_ERR_SIGNATURE_MISMATCH},
        {{}, Pki::indefiniteForms(listing).at(0).der, revoked},
        {{}, pki.withOuterAlgorithm(listing, "300b06092a864886f70d01010b", "sha256", "ca"), undetermined},
        {{}, rootCrl, undetermined},
        {{}, bytes("<html>"), undetermined},
        {{clean}, listing, 0},
        {{lapsed}, clean, 0},
    };
    for (const auto& [held, served, code] : cases) {
        pki.write("ca.crl", served);
        useClients(held);
        EXPECT_EQ(validate(leaf), code) << method->validationLog;
    }
}

TEST_F(Online, ThePointOfANamedIssuerIsVisitedThoughTheIssuersOwnListsSettleTheStatus) {
    // An authority, so that a list of the issuer's for users only leaves its status open.
    const VEXBuffer signer = pki.issueCA("signer", "ca");
    const VEXBuffer leaf =
        pki.issue("leaf", "ca",
                  {"crlDistributionPoints=point\n[point]\nfullname=URI:" + web.url("signer.crl") +
                   "\nCRLissuer=dirName:signer\n[signer]\nO=Test\nCN=signer"});
    const VEXBuffer clean = pki.crl("signer", {{}, scope("indirectCRL=TRUE")});
    const VEXBuffer listing = withEntry(pki, clean, "signer", "leaf", CRL_REASON_KEY_COMPROMISE, "ca");
    const VEXBuffer own = pki.crl("ca"), ownForUsers = pki.crl("ca", {{}, scope("onlyuser=TRUE")});
    // The signer's deltas are where its lists send us, as the issuer's are.
    const std::string number = pki.run("tr -d '\\n' <crlnumber");
    const VEXBuffer base = pki.crl(
        "signer", {{},
                   "freshestCRL=URI:" + web.url("signer-delta.crl") + '\n' + scope("indirectCRL=TRUE"),
                   -3 * hours});
    const VEXBuffer delta = pki.crl(
        "signer",
        {{}, "deltaCRL=critical,ASN1:INTEGER:0x" + number + '\n' + scope("indirectCRL=TRUE"), -2 * hours});
    // The base and the delta each come in variants with an entry for the leaf: the base can hold
    // it, and the delta can lift that hold or revoke the leaf outright.
    const VEXBuffer holding = withEntry(pki, base, "signer", "leaf", CRL_REASON_CERTIFICATE_HOLD, "ca");
    const VEXBuffer lifting = withEntry(pki, delta, "signer", "leaf", CRL_REASON_REMOVE_FROM_CRL, "ca");
    const VEXBuffer listingDelta = withEntry(pki, delta, "signer", "leaf", CRL_REASON_KEY_COMPROMISE, "ca");
    // The issuer's own clean list would be enough for 0, yet the signer's address is still
    // visited, so a served listing revokes. A useless answer from there, such as the root's list,
    // does no harm to what the issuer's list has settled. In the row with `holding` the result 0
    // takes two fetches: the list that holds the leaf, then the delta that lifts the hold.
    const struct {
        Ders held;
        VEXBuffer served, servedDelta;
        int code;
    } cases[] = {
        {{}, listing, delta, revoked},
        {{own}, listing, delta, revoked},
        {{own}, clean, delta, 0},
        {{own}, rootCrl, delta, 0},
        {{own}, holding, lifting, 0},
        {{own}, base, listingDelta, revoked},
        // A list counts for the certificate only once its signer is found good.
        {{ownForUsers, clean}, listing, delta, revoked},
        // Where only a list of a signer whose status stays open passes it, the issuer's stale word against it
        // is heard.
        {{pki.crl("ca", {{"leaf"}, scope("onlyuser=TRUE"), -2 * days, -days}), clean}, clean, delta, revoked},
    };
    for (const auto& [held, served, servedDelta, code] : cases) {
        pki.write("signer.crl", served);
        pki.write("signer-delta.crl", servedDelta);
        useClients(held);
        EXPECT_EQ(validate(leaf, {signer}), code) << method->validationLog;
    }
}

// Once the lists at hand revoke the certificate no address is asked, and none twice, though the certificate
// and the signer of its CRLs share it.
TEST_F(Online, TheAddressOfANamedIssuerIsAskedOnceAndOnlyWhileTheCertificateStandsRevokedByNone) {
    const std::string point = "crlDistributionPoints=point\n[point]\nfullname=URI:" + web.url("signer.crl") +
                              "\nCRLissuer=dirName:signer\n[signer]\nO=Test\nCN=signer";
    const VEXBuffer signer = pki.issue("signer", "ca", {"keyUsage=cRLSign\n" + point});
    const VEXBuffer leaf = pki.issue("leaf", "ca", {point});
    const VEXBuffer clean = pki.crl("signer", {{}, scope("indirectCRL=TRUE")});
    const VEXBuffer listing = withEntry(pki, clean, "signer", "leaf", CRL_REASON_KEY_COMPROMISE, "ca");
    // `own` is older than `ownDelta`, which names the leaf. Together they revoke it from what is
    // at hand, so that row expects no request at all.
    const VEXBuffer own = pki.crl("ca", {{}, "", -2 * hours}),
                    ownDelta = pki.crl("ca", {{"leaf"}, deltaOver(2)}),
                    ownListingSigner = pki.crl("ca", {{"signer"}});
    const struct {
        Ders held;
        VEXBuffer served;
        int code;
        std::size_t asked;
    } cases[] = {
        {{own}, clean, 0, 1},
        {{own}, listing, revoked, 1},
        {{own, ownDelta}, clean, revoked, 0},
        // The lists of a revoked signer settle nothing.
        {{ownListingSigner, clean}, listing, 0, 1},
    };
    for (const auto& [held, served, code, asked] : cases) {
        pki.write("signer.crl", served);
        // A new proxy for each row, so its log counts the requests of this row alone. It has to be
        // set on the client after `useClients`, which replaces the client.
        const Proxy proxy;
        useClients(held);
        method->crlClient->setProxy("127.0.0.1", proxy.port());
        EXPECT_EQ(validate(leaf, {signer}), code) << method->validationLog;
        const std::string log = proxy.log();
        std::size_t times = 0;
        // Counts every mention of the list in the log. The leaf and its signer share the address,
        // so asking once for each of them would show up as 2 instead of 1.
        for (auto at = log.find("signer.crl"); at != std::string::npos; at = log.find("signer.crl", at + 1))
            ++times;
        EXPECT_EQ(times, asked) << log;
    }
}

TEST_F(Online, OnlyVerifiedCertificatesAndCrlsAreFollowed) {
    const VEXBuffer leaf = pki.issue("leaf", "ca", {points});
    // Just the base of the pair is served, and forged. Its freshestCRL extension points to
    // delta.crl, which makes a request for that name the sign that an unverified list was
    // followed.
    pki.write("ca.crl", forged(withDelta(web.url("delta.crl"), {}).first));
    const Proxy proxy;
    useClients();
    method->crlClient->setProxy("127.0.0.1", proxy.port());
    // The forged leaf goes first because the log of the proxy grows: after the genuine leaf has
    // been validated, ca.crl is in it and its absence could no longer be shown.
    EXPECT_EQ(validate(forged(leaf)), VEXVAL_ERR_SIGNATURE_MISMATCH);
    EXPECT_THAT(proxy.log(), testing::Not(HasSubstr("ca.crl")));
    EXPECT_EQ(validate(leaf), VEXVAL_ERR_SIGNATURE_MISMATCH);
    EXPECT_THAT(proxy.log(), testing::AllOf(HasSubstr("ca.crl"), testing::Not(HasSubstr("delta.crl"))));
}

// Besides the issuer itself, a signer has to be issued by the same authority, be within its
// validity and have the purpose of OCSP signing. The signers that lead to undetermined each miss
// something: `leaf` the purpose, `retired` the validity, `foreign` and `root` the right issuer.
TEST_F(Online, AnOcspAnswerCountsOnlyFromTheIssuerOrItsDelegate) {
    const VEXBuffer leaf = pki.issue("leaf", "ca", {responder});
    pki.issue("delegate", "ca", {"extendedKeyUsage=OCSPSigning"});
    pki.issue("retired", "ca", {"extendedKeyUsage=OCSPSigning", -2 * days, -days});
    pki.issue("foreign", "root", {"extendedKeyUsage=OCSPSigning"});
    useClients();
    const struct {
        std::string signer;
        std::vector<std::string> revokedNames;
        int code;
    } cases[] = {
        {"ca", {}, 0},
        {"ca", {"leaf"}, revoked},
        {"delegate", {}, 0},
        {"leaf", {}, undetermined},
        {"retired", {}, undetermined},
        {"foreign", {}, undetermined},
        {"root", {}, undetermined},
    };
    for (const auto& [signer, revokedNames, code] : cases) {
        answerAs(signer, revokedNames);
        EXPECT_EQ(validate(leaf), code) << signer << ": " << method->validationLog;
        EXPECT_EQ(unchecked(), code == undetermined ? "leaf " : "");
    }
    answerAs("ca", {});
    // Issued after the index was written, so the responder does not know the certificate and its
    // answer cannot settle the status.
    EXPECT_EQ(validate(pki.issue("unheard", "ca", {responder})), undetermined);
    // `-badsig` makes openssl spoil the signature of its answer. The signer is the issuer itself,
    // so the signature is all that stands in the way of 0.
    web.setResponder("ocsp", "-index status -CA ca.pem -rsigner ca.pem -rkey ca.key -badsig");
    EXPECT_EQ(validate(leaf), undetermined);
}

// Whatever the list that names it: the delegate says that the certificate is revoked, and is believed only
// where no list names it.
TEST_F(Online, ADelegateNamedByACrlIsNotBelieved) {
    const VEXBuffer leaf = pki.issue("leaf", "ca", {responder});
    pki.issue(
        "delegate", "ca",
        {"extendedKeyUsage=OCSPSigning\n"
         "crlDistributionPoints=point\n[point]\nCRLissuer=dirName:signer\n[signer]\nO=Test\nCN=signer"});
    const VEXBuffer signer = pki.issue("signer", "ca", {"keyUsage=cRLSign"});
    // The code tells whether the delegate was believed. If it was, the leaf is revoked; if not,
    // the lists decide, and they give 0 for a clean one and the code for expiry where the stale
    // list is the only one of the issuer.
    const VEXBuffer clean = pki.crl("ca"), stale = pki.crl("ca", {{"delegate"}, "", -2 * days, -days});
    const auto bySigner = [&](long thisUpdate, long nextUpdate) {
        return withEntry(pki, pki.crl("signer", {{}, scope("indirectCRL=TRUE"), thisUpdate, nextUpdate}),
                         "signer", "delegate", CRL_REASON_KEY_COMPROMISE, "ca");
    };
    answerAs("delegate", {"leaf"});
    const struct {
        const char* what;
        Ders held;
        int code;
    } cases[] = {
        {"named by none", {clean}, revoked},
        {"named by the issuer", {pki.crl("ca", {{"delegate"}})}, 0},
        {"named by the issuer's stale list", {stale}, VEXVAL_ERR_CRL_EXPIRED},
        {"named by the signer", {clean, bySigner(-hours, days)}, 0},
        {"named by the signer's stale list", {clean, bySigner(-2 * days, -days)}, 0},
    };
    for (const auto& [what, held, code] : cases) {
        useClients(held);
        EXPECT_EQ(validate(leaf, {signer}), code) << what << ": " << method->validationLog;
    }
    // Now the delegate calls the leaf good, and the list names them both. Its word must not cover
    // up what the list says about the leaf.
    answerAs("delegate", {});
    useClients({pki.crl("ca", {{"leaf", "delegate"}})});
    EXPECT_EQ(validate(leaf), revoked);
}

TEST_F(Online, OcspComesBeforeCrlsWhichStandInForIt) {
    const VEXBuffer leaf = pki.issue("leaf", "ca", {responder});
    useClients({pki.crl("ca")});
    // No responder has been set up yet, so OCSP yields nothing and the clean list gives 0. Once
    // the responder says revoked, the same list no longer helps.
    EXPECT_EQ(validate(leaf), 0);
    answerAs("ca", {"leaf"});
    EXPECT_EQ(validate(leaf), revoked);
}

// A good answer may be replayed for as long as it is valid; what a current CRL at hand revokes stays
// revoked. No address is asked for it.
TEST_F(Online, AGoodAnswerDoesNotOutvoteACurrentCrlAtHand) {
    const VEXBuffer leaf = pki.issue("leaf", "ca", {responder + '\n' + points});
    // The listing is a day old and the replayed answer below six days, though still valid for
    // another day. The answer thus predates the revocation without being out of date.
    const VEXBuffer listing = pki.crl("ca", {{"leaf"}, "", -days}), clean = pki.crl("ca", {{}, "", -days});
    const VEXBuffer stale = pki.crl("ca", {{"leaf"}, "", -2 * days, -days});
    answerAs("ca", {});
    const struct {
        const char* what;
        Ders held;
        int code;
    } cases[] = {
        {"listed", {listing}, revoked},
        {"listed by a list that is not current", {stale}, 0},
        {"clean", {clean}, 0},
        {"none", {}, 0},
    };
    for (const auto& [what, held, code] : cases) {
        const Proxy proxy;
        useClients(held);
        method->crlClient->setProxy("127.0.0.1", proxy.port());
        EXPECT_EQ(validate(leaf), code) << what << ": " << method->validationLog;
        // The CRL client goes through this proxy, so any fetched list would appear here by its
        // ending. The status is settled by the answer and the lists at hand, even when none are at
        // hand.
        EXPECT_THAT(proxy.log(), testing::Not(HasSubstr(".crl"))) << what;
    }
    const VEXBuffer replayed = answerFromCa(pki, "leaf", V_OCSP_CERTSTATUS_GOOD, -6 * days, days);
    EXPECT_EQ(validateWith({rootCrl, listing}, leaf, {}, new Replaying(replayed)), revoked);
    EXPECT_EQ(validateWith({rootCrl, clean}, leaf, {}, new Replaying(replayed)), 0);
}

// Only a delta can lift a hold, so beside a good answer the deltas of a list at hand that holds the
// certificate are fetched; a good answer never leaves it worse off than no answer.
TEST_F(Online, AHoldThatADeltaLiftsStaysLiftedBesideAGoodAnswer) {
    const VEXBuffer leaf = pki.issue("leaf", "ca", {responder});
    // The delta names nobody. The holding and the lifting list are made from this pair by adding
    // one entry each, so the delta still refers to the number of the base.
    const auto [base, delta] = withDelta(web.url("delta.crl"), {});
    const VEXBuffer holding = withEntry(pki, base, "ca", "leaf", CRL_REASON_CERTIFICATE_HOLD);
    const VEXBuffer lifting = withEntry(pki, delta, "ca", "leaf", CRL_REASON_REMOVE_FROM_CRL);
    // Serving something that is no list shows where the lift comes from: it still works with the
    // lifting delta at hand, and fails with the hold alone. "none" names no certificate that was
    // issued, so that row does without an answer.
    const struct {
        const char* what;
        Ders held;
        VEXBuffer served;
        const char* responding;
        int code;
    } cases[] = {
        {"lifted by the delta served", {holding}, lifting, "ca", 0},
        {"lifted by the delta served, no answer", {holding}, lifting, "none", 0},
        {"lifted by the delta at hand", {holding, lifting}, bytes("<html>"), "ca", 0},
        {"held by the delta served", {holding}, delta, "ca", revoked},
        {"no delta served", {holding}, bytes("<html>"), "ca", revoked},
    };
    for (const auto& [what, held, served, responding, code] : cases) {
        pki.write("delta.crl", served);
        answerAs(responding, {});
        useClients(held);
        EXPECT_EQ(validate(leaf), code) << what << ": " << method->validationLog;
    }
}

TEST_F(Online, NoCertificateAnswersForItself) {
    for (const char* purposes : {"OCSPSigning", "serverAuth,OCSPSigning"}) {
        // Issued in each round under the same name with other purposes, and before `answerAs`,
        // which uses its certificate and key files. It would qualify as a delegate of `ca` for any
        // other certificate.
        const VEXBuffer responding =
            pki.issue("responding", "ca", {"extendedKeyUsage=" + std::string(purposes) + '\n' + responder});
        useClients();
        // The certificate vouches for itself, which must leave its status open. The same answer
        // signed by `ca` gives 0, so the purposes alone do not stand in the way.
        answerAs("responding", {});
        EXPECT_EQ(validate(responding), undetermined) << purposes << ": " << method->validationLog;
        answerAs("ca", {});
        EXPECT_EQ(validate(responding), 0) << purposes << ": " << method->validationLog;
    }
}

TEST_F(Revocation, AnOcspAnswerMustBeCurrentAndAboutTheCertificate) {
    const VEXBuffer leaf = pki.issue("leaf", "ca", {"authorityInfoAccess=OCSP;URI:http://unused.example/"});
    pki.issue("other", "ca");
    constexpr int good = V_OCSP_CERTSTATUS_GOOD;
    // An answer without nextUpdate counts while it is fresh: one whose thisUpdate lies minutes
    // ahead passes, which allows for clocks that differ, and one from a day ago is too old. One
    // that starts hours ahead is refused like an expired one. An outdated answer has its own code
    // depending on whether it said good or revoked.
    const struct {
        VEXBuffer answer;
        int code;
    } cases[] = {
        {answerFromCa(pki, "leaf", good, -days, days), 0},
        {answerFromCa(pki, "leaf", good, minutes, {}), 0},
        {answerFromCa(pki, "leaf", good, -days, -minutes), VEXVAL_ERR_OCSP_OLDBUTGOOD},
        {answerFromCa(pki, "leaf", good, -days, {}), VEXVAL_ERR_OCSP_OLDBUTGOOD},
        {answerFromCa(pki, "leaf", good, hours, days), VEXVAL_ERR_OCSP_OLDBUTGOOD},
        {answerFromCa(pki, "leaf", V_OCSP_CERTSTATUS_REVOKED, -days, -minutes),
         VEXVAL_ERR_OCSP_OLDBUTREVOKED},
        {answerFromCa(pki, "other", good, -days, days), undetermined},
        {unhex("30030a0103"), undetermined},  // tryLater
    };
    for (const auto& [answer, code] : cases) {
        // `ca` is the trust anchor here, so the leaf is the only certificate whose status is
        // needed, and with no CRL source the answer alone decides.
        use(inMemory({ca}), nullptr);
        method->ocspClient = new Replaying(answer);
        EXPECT_EQ(validate(leaf), code) << method->validationLog;
    }
}

using ValidatorThreads = Online;

// Several threads validate at once, each with its own duplicate, while sources, clients and log
// belong to the one method that the duplicates share.
TEST_F(ValidatorThreads, DuplicatesReportToTheOneMethod) {
    constexpr int threads = 4, rounds = 5;
    const VEXBuffer leaf = pki.issue("leaf", "ca", {points}), bad = pki.issue("bad", "ca", {points});
    pki.write("ca.crl", pki.crl("ca", {{"bad"}}));
    useClients();
    std::vector<std::unique_ptr<VEXValidator>> copies;
    for (int i = 0; i < threads; ++i)
        copies.emplace_back(validator->duplicate());
    // The original goes before the threads start, so the duplicates have to work without it.
    validator.reset();
    onThreads(threads, [&](int i) {
        for (int round = 0; round < rounds; ++round) {
            // Each validation decodes a certificate object of its own, so that the threads share
            // no more than the method and the buffers that they read.
            EXPECT_EQ(copies[i]->validateCertificate(*vex::decoded<VEXASNx509Certificate>(leaf), nullptr), 0);
            EXPECT_EQ(copies[i]->validateCertificate(*vex::decoded<VEXASNx509Certificate>(bad), nullptr),
                      revoked);
        }
    });
    const std::string_view log = method->validationLog.view();
    // The threads carry out 4 * 5 = 20 rounds with two validations each, and 20 lines are
    // expected: one for each round, which fits a line for the revoked certificate and none for the
    // good one. Lost or torn lines would change the count.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), threads * rounds);
}

}  // namespace
