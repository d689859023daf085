#include <vex/zrt.h>

#include <gmock/gmock.h>
#include <openssl/x509.h>

#include <cstdio>
#include <random>
#include <string>

#include "support/asn1.h"
#include "support/bytes.h"

namespace {

using namespace test;

/// CRLs whose entries mix layouts, as read from an issuer: serial numbers of 1 to 20 octets, with and without
/// a leading zero, dates in either time type, entries with a reason code, an invalidity date, both or none;
/// some entries have lengths in the long form, which libcrypto reads and re-encodes in DER. The entries
/// work in runs of 64 KB, so those across and beside a run's end are always among the odd ones.
class MixedCrl {
public:
    explicit MixedCrl(unsigned int seed) : draw_(seed) {}

    /// The CRL, with an arbitrary signature, that libcrypto reads.
    std::string crl(unsigned long count) {
        constexpr unsigned long runOctets = 0x10000;
        std::string entries;
        for (unsigned long index = 0; index < count; ++index) {
            const unsigned long at = entries.size() / 2;
            const bool nearRunEnd = at < runOctets && at + 2 * shortestOctets > runOctets;
            const bool odd = index == 0 || index + 1 == count || nearRunEnd || draw_() % 50 == 0;
            entries += entry(odd);
        }
        const std::string signedPart =
            element("30", "020101" + algorithm + element("30", "") + date(false) + element("30", entries));
        return element("30", signedPart + algorithm + "030200bb");
    }

private:
    static constexpr unsigned long shortestOctets = 20;
    const std::string algorithm = "300506032b6570";

    std::string digits(unsigned int count, unsigned int below) {
        std::string text;
        for (unsigned int index = 0; index < count; ++index)
            text += static_cast<char>('0' + draw_() % below);
        return text;
    }

    /// Well-formed dates, with the years at each end of the UTCTime's century.
    std::string date(bool generalized) {
        const char* utcYears[] = {"49", "50", "99", "00", "25"};
        const std::string year = generalized ? std::to_string(1950 + draw_() % 150) : utcYears[draw_() % 5];
        char rest[11];
        std::snprintf(rest, sizeof rest, "%02lu%02lu%02lu%02lu%02lu", 1 + draw_() % 12, 1 + draw_() % 28,
                      draw_() % 24, draw_() % 60, draw_() % 60);
        return element(generalized ? "18" : "17", hex(bytes(year + rest + "Z")));
    }

    std::string serial() {
        constexpr unsigned long octets[] = {1, 2, 3, 8, 9, 16, 17, 20};
        std::string value;
        for (unsigned long index = 0, count = octets[draw_() % std::size(octets)]; index < count; ++index)
            for (int digit = 0; digit < 2; ++digit)
                value += "0123456789abcdef"[draw_() % 16];
        // Shortest two's complement, positive: a leading zero only before a top bit.
        while (value.size() > 2 && value.compare(0, 2, "00") == 0 && value[2] < '8')
            value.erase(0, 2);
        if (value[0] >= '8')
            value = "00" + value;
        return value;
    }

    /// An element whose length has the long form when `longForm`, which DER never gives a content of fewer
    /// than 128 octets, as those here are.
    static std::string withLength(const std::string& identifier, const std::string& content, bool longForm) {
        if (!longForm)
            return element(identifier, content);
        const unsigned long octets = content.size() / 2;
        return identifier + "81" + "0123456789abcdef"[octets >> 4 & 0xf] + "0123456789abcdef"[octets & 0xf] +
               content;
    }

    std::string entry(bool odd) {
        // Which lengths of an odd entry have the long form: its own, its serial number's, its date's, its
        // extensions', a reason code's, or two of them, which makes the entry as long as one in DER of
        // another layout, with the same serial number length. (libcrypto writes an explicit FALSE
        // criticality as it read it, so is no judge of that.)
        enum Odd : unsigned int {
            ENTRY = 1,
            SERIAL,
            DATE,
            EXTENSIONS,
            REASON,
            DATE_AND_EXTENSIONS,
            DATE_AND_REASON
        };
        const unsigned int oddPart = odd ? 1 + draw_() % DATE_AND_REASON : 0;
        const bool longDate = oddPart == DATE || oddPart == DATE_AND_EXTENSIONS || oddPart == DATE_AND_REASON;
        const bool longReason = oddPart == REASON || oddPart == DATE_AND_REASON;
        const bool longExtensions = oddPart == EXTENSIONS || oddPart == DATE_AND_EXTENSIONS;
        const bool reason = draw_() % 8 < 3 || longReason, invalidity = draw_() % 8 < 2;
        std::string content = withLength("02", serial(), oddPart == SERIAL);
        const std::string revoked = date(draw_() % 8 == 0);
        content += longDate ? revoked.substr(0, 2) + "81" + revoked.substr(2) : revoked;
        std::string extensions;
        if (reason) {
            const std::string code = element("0a", "0" + std::to_string(draw_() % 10));
            extensions += element("30", "0603551d15" + withLength("04", code, longReason));
        }
        if (invalidity)
            extensions += element("30", "0603551d18" + element("04", date(true)));
        if (!extensions.empty())
            content += withLength("30", extensions, longExtensions);
        return withLength("30", content, oddPart == ENTRY);
    }

