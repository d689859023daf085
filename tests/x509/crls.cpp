/*
 * Checks how two objects for an X.509 certificate revocation list read, search, change and write
 * it: the working form, which holds the revoked entries as one run of octets, and the full form
 * (the `Ex` types), which holds an object for each entry. Most tests build an encoding as hex,
 * decode it into one or both forms, perhaps change a value by a setter, a hook or a raw pointer,
 * and compare what is written with the expected hex. The rule under test is that the octets come
 * back as they were read while the values are unchanged, and as the DER of the values once one has
 * changed. Other tests take lists issued through `Pki`, or have the openssl tool verify one built
 * here. The hook tests share the global `changeOnce`, which has to be set just before the write
 * that consumes it.
 */
#include <vex/zrt.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/asn1.h"
#include "support/errors.h"
#include "support/freedmemory.h"
#include "support/pki.h"
#include "support/x509.h"

namespace {

using namespace test;
using testing::HasSubstr;

constexpr unsigned long reasonCode[] = {2, 5, 29, 21};
// A whole UTCTime element: tag 17, length 0d for the 13 characters, then 2020-01-01 00:00:00.
// Tests that set this same date again rely on it being equal to the value read.
const std::string date = "170d" + hex(bytes("200101000000Z"));
const std::string laterDate = "170d" + hex(bytes("210101000000Z"));

// `serial` is the content of the INTEGER in hex and is taken as given, so needless leading octets,
// or no octets at all, can be put in. `rest` replaces the date too, so a caller that adds
// extensions has to pass the date along with them.
std::string entry(const std::string& serial, const std::string& rest = date) {
    return element("30", element("02", serial) + rest);
}

/// A signed part with this after its thisUpdate.
std::string signedPart(const std::string& rest) {
    // The algorithm identifier, an empty issuer name and a fixed thisUpdate. There is no version
    // and no nextUpdate, so `rest` starts at the revoked entries, or at the [0] extensions if
    // there are none.
    return element("30",
                   "300506032b6570"
                   "3000" +
                       date + rest);
}

// A hook is handed the base class, so the cast is right only if `SignedPart` is the very type on
// which the hook is set. A mismatch would compile and be undefined behaviour.
template <class SignedPart>
void setLaterThisUpdate(VEXASNObject* signedPart, VEXASNCBuffer& /*in*/, int /*status*/) {
    static_cast<SignedPart*>(signedPart)->thisUpdate.set_value(VEXASNUTCDateTime{2021, 1, 1, 0, 0, 0, 0});
}

// Has to be set on the whole list, not on its signed part, because of the cast. It needs at least
// one entry to delete.
void dropFirstEntry(VEXASNObject* crl, VEXASNCBuffer& /*in*/, int /*status*/) {
    static_cast<VEXASNCertificateListEx*>(crl)->tbsCertList.revokedCertificates.delete_child(0);
}

void observe(VEXASNObject* /*object*/, VEXASNCBuffer& /*in*/, int /*status*/) {}

/// The entry that is found, "none", or the failure.
std::string search(const VEXASNTBSCertList& list, const std::string& serial) {
    // The number is decoded from the given octets instead of being set as a value, so that a
    // search can be made with a spelling that DER would not use.
    VEXASNInteger number;
    EXPECT_EQ(decode(number, element("02", serial)), 0);
    // Filled beforehand with an entry that no test looks for. If the search finds nothing or
    // throws, `found` must still be this entry, which is checked below.
    VEXASNRevokedCertificate found;
    EXPECT_EQ(decode(found, entry("77")), 0);
    bool isRevoked = false;
    // `isRevoked` stays false when the call throws, so the status is what tells a failed search
    // from one that found nothing.
    const int status =
        thrownBy<VEXASNException>([&] { isRevoked = list.findRevokedCertificate(number, found); }).getError();
    if (isRevoked)
        return der(found);
    EXPECT_EQ(der(found), entry("77"));
    return status == 0 ? "none" : failure(status);
}

TEST(Crl, BothFormsReadWhatOpensslIssues) {
    Pki pki;
    pki.issueRoot("root");
    pki.issue("first", "root");
    pki.issue("second", "root");
    VEXASNCertificateList working;
    VEXASNCertificateListEx full;
    // The same two objects read all three lists. The empty one comes between two with entries, so
    // entries left over from the round before would show.
    for (const auto& revoked : {std::vector<std::string>{"first", "second"}, {}, {"second"}}) {
        const std::string encoding = hex(pki.crl("root", {revoked}));
        EXPECT_EQ(reencoded(working, encoding), encoding);
        EXPECT_EQ(reencoded(full, encoding), encoding);

        const auto& entries = full.tbsCertList.revokedCertificates;
        ASSERT_EQ(entries.get_child_count(), revoked.size());
        // An empty list of entries is left out of the encoding altogether, so the optional member
        // must be absent and not merely empty.
        EXPECT_EQ(working.tbsCertList.revokedCertificates.is_present(), !revoked.empty());
        ASSERT_EQ(working.tbsCertList.crlExtensions.get_child_count(), 1U);
        EXPECT_TRUE(working.tbsCertList.crlExtensions.inner[0]->extnID.is_equal(VEXASNOID::VALUE_CRLNumber));
        EXPECT_EQ(search(working.tbsCertList, "1001"), "none");
        // The certificate "second" is last in both lists that have entries, so the result of the
        // search in the working form is compared with the last entry that the full form decoded.
        EXPECT_EQ(search(working.tbsCertList, "1003"),
                  revoked.empty() ? "none" : der(*entries[revoked.size() - 1]));
    }
}

TEST(Crl, BothFormsWriteBackWhatOpensslSignedThoughDerWouldNot) {
    Pki pki;
    pki.issueRoot("root");
    pki.issue("leaf", "root");
    const VEXBuffer issued = pki.spelledOut(pki.crl("root", {{"leaf"}}), "root");
    const std::unique_ptr<VEXASNObject> forms[] = {vex::decoded<VEXASNCertificateList>(issued),
                                                   vex::decoded<VEXASNCertificateListEx>(issued)};
    for (const auto& crl : forms)
        pki.expectWrittenAsSigned(*crl, issued, "root");
}

TEST(Crl, WritesTheOctetsItWasReadFromUntilAValueChanges) {
    const std::string entries = element("30", entry("05") + entry("06"));
    const auto numbered = [](const std::string& flag) {
        return element("a0", element("30", element("30", "0603551d14" + flag + "0403020101")));
    };
    const std::string plain = signedPart(entries + numbered(""));
    // `read` is the signed part as decoded and `der` is the DER of the same values. `substr(2)`
    // drops the tag and keeps the length, so "3081" in front makes a long length of it.
    // `substr(4)` drops both, which is right only while the length takes one octet, that is, below
    // 128.
    const struct {
        const char* what;
        std::string read, der;
    } cases[] = {
        {"DER", plain, plain},
        {"a long length for the entries", signedPart("3081" + entries.substr(2) + numbered("")), plain},
        {"an indefinite signed part", "3080" + plain.substr(4) + "0000", plain},
        {"an explicit FALSE", signedPart(entries + numbered("010100")), plain},
        {"no entries", signedPart(numbered("010100")), signedPart(numbered(""))},
    };
    // An algorithm identifier and a BIT STRING of the single octet bb with no unused bits. Nothing
    // in these tests verifies it, so it can stay the same while the signed part changes.
    const std::string signature = "300506032b6570030200bb";
    VEXASNCertificateList working;
    VEXASNCertificateListEx full;
    for (const auto& [what, read, der] : cases) {
        const std::string whole = element("30", read + signature);
        EXPECT_EQ(reencoded(working, whole), whole) << what;
        // Qualified because the structured binding `der` hides the function of that name inside
        // the loop.
        EXPECT_EQ(test::der(working.tbsCertList), read) << what;
        EXPECT_EQ(reencoded(full, whole), whole) << what;
        EXPECT_EQ(hex(VEXASNUtility::getValuesDEREncoding(working)), element("30", der + signature)) << what;
        EXPECT_EQ(hex(VEXASNUtility::getValuesDEREncoding(full)), element("30", der + signature)) << what;
        // A setter that leaves the value as it was changes nothing that is written.
        for (VEXASNMerinTime* time : {&working.tbsCertList.thisUpdate, &full.tbsCertList.thisUpdate})
            time->set_value(VEXASNUTCDateTime{2020, 1, 1, 0, 0, 0, 0});
        EXPECT_EQ(test::der(working), whole) << what;
        EXPECT_EQ(test::der(full), whole) << what;
        EXPECT_EQ(test::der(working.tbsCertList), read) << what;
    }
    ASSERT_EQ(decode(working, element("30", plain + signature)), 0);
    // The working form is given the content of the SEQUENCE, here one entry without a header
    // around it, and writes the tag and length itself. The expected value below has that header.
    const VEXBuffer other = unhex(entry("07"));
    working.tbsCertList.revokedCertificates.set_value(other.getValue(), other.getLength());
    EXPECT_EQ(der(working), element("30", signedPart(element("30", entry("07")) + numbered("")) + signature));
}

TEST(Crl, BothFormsGiveTheDerOfEntriesInAnotherForm) {
    const std::string inOrder = signedPart(element("30", entry("05") + entry("06")));
    // In turn: a long length on the first entry, an indefinite length on the second, and a serial
    // number whose length 1 is spelled 820001. The last case lists 06 before 05 to show that
    // making DER of the entries keeps their order and does not sort them.
    const std::pair<std::string, std::string> cases[] = {
        {signedPart(element("30", "3081" + entry("05").substr(2) + entry("06"))), inOrder},
        {signedPart(element("30", entry("05") + "3080" + entry("06").substr(4) + "0000")), inOrder},
        {signedPart(element("30", element("30", "0282000106" + date) + entry("05"))),
         signedPart(element("30", entry("06") + entry("05")))},
    };
    for (const auto& [read, values] : cases) {
        VEXASNTBSCertList working;
        VEXASNTBSCertListEx full;
        ASSERT_EQ(decode(working, read), 0) << read;
        ASSERT_EQ(decode(full, read), 0) << read;
        // Decoding does not normalise anything: the odd spelling is still written back, and DER
        // appears only when it is asked for below.
        EXPECT_EQ(der(working), read);
        EXPECT_EQ(hex(VEXASNUtility::getValuesDEREncoding(working)), values) << read;
        EXPECT_EQ(hex(VEXASNUtility::getValuesDEREncoding(full)), values) << read;
    }
}

// The working form passes entries already in DER as they came. Each odd entry here follows one in DER of its
// shape, and is one that the check must leave to decoding: both forms give the same DER of the values, or
// both refuse the entry.
TEST(Crl, TheWorkingFormGivesTheDerOfItsValuesAsTheFullFormDoes) {
    const std::string reason = "300a0603551d1504030a0101",
                      generalized = "180f" + hex(bytes("20500101000000Z"));
    const auto extended = [&](const std::string& serial, const std::string& extension) {
        return entry(serial, date + element("30", extension));
    };
    const auto inTime = [&](const std::string& serial, const std::string& time) {
        return element("30", element("02", serial) + time);
    };
    // `twin` is in DER and `odd` often has the same lengths throughout, so that comparing the
    // layout alone cannot tell them apart. For example 0105 and 0005 are both two octets, but 0005
    // has a needless zero and becomes 05, while ff85 becomes 85 and ff05 has to stay as it is.
    const struct {
        const char* what;
        std::string twin, odd;
    } cases[] = {
        {"a serial number with a needless zero", entry("0105"), entry("0005")},
        {"a serial number with needless ones", entry("ff05"), entry("ff85")},
        {"a serial number with a long length", entry("05"), element("30", "0282000105" + date)},
        {"a date without seconds", entry("05"), inTime("05", "170b" + hex(bytes("2001010000Z")))},
        {"a GeneralizedTime in DER", entry("05"), inTime("06", generalized)},
        {"a GeneralizedTime with a fraction", inTime("05", generalized),
         inTime("06", "1811" + hex(bytes("20500101000000.5Z")))},
        {"a date with a long length", entry("05"), inTime("06", "17810d" + date.substr(4))},
        {"an extension in DER", extended("05", reason), extended("06", reason)},
        {"a criticality FALSE", extended("05", reason), extended("06", "300d0603551d1501010004030a0101")},
        {"a criticality TRUE as 01", extended("05", "300d0603551d150101ff04030a0101"),
         extended("06", "300d0603551d1501010104030a0101")},
        {"a subidentifier that starts with 80", extended("05", reason),
         extended("06", "300b060455801d1504030a0101")},
        {"an identifier of one subidentifier", extended("05", reason),
         extended("06", "300806012804030a0101")},
        {"a constructed value", extended("05", reason), extended("06", "300c0603551d15240504030a0101")},
        {"a value with a long length", extended("05", reason), extended("06", "300b0603551d150481030a0101")},
        {"an extension with a long length", extended("05", reason),
         extended("06", "30810a0603551d1504030a0101")},
        {"no extensions in their list", extended("05", reason), entry("06", date + "3000")},
    };
    // Entries of other layouts between the twin and the odd one, so that the odd one is checked against a
    // layout noted several entries before it, as in a CRL whose entries mix serial lengths and extensions.
    const std::string others = entry("7f0102") + extended("1122334455", reason) +
                               inTime("00ff", generalized) +
                               extended("3344", element("30", "0603551d18" + element("04", generalized)));
    // The full form decodes every entry and so serves as the reference. An odd entry wrongly
    // passed as DER would keep its octets in the working form and make the two differ.
    for (const auto& [what, twin, odd] : cases)
        for (const std::string& list :
             {twin + odd + twin, twin + others + odd + others + twin, others + twin + others + twin + odd}) {
            const std::string read = signedPart(element("30", list));
            VEXASNTBSCertList working;
            VEXASNTBSCertListEx full;
            ASSERT_EQ(decode(working, read), 0) << what;
            ASSERT_EQ(decode(full, read), 0) << what;
            EXPECT_EQ(hex(VEXASNUtility::getValuesDEREncoding(working)),
                      hex(VEXASNUtility::getValuesDEREncoding(full)))
                << what;
        }
    // 0x51 is 81 = 2 * 40 + 1, the identifier 2.1, and is refused, while 0x28 = 40, the identifier
    // 1.0, is among the accepted cases above.
    const std::pair<const char*, std::string> refused[] = {
        {"a date with a letter", inTime("06", "170d" + hex(bytes("20010100000AZ")))},
        {"an identifier of one subidentifier under the last root", extended("06", "300806015104030a0101")},
    };
    for (const auto& [what, odd] : refused) {
        const std::string read = signedPart(element("30", entry("05") + odd));
        VEXASNTBSCertList working;
        VEXASNTBSCertListEx full;
        // The working form does not look inside the entries when it reads them, so the bad one is
        // accepted here. It is refused when the values are asked for, with the same error that the
        // full form gives on reading.
        ASSERT_EQ(decode(working, read), 0) << what;
        EXPECT_NE(decode(full, read), 0) << what;
        EXPECT_ERROR(VEXASNUtility::getValuesDEREncoding(working), VEXASNException, decode(full, read))
            << what;
    }
}

// After a setter the full form checks what it kept entry by entry, decoding only those in another form than
// that of their lengths.
TEST(Crl, TheFullFormChecksEachEntryItKeptAfterASetter) {
    // Three spellings of `entry("06")`. In `longInside` the serial number takes 4 octets and the
    // date 16, hence the length 0x14 = 20 where the cases write the header around it by hand.
    const std::string longLength = "3081" + entry("06").substr(2);
    const std::string indefinite = "3080" + entry("06").substr(4) + "0000";
    const std::string longInside = "02810106" + ("17810d" + date.substr(4));
    const std::string signature = "300506032b6570030200bb";
    const auto crl = [&](const std::string& entries) {
        return element("30", signedPart(entries) + signature);
    };
    const std::pair<const char*, std::string> cases[] = {
        {"DER", element("30", entry("05") + entry("06"))},
        {"an entry with a long length", element("30", entry("05") + longLength)},
        {"an entry with long lengths inside", element("30", entry("05") + element("30", longInside))},
        {"an entry with long lengths around and inside",
         element("30", entry("05") + "308400000014" + longInside)},
        {"an entry of indefinite length", element("30", entry("05") + indefinite)},
        {"entries of indefinite length", "3080" + entry("05") + entry("06") + "0000"},
    };
    const VEXBuffer same = unhex("06"), other = unhex("07");
    for (const auto& [what, entries] : cases) {
        VEXASNCertificateListEx full;
        VEXASNTBSCertListEx part;
        ASSERT_EQ(decode(full, crl(entries)), 0) << what;
        ASSERT_EQ(decode(part, signedPart(entries)), 0) << what;
        // Sets the serial number to the value it has already, once through a whole list and once
        // through a signed part on its own. That calls for the check but changes no value, so both
        // must be written as they were read.
        for (VEXASNRevokedCertificates* list :
             {&full.tbsCertList.revokedCertificates, &part.revokedCertificates})
            (*list)[1]->userCertificate.set_value(same.getValue(), same.getLength());
        EXPECT_EQ(der(full), crl(entries)) << what;
        EXPECT_EQ(der(part), signedPart(entries)) << what;

        // With a new value nothing of the odd spelling may remain: the whole list is written in
        // DER, including the header around the entries. Each change below starts from a fresh
        // read, so that it is tested alone.
        full.tbsCertList.revokedCertificates[1]->userCertificate.set_value(other.getValue(),
                                                                           other.getLength());
        EXPECT_EQ(der(full), crl(element("30", entry("05") + entry("07")))) << what;
        ASSERT_EQ(decode(full, crl(entries)), 0) << what;
        full.tbsCertList.revokedCertificates.delete_child(1);
        EXPECT_EQ(der(full), crl(element("30", entry("05")))) << what;
        ASSERT_EQ(decode(full, crl(entries)), 0) << what;
        // `add_child` appends an entry without values, and decoding into it fills it. The list
        // becomes 05, 06, 06: a repeated serial number is kept.
        ASSERT_EQ(decode(*full.tbsCertList.revokedCertificates.add_child(), entry("06")), 0) << what;
        EXPECT_EQ(der(full), crl(element("30", entry("05") + entry("06") + entry("06")))) << what;
        ASSERT_EQ(decode(part, signedPart(entries)), 0) << what;
        // The change is outside the entries, yet their odd spelling must go as well, since the
        // signed part is then written as DER. The expected text is spelled out because
        // `signedPart` has the earlier date built in.
        part.thisUpdate.set_value(VEXASNUTCDateTime{2021, 1, 1, 0, 0, 0, 0});
        EXPECT_EQ(der(part),
                  element("30", "300506032b65703000" + laterDate + element("30", entry("05") + entry("06"))))
            << what;
    }
}

TEST(Crl, WritesWhatAReadHookChanged) {
    const std::string entries = element("30", entry("05") + entry("06")),
                      signature = "300506032b6570030200bb";
    const auto whole = [&](const std::string& thisUpdate, const std::string& list) {
        return element("30", element("30", "300506032b65703000" + thisUpdate + list) + signature);
    };
    // Read with a long length for the entries, so that DER and the octets as read differ.
    // Otherwise the tests below could not tell which of the two was written.
    const std::string read = element("30", signedPart("3081" + entries.substr(2)) + signature);
    const std::string later = whole(laterDate, entries);

    VEXASNCertificateList working;
    // The hook runs while the list is being read, so the octets taken from the input no longer
    // match the values when the read ends. Keeping them would lose the later date.
    working.tbsCertList.set_postread(setLaterThisUpdate<VEXASNTBSCertList>);
    EXPECT_EQ(reencoded(working, read), later);
    VEXASNCertificateListEx full;
    full.tbsCertList.set_postread(setLaterThisUpdate<VEXASNTBSCertListEx>);
    EXPECT_EQ(reencoded(full, read), later);
    VEXASNCertificateListEx dropped;
    dropped.set_postread(dropFirstEntry);
    EXPECT_EQ(reencoded(dropped, read), whole(date, element("30", entry("06"))));

    // A hook that changes nothing leaves the octets as they were read.
    VEXASNCertificateList observed;
    observed.set_postread(observe);
    observed.tbsCertList.set_postread(observe);
    EXPECT_EQ(reencoded(observed, read), read);
}

// A syntax hook on the outer algorithm that makes a change the first time it runs, which is during the check
// that a write after a setter makes.
std::function<void()> changeOnce;
int runChangeOnce(VEXASNAny* /*parameters*/) {
    // `std::exchange` empties `changeOnce` before the change is made, so a further run of the
    // hook, even one caused by the change itself, does nothing. The emptiness also lets a test see
    // that the hook ran.
    if (changeOnce)
        std::exchange(changeOnce, nullptr)();
    return 0;
}

/// Expects that `Crl`, read from `read`, writes the DER of its values, with a later thisUpdate, once a hook
/// gave it that thisUpdate during the first write after a same-value setter of its signature: by its setter,
/// or through the pointer that the getter of its text hands out, which tells of no change.
template <class Crl>
void writesTheChangeOfAHookInTheCheck(const VEXBuffer& read, bool throughAPointer) {
    SCOPED_TRACE(throughAPointer ? "through a pointer" : "by a setter");
    Crl crl;
    VEXASNUtility::setDEREncoding(read.get(), crl);
    // Set after the read, so that the hook first gets its chance in the write below. It sits on
    // the outer algorithm, outside the signed part that it changes.
    crl.signatureAlgorithm.parameters.set_preencode(runChangeOnce);
    if (throughAPointer) {
        changeOnce = [&crl] {
            // Overwrites the 13 characters in place, so the new text must have exactly the old
            // length. No setter is called, and a write can notice the change only by comparing the
            // values.
            const VEXASNOctetString& text = crl.tbsCertList.thisUpdate.utcTime;
            unsigned char* octets = nullptr;
            unsigned long count = 0;
            const std::string later = "210101000000Z";
            ASSERT_EQ(text.get_value(octets, count), 0);
            ASSERT_EQ(count, later.size());
            std::copy(later.begin(), later.end(), octets);
        };
    } else {
        changeOnce = [&crl] {
            crl.tbsCertList.thisUpdate.set_value(VEXASNUTCDateTime{2021, 1, 1, 0, 0, 0, 0});
        };
    }
    unsigned char* bits = nullptr;
    unsigned long bitCount = 0;
    ASSERT_EQ(crl.signatureValue.get_value(bits, bitCount), 0);
    // The getter counts in bits, so the count is rounded up to octets: 512 bits give (512 + 7) / 8
    // = 64. The copy keeps the setter from being given a pointer into the very member that it is
    // changing.
    const std::vector<unsigned char> signature(bits, bits + (bitCount + 7) / 8);
    crl.signatureValue.set_value(signature.data(), bitCount);
    const std::string written = der(crl);
    // Without this, a write that never ran the hook would let the test go on without the situation
    // it is about. The change also refers to the local `crl`, so it must not be left over when
    // this function returns.
    EXPECT_FALSE(changeOnce);
    const std::string values = hex(VEXASNUtility::getValuesDEREncoding(crl));
    EXPECT_THAT(values, HasSubstr(laterDate));
    EXPECT_EQ(written, values);
    // The second write has no hook left to run. It would differ if the first had kept the octets
    // from before the change, and the signed part and the checked encoding are compared for the
    // same reason.
    EXPECT_EQ(der(crl), values);
    EXPECT_EQ(der(crl.tbsCertList), hex(VEXASNUtility::getValuesDEREncoding(crl.tbsCertList)));
    EXPECT_EQ(hex(VEXASNUtility::getCheckedEncoding(crl)), values);
}

TEST(Crl, BothFormsTrustNoCheckDuringWhichAHookChangedAValue) {
    Pki pki;
    pki.issueRoot("root");
    pki.issue("leaf", "root");
    const VEXBuffer read = pki.crl("root", {{"leaf"}});
    for (const bool throughAPointer : {false, true}) {
        writesTheChangeOfAHookInTheCheck<VEXASNCertificateList>(read, throughAPointer);
        writesTheChangeOfAHookInTheCheck<VEXASNCertificateListEx>(read, throughAPointer);
    }
}

TEST(Crl, BothFormsWriteWhatAPointerChanged) {
    const std::string entries = element("30", entry("05") + entry("06"));
    const auto signedPartBy = [](const std::string& issuer, const std::string& list) {
        return element("30", "300506032b6570" + issuer + date + list);
    };
    // UTF8Strings of "Box" and "Boy". Their last octets 0x78 and 0x79 differ only in the lowest
    // bit, which is the change expected from `changeLastValueBehindTheSetters`.
    const std::string box = nameWithCN("0c03426f78"), boy = nameWithCN("0c03426f79");
    const std::string signature = "300506032b6570030200bb", written = signedPartBy(boy, entries);
    // Read as DER, and with a long length for the entries, which DER would not write.
    const std::pair<const char*, std::string> forms[] = {{"DER", entries},
                                                         {"a long length", "3081" + entries.substr(2)}};
    for (const auto& [form, list] : forms) {
        const VEXBuffer read = unhex(element("30", signedPartBy(box, list) + signature));
        const auto working = vex::decoded<VEXASNCertificateList>(read);
        const auto full = vex::decoded<VEXASNCertificateListEx>(read);
        changeLastValueBehindTheSetters(working->tbsCertList.issuer);
        changeLastValueBehindTheSetters(full->tbsCertList.issuer);
        EXPECT_EQ(der(*working), element("30", written + signature)) << form;
        EXPECT_EQ(der(working->tbsCertList), written) << form;
        EXPECT_EQ(der(*full), element("30", written + signature)) << form;
        EXPECT_EQ(der(full->tbsCertList), written) << form;
    }
}

/// Flips the first octet of the signature through the pointer that a const getter gives.
template <class Crl>
void changeSignatureBehindTheSetters(const Crl& crl) {
    unsigned char* octets = nullptr;
    unsigned long count = 0;
    ASSERT_EQ(crl.signatureValue.get_value(octets, count), 0);
    // An exclusive or with the same bit is its own inverse, so calling this a second time restores
    // the signature. `expectWrittenAsReadOnceUndone` depends on that.
    octets[0] ^= 0x01;
}

/// Read from `read`, changed through a pointer, inside the signed part and out, and changed back.
template <class Crl>
void expectWrittenAsReadOnceUndone(const VEXBuffer& read) {
    const std::function<void(const Crl&)> changes[] = {
        [](const Crl& crl) { changeLastValueBehindTheSetters(crl.tbsCertList.issuer); },
        changeSignatureBehindTheSetters<Crl>};
    for (const auto& change : changes) {
        const auto crl = vex::decoded<Crl>(read);
        change(*crl);
        // Writes between the change and its undoing on purpose: this write must not discard the
        // octets as read, because the one after the undoing has to give them again, even where
        // they are not DER.
        EXPECT_NE(der(*crl), hex(read));
        change(*crl);
        EXPECT_EQ(der(*crl), hex(read));
        EXPECT_EQ(hex(VEXASNUtility::getCheckedEncoding(*crl)), hex(read));
    }
}

TEST(Crl, BothFormsWriteTheOctetsAsReadAgainOnceAChangeThroughAPointerIsUndone) {
    Pki pki;
    pki.issueRoot("root");
    pki.issue("leaf", "root");
    for (const auto& [form, read] : pki.signedForms(pki.crl("root", {{"leaf"}}), "root")) {
        SCOPED_TRACE(form);
        expectWrittenAsReadOnceUndone<VEXASNCertificateList>(read);
        expectWrittenAsReadOnceUndone<VEXASNCertificateListEx>(read);
    }
}

TEST(Crl, BothFormsKeepTheOctetsOfASecureOneInSecureBuffers) {
    Pki pki;
    pki.issueRoot("root");
    const VEXBuffer issued = pki.crl("root");
    const auto plain = vex::decoded<VEXASNCertificateList>(issued);
    // `issued` and `plain` hold the same octets in ordinary memory. They are made outside the
    // lambdas below and outlive them, so their own blocks are not among those freed while the
    // lambdas run.
    const VEXBuffer thisUpdate = VEXASNUtility::getDEREncoding(plain->tbsCertList.thisUpdate);
    // The signature is the last member of the list, so its 64 octets are the end of the encoding.
    const VEXASNCBuffer signature(issued.get().end() - 64, 64);
    // The objects and the encodings made from them are destroyed before the lambda returns, so the
    // blocks they free are counted too. A single freed block that still holds the date or the
    // signature fails the test.
    const auto readAndWritten = [&] {
        const auto working = vex::decoded<VEXASNCertificateList>(issued.get(), VEXASN_SECURE);
        const auto full = vex::decoded<VEXASNCertificateListEx>(issued.get(), VEXASN_SECURE);
        EXPECT_TRUE(VEXASNUtility::getDEREncoding(*working).security() == VEXASN_SECURE);
        EXPECT_TRUE(VEXASNUtility::getDEREncoding(*full).security() == VEXASN_SECURE);
    };
    EXPECT_EQ(freedBlocksHolding({thisUpdate.get(), signature}, readAndWritten), 0);

    // Made secure after the read.
    const auto securedAfterwards = [&] {
        const auto working = vex::decoded<VEXASNCertificateList>(issued.get());
        const auto full = vex::decoded<VEXASNCertificateListEx>(issued.get());
        working->set_secure(VEXASN_SECURE);
        full->set_secure(VEXASN_SECURE);
    };
    EXPECT_EQ(freedBlocksHolding({signature}, securedAfterwards), 0);

    // One secure member is enough: the encoding of the whole list must then be secure as well,
    // with its octets unchanged.
    plain->tbsCertList.thisUpdate.set_secure(VEXASN_SECURE);
    EXPECT_EQ(hex(VEXASNUtility::getDEREncoding(*plain)), hex(issued));
    EXPECT_TRUE(VEXASNUtility::getDEREncoding(*plain).security() == VEXASN_SECURE);
}

TEST(Crl, BuiltMemberByMemberIsVerifiedByOpenssl) {
    const Signer signer;
    VEXASNCertificateListEx crl;
    auto& tbs = crl.tbsCertList;
    // Versions are numbered from zero, so the value 1 is what openssl shows as "Version 2".
    tbs.version.set_value(1);
    signer.identify(tbs.signature);
    tbs.issuer.set_value_C("/CN=Root", '?');
    tbs.thisUpdate.set_value(VEXASNUTCDateTime{2020, 1, 2, 3, 4, 5, 0});
    // Members that are not set yet are optional here and are left out, so the signed part ends
    // with thisUpdate at this point.
    EXPECT_THAT(der(tbs), testing::EndsWith(der(tbs.thisUpdate)));
    // In X.509 the two-digit year 50 of a UTCTime means 1950, so openssl can show 2050 only if
    // this was written as a GeneralizedTime.
    tbs.nextUpdate.set_value(VEXASNUTCDateTime{2050, 1, 1, 0, 0, 0, 0});
    for (const long serial : {0xAB, 0xCD}) {
        auto& revoked = *tbs.revokedCertificates.add_child();
        revoked.userCertificate.set_value(serial);
        // The entry has a serial number but no revocation date yet. A half-filled entry must make
        // the write fail instead of being left out.
        EXPECT_EQ(der(tbs), failure(ASN_VALUE_NOT_SET));
        revoked.revocationDate.set_value(VEXASNUTCDateTime{2019, 5, 6, 7, 8, 9, 0});
    }
    VEXASNXCRLReason reason;
    reason.set_value(4);
    addExtension(tbs.revokedCertificates[1]->crlEntryExtensions, reasonCode, reason);
    VEXASNXIssuingDistributionPoint scope;
    scope.onlyContainsCACerts.inner.set_value(true);
    // 0x42 has bits 1 and 6 set, counted from either end. These are the key compromise and the
    // certificate hold that openssl names below.
    scope.onlySomeReasons.inner.set_value(0x42);
    addExtension(tbs.crlExtensions.inner, VEXASNOID::VALUE_IssuingDistributionPoint, scope);
    // Signing comes last, because it covers the signed part as it stands: a member set after this
    // would make the signature wrong.
    signer.sign(tbs, crl.signatureAlgorithm, crl.signatureValue);

    signer.write("built.der", VEXASNUtility::getDEREncoding(crl));
    // The root certificate is made with the key that signed the list and with the name given as
    // its issuer, so openssl can find it as the issuer and verify the signature.
    signer.openssl("req -x509 -key signer.key -subj /CN=Root -out root.pem");
    const std::string shown = signer.openssl("crl -inform DER -in built.der -CAfile root.pem -noout -text");
    for (const char* line : {"verify OK", "Version 2", "Next Update: Jan  1 00:00:00 2050 GMT",
                             "Serial Number: AB", "Serial Number: CD", "May  6 07:08:09 2019 GMT",
                             "Superseded", "Only CA Certificates", "Key Compromise, Certificate Hold"})
        EXPECT_THAT(shown, HasSubstr(line));
}

TEST(Crl, FindsAnEntryByTheValueOfItsSerialNumber) {
    // Numbers are compared as two's complement values, not as octets. 0080 is 128 and 80 is -128,
    // so they differ, while ff80 and 80 are both -128. A serial number without octets is not taken
    // for zero.
    const struct {
        const char* listed;
        const char* wanted;
        bool found;
    } cases[] = {{"00000001", "01", true}, {"0005", "05", true},  {"07", "0007", true},
                 {"0080", "000080", true}, {"ff80", "80", true},  {"ffff7f", "ff7f", true},
                 {"0080", "80", false},    {"80", "ff7f", false}, {"0001", "0100", false},
                 {"00", "0000", true},     {"ff", "00ff", false}, {"", "00", false}};
    VEXASNTBSCertList list;
    for (const auto& [listed, wanted, found] : cases) {
        ASSERT_EQ(decode(list, signedPart(element("30", entry("04") + entry(listed)))), 0) << listed;
        // The entry must come back with the serial number as it is listed, not as it was searched
        // for. The entry 04 in front makes the search step past one that does not match.
        EXPECT_EQ(search(list, wanted), found ? entry(listed) : "none") << listed << " for " << wanted;
    }
}

TEST(Crl, FindsTheFirstEntryWithTheSameValueAndNeverPassesDamageForAbsence) {
    const std::string wanted = entry("05");
    // Only the matching entry is decoded in full, so a bad date matters there and nowhere else,
    // and damage behind the match is not reached. Damage before a match has to be an error, since
    // "none" would mean not revoked. After "3084" the next four octets, 30120201, are read as a
    // length far beyond the list. Five length octets are accepted if their value is small, as in
    // 0000000017.
    const struct {
        const char* what;
        std::string entries, result;
    } cases[] = {
        {"no entries", "", "none"},
        {"the first of two", entry("04") + entry("05", laterDate) + wanted, entry("05", laterDate)},
        {"other values", entry("0500") + entry("") + entry("fe05"), "none"},
        {"a longer spelling", entry("0500") + entry("0005") + wanted, entry("0005")},
        {"long lengths", "308113 02810105" + date, wanted},
        {"lengths in five octets", "30850000000017 02850000000001 05" + date, wanted},
        {"indefinite entries", "3080 020104" + date + "0000 3080 020105" + date + "0000", wanted},
        {"a bad date elsewhere", entry("04", "170141") + wanted, wanted},
        {"damage after the match", wanted + "ff", wanted},
        {"closing zeros", entry("04") + "0000", "none"},
        {"a bad date in the match", entry("05", "170141"), failure(ASN_WRONG_TYPE)},
        {"too much in the match", entry("05", date + "0500"), failure(ASN_UNCONSUMED_DATA)},
        {"zeros that hide entries", "0000" + wanted, failure(ASN_WRONG_TYPE)},
        {"no SEQUENCE", "0500" + wanted, failure(ASN_WRONG_TYPE)},
        {"a primitive entry", "1003020104" + wanted, failure(ASN_MUST_BE_CONSTRUCTED)},
        {"no serial number", element("30", date) + wanted, failure(ASN_WRONG_TYPE)},
        {"a constructed serial number", element("30", "2203020105" + date), failure(ASN_MUST_BE_PRIMITIVE)},
        {"an endless serial number", element("30", "0280050000" + date), failure(ASN_INDEFINITE_NOT_ALLOWED)},
        {"a serial number beyond its entry", "30020201" + wanted, failure(ASN_NO_MORE_DATA)},
        {"an entry beyond the list", "307f020104" + wanted, failure(ASN_NO_MORE_DATA)},
        {"a long length beyond the list", "3084" + wanted, failure(ASN_NO_MORE_DATA)},
        {"a length beyond 32 bits", "3085ffffffffff" + wanted, failure(ASN_INVALID_LENGTH)},
        {"an empty entry", "3000" + wanted, failure(ASN_NO_MORE_DATA)},
        {"a serial number with a long length beyond its entry", "3003028201" + wanted,
         failure(ASN_NO_MORE_DATA)},
        {"an entry without its end", "3080 020104" + date + "0500", failure(ASN_INVALID_ENCODING)},
    };
    VEXASNTBSCertList list;
    for (const auto& [what, entries, result] : cases) {
        // The SEQUENCE around the entries is well formed in each case, so reading succeeds even
        // where the entries are damaged. Only the search comes upon the damage.
        ASSERT_EQ(decode(list, signedPart(element("30", entries))), 0) << what;
        EXPECT_EQ(search(list, "05"), result) << what;
    }
}

TEST(Crl, TheWorkingFormKeepsOnlyASequenceOfDefiniteLength) {
    const std::string indefinite = signedPart("3080" + entry("05") + "0000");
    const std::string definite = signedPart(element("30", entry("05")));
    // The same indefinite encoding is refused by the working form and kept by the full one, until
    // a changed serial number makes the full form write a definite length.
    EXPECT_EQ(reencoded<VEXASNTBSCertList>(indefinite), failure(ASN_INDEFINITE_NOT_ALLOWED));
    VEXASNTBSCertListEx full;
    EXPECT_EQ(reencoded(full, indefinite), indefinite);
    full.revokedCertificates[0]->userCertificate.set_value(6);
    EXPECT_EQ(der(full), signedPart(element("30", entry("06"))));
    EXPECT_EQ(reencoded<VEXASNTBSCertList>(signedPart("1000")), failure(ASN_MUST_BE_CONSTRUCTED));
    // A SET is not the tag of the entries, which are optional, so they count as absent and the SET
    // is left over. That gives another error than 1000 above, which has the number of a SEQUENCE
    // but is not constructed.
    EXPECT_EQ(reencoded<VEXASNTBSCertList>(signedPart("3100")), failure(ASN_UNCONSUMED_DATA));

    VEXASNTBSCertList list;
    // Read without entries, so the setter has to make the absent member present as well as give it
    // its content.
    ASSERT_EQ(decode(list, signedPart("")), 0);
    const VEXBuffer content = unhex(entry("05"));
    list.revokedCertificates.set_value(content.getValue(), content.getLength());
    EXPECT_EQ(der(list), definite);
}

}  // namespace