    std::mt19937 draw_;
};

/// libcrypto's DER of the values of the signed part, re-encoded from what it read.
std::string theirValuesOfSignedPart(const std::string& crl) {
    const VEXBuffer octets = unhex(crl);
    const unsigned char* in = octets.getValue();
    X509_CRL* read = d2i_X509_CRL(nullptr, &in, static_cast<long>(octets.getLength()));
    EXPECT_NE(read, nullptr);
    if (!read)
        return "";
    unsigned char* der = nullptr;
    const int length = i2d_re_X509_CRL_tbs(read, &der);
    const std::string values = length > 0 ? hex(VEXBuffer(der, static_cast<unsigned long>(length))) : "";
    OPENSSL_free(der);
    X509_CRL_free(read);
    return values;
}

// Each form of a CRL gives the DER of its signed part's values as libcrypto does, however its entries mix
// layouts and wherever among them one is not in DER.
TEST(CrlValues, BothFormsGiveTheDerOfTheSignedPartAsLibcryptoDoes) {
    constexpr unsigned long entryCount = 4000;
    for (unsigned int seed = 1; seed <= 6; ++seed) {
        const std::string crl = MixedCrl(seed).crl(entryCount);
        const std::string theirs = theirValuesOfSignedPart(crl);
        ASSERT_FALSE(theirs.empty()) << seed;
        VEXASNCertificateList working;
        VEXASNCertificateListEx full;
        ASSERT_EQ(decode(working, crl), 0) << seed;
        ASSERT_EQ(decode(full, crl), 0) << seed;
        // Compared whole, as a difference would print megabytes.
        EXPECT_TRUE(hex(VEXASNUtility::getValuesDEREncoding(working.tbsCertList)) == theirs) << seed;
        EXPECT_TRUE(hex(VEXASNUtility::getValuesDEREncoding(full.tbsCertList)) == theirs) << seed;
        EXPECT_TRUE(der(working.tbsCertList) != theirs) << seed;
    }
}

/// The signed part of a CRL whose entries are these, in hex, one after another.
std::string signedPartWith(const std::string& entries) {
    return element("30", "020101300506032b6570" + element("30", "") +
                             element("17", hex(bytes("250101000000Z"))) + element("30", entries));
}

/// The working form's DER of its signed part's values, or "failure" when it throws.
std::string workingValues(const std::string& signedPart) {
    VEXASNTBSCertList working;
    EXPECT_EQ(decode(working, signedPart), 0);
    try {
        return hex(VEXASNUtility::getValuesDEREncoding(working));
    } catch (const VEXASNException&) {
        return "failure";
    }
}

// An entry that mimics the layout of one passed before it, a DER entry of the same length whose octets are
// the same where the layout fixes them, is passed as it came only when it is DER too: an octet off near its
// end, in the last 16 and at each of the last three, is found however the entry is compared, right after one
// of its layout or after one of another. The entries are written as the library gives each one it decodes
// (or "failure" for one it cannot), since libcrypto refuses padded serial numbers; an integer keeps the
// octets it was read with, so an entry whose serial number is padded with 00 or FF is written as it came.
TEST(CrlValues, AnEntryThatMimicsALearnedLayoutIsPassedOnlyWhenInDer) {
    const auto date = [](const char* text) { return element("17", hex(bytes(text))); };
    // 21 octets: a serial number of two octets and a date.
    const auto plain = [&](const std::string& serial, const char* text) {
        return element("30", element("02", serial) + date(text));
    };
    // 35 octets: also a critical extension with an empty value, so that its last three octets are FF 04 00.
    const auto critical = [&](const std::string& serial, const std::string& tail) {
        return element("30", element("02", serial) + date("990101000000Z") +
                                 element("30", element("30", "06032a0304" + tail)));
    };
    // 90 octets: the same after another extension of 46 octets of value.
    const auto longer = [&](const std::string& tail) {
        return element("30",
                       element("02", "1234") + date("990101000000Z") +
                           element("30", element("30", "06032a0305" + element("04", std::string(92, 'a'))) +
                                             element("30", "06032a0304" + tail)));
    };
    const std::string learned = plain("1234", "990101000000Z"),
                      learnedCritical = critical("1234", "0101ff0400"), learnedLonger = longer("0101ff0400"),
                      other = plain("56", "990101000000Z");
    // Entries after the one compared, so that it has as many octets after it as the fixed comparison reads.
    const std::string after = other + other + other + other + other + other;
    const std::string mimics[] = {
        plain("0012", "990101000000Z"), plain("007f", "990101000000Z"), plain("ff85", "990101000000Z"),
        plain("ffff", "990101000000Z"), plain("1234", "99010100000:Z"), plain("1234", "9901010000/0Z"),
        plain("1234", "990101000000z"), critical("0012", "0101ff0400"), critical("ff80", "0101ff0400"),
        critical("1234", "0101010400"), critical("1234", "0101000400"), critical("1234", "0101ff2400"),
        critical("1234", "0101ff0401"), longer("0101010400"),           longer("0101000400"),
        longer("0101ff2400"),           longer("0101ff0401"),
    };
    for (const std::string& mimic : mimics) {
        const std::string& layout = mimic.size() == learned.size()           ? learned
                                    : mimic.size() == learnedCritical.size() ? learnedCritical
                                                                             : learnedLonger;
        VEXASNRevokedCertificate entry;
        const bool decodes = decode(entry, mimic) == 0;
        // Right after an entry of its layout, and after an entry of another.
        for (const std::string& before : {layout, layout + other}) {
            const std::string expected = decodes ? signedPartWith(before + der(entry) + after) : "failure";
            EXPECT_EQ(workingValues(signedPartWith(before + mimic + after)), expected)
                << mimic << " after " << before;
        }
    }
}

}  // namespace
