/*
 * Checks how the primitive ASN.1 types are read and written by comparing hex encodings. Most tests
 * pass rows of input and expected outcome to expectRecodings, where the outcome is the encoding
 * written back or the failure code of a refusal. The others fill an object through its setters or
 * decode, then compare der, viewOf or a getter with octets worked out by hand. Objects are often
 * reused from one step to the next, so the order of calls within a test matters: a later line may
 * check that an earlier refusal left the value alone.
 */
#include "structures.h"

#include <climits>

using namespace test;

namespace {

// The rows sit on both sides of the points where one more octet is needed. 127 fits in 7f, but 128
// needs a leading 00, because 80 alone would read as -128; likewise -129 needs ff7f.
TEST(Integer, WritesTheShortestTwosComplement) {
    const struct {
        long value;
        const char* der;
    } cases[] = {{0, "020100"},
                 {127, "02017f"},
                 {128, "02020080"},
                 {256, "02020100"},
                 {-1, "0201ff"},
                 {-128, "020180"},
                 {-129, "0202ff7f"},
                 {INT32_MAX, "02047fffffff"},
                 {INT32_MIN, "020480000000"}};
    // One object serves all rows, so a shorter value must fully replace a longer one, as when -1
    // follows 256.
    VEXASNInteger integer;
    for (const auto& [value, expected] : cases) {
        long read = 0;
        integer.set_value(value);
        EXPECT_EQ(der(integer), expected);
        EXPECT_EQ(integer.get_value(read), 0);
        EXPECT_EQ(read, value);
    }
    // The eight content octets expected here presuppose a long of 64 bits.
    integer.set_value(LONG_MIN);
    EXPECT_EQ(der(integer), "02088000000000000000");
}

TEST(Integer, KeepsItsOctetsAsRead) {
    // Forty octets starting with a set high bit: a negative number far beyond any long, which
    // still has to survive unchanged.
    const std::string serial = element("02", repeated("9c", 40));
    // The redundant zeros of 0203000001 and the empty content of 0200 come back as they were, so
    // decoding does not normalise. 22 is 02 with the constructed bit 20 set, which an INTEGER may
    // not have.
    expectRecodings<VEXASNInteger>({{serial, serial},
                                    {"0203000001", "0203000001"},
                                    {"0200", "0200"},
                                    {"2203020101", failure(ASN_MUST_BE_PRIMITIVE)}});
    expectRecodings<VEXASNEnumerated>({{"0a0109", "0a0109"}, {"020109", failure(ASN_WRONG_TYPE)}});

    VEXASNInteger integer;
    long value = 0;
    EXPECT_EQ(integer.get_value(value), ASN_VALUE_NOT_SET);
    // The content is 2147483648, one more than INT32_MAX. get_value reports an overflow even where
    // long has 64 bits.
    decode(integer, "02050080000000");
    EXPECT_EQ(integer.get_value(value), ASN_VALUE_OVERFLOW);
    EXPECT_EQ(integer.set_value(nullptr, 1), ASN_INVALID_VALUE);
    EXPECT_EQ(integer.set_value(unhex("01").getValue(), 0), ASN_INVALID_VALUE);
    // The two refused setters must leave the octets decoded before them.
    EXPECT_EQ(viewOf(integer), "0080000000");
}

TEST(Boolean, ReadsAnyOctetAndWritesDer) {
    // Any nonzero octet reads as true and is written as ff, the one form DER has for it. The
    // content must be exactly one octet long.
    expectRecodings<VEXASNBoolean>({{"010101", "0101ff"},
                                    {"010100", "010100"},
                                    {"0100", failure(ASN_INVALID_ENCODING)},
                                    {"0102ffff", failure(ASN_INVALID_ENCODING)}});
}

TEST(Null, IsWrittenEvenWhereItWasMissingAndNothingNever) {
    expectRecodings<VEXASNNull>({{"0500", "0500"}, {"050100", failure(ASN_INVALID_ENCODING)}});
    // The sequence read is empty, yet the absent optional NULL is written as 0500, while
    // VEXASNNothing contributes no octets.
    EXPECT_EQ((reencoded<Pair<VEXASNNothing, Optional<VEXASNNull>>>("3000")), "30020500");
}

TEST(OctetString, JoinsSegments) {
    const std::string segment = element("04", repeated("5a", 20));
    // 2480 opens an indefinite length that 0000 closes; the second row puts such a string inside
    // one of definite length. In 2403 0402aa bb the segment claims two octets but its parent has
    // one left, and the bb behind the parent must not be borrowed.
    expectRecodings<VEXASNOctetString>({
        {"2480 0402aabb 0401cc 0000", "0403aabbcc"},
        {"240a 24800401aa0000 0401bb", "0402aabb"},
        {element("24", repeated(segment, 9)), element("04", repeated("5a", 180))},
        {"2400", "0400"},
        {"2403 020100", failure(ASN_WRONG_TYPE)},
        {"2403 0402aa bb", failure(ASN_NO_MORE_DATA)},
        {"2480 0401aa", failure(ASN_NO_MORE_DATA)},
    });
}

TEST(OctetString, EndsWithANulAndTakesItsOwnOctets) {
    VEXASNOctetString string;
    // The lengths grow and then fall to 3, so the same object has to take both larger and smaller
    // values.
    for (const int length : {5, 23, 24, 200, 3}) {
        unsigned char* octets = nullptr;
        unsigned long count = 0;
        decode(string, element("04", "2d" + repeated("61", length - 1)));
        string.get_value(octets, count);
        // The source lies inside the string's own storage, one octet in, so the setter must cope
        // with overlap and must not release the old octets before copying them.
        string.set_value(octets + 1, count - 1);
        string.get_value(octets, count);
        // The std::string is built up to the first NUL, so this fails unless the setter puts one
        // right after the value.
        EXPECT_EQ(reinterpret_cast<char*>(octets), std::string(length - 1, 'a'));
    }
    // Null with a count of zero is accepted here and makes an empty value, unlike in
    // VEXASNInteger.
    EXPECT_EQ(string.set_value(nullptr, 0), 0);
    EXPECT_EQ(der(string), "0400");
}

TEST(ConstructedStrings, NestThirtyTwoLevelsAndNoMore) {
    const auto nested = [](const char* identifier, std::string encoding, int levels) {
        while (levels-- > 0)
            encoding = element(identifier, encoding);
        return encoding;
    };
    // The limit counts constructed wrappers around the primitive string: 32 pass, 33 do not. The
    // 200000 unclosed headers must be refused for their depth, before the input runs out and
    // before recursion can exhaust the stack.
    expectRecodings<VEXASNOctetString>({{nested("24", "0401aa", 32), "0401aa"},
                                        {nested("24", "0401aa", 33), failure(ASN_INVALID_ENCODING)},
                                        {repeated("2480", 200000), failure(ASN_INVALID_ENCODING)}});
    expectRecodings<VEXASNBitString>({{nested("23", "030200aa", 32), "030200aa"},
                                      {nested("23", "030200aa", 33), failure(ASN_INVALID_ENCODING)}});
}

TEST(BitString, ChecksItsUnusedBits) {
    // The first content octet counts the unused low bits of the last one, so a7 with 3 unused is
    // written as a0. Among segments, just the last may leave bits unused. A count of 8, or a
    // nonzero count without data, is refused, and so is the indefinite length that OCTET STRING
    // accepts.
    expectRecodings<VEXASNBitString>({
        {"030203a7", "030203a0"},
        {"030100", "030100"},
        {"230a 030200ff 030403aabbc0", "030503ffaabbc0"},
        {"0300", failure(ASN_BAD_UNUSED_BITCOUNT)},
        {"03020800", failure(ASN_BAD_UNUSED_BITCOUNT)},
        {"030101", failure(ASN_BAD_UNUSED_BITCOUNT)},
        {"2300", failure(ASN_BAD_UNUSED_BITCOUNT)},
        {"230a 030203f8 030400aabbc0", failure(ASN_SEGMENTED_BITCOUNT_ERROR)},
        {"2380 030200ff 0000", failure(ASN_INDEFINITE_NOT_ALLOWED)},
    });
}

TEST(BitString, KeepsOnlyTheBitsItIsGiven) {
    VEXASNBitString string;
    unsigned char* octets = nullptr;
    unsigned long bits = 0;
    // 13 of 16 bits leave 3 unused, so the last octet ff is stored as f8.
    string.set_value(unhex("ffff").getValue(), 13);
    EXPECT_EQ(der(string), "030303fff8");
    EXPECT_EQ(string.get_value(octets, bits), 0);
    EXPECT_EQ(bits, 13U);
}

// Bit 0 is the high bit of the first octet. Bits 0 and 5 give 84 with 2 unused bits. Setting 9 and
// 2 and then clearing 9 must drop the second octet again, leaving 20 with 5 unused.
TEST(NamedBits, AreWrittenWithoutTrailingZerosWhateverTheirTag) {
    const struct {
        std::vector<unsigned int> set, cleared;
        const char* der;
    } cases[] = {{{0, 5}, {}, "03020284"},  {{1}, {}, "03020640"},       {{9}, {}, "0303060040"},
                 {{9, 2}, {9}, "03020520"}, {{5, 1}, {5}, "03020640"},   {{3}, {3, 70}, "030100"},
                 {{}, {0}, "030100"},       {{8, 1, 6}, {8}, "03020142"}};
    for (const auto& [set, cleared, expected] : cases) {
        VEXASNNamedBits bits;
        Implicit<VEXASNNamedBits, 1> tagged;
        for (VEXASNNamedBits* value : {&bits, &tagged.inner}) {
            for (const unsigned int bit : set)
                value->set_bit(bit, true);
            for (const unsigned int bit : cleared)
                value->set_bit(bit, false);
        }
        EXPECT_EQ(der(bits), expected);
        // Dropping two hex digits removes the identifier 03, which the implicit tag replaces with
        // 81; the rest must be identical.
        EXPECT_EQ(der(tagged), "81" + std::string(expected).substr(2));
    }
}

TEST(NamedBits, StayTrimmedOnceWritten) {
    Implicit<VEXASNNamedBits, 1> tagged;
    bool on = false;
    EXPECT_EQ(tagged.inner.get_bit(0, on), ASN_VALUE_NOT_SET);
    // 0600 with 7 unused bits has bits 5 and 6 set, so it shrinks to 06 with 1 unused.
    EXPECT_EQ(reencoded(tagged, "8103070600"), "81020106");
    EXPECT_EQ(der(tagged.inner), "03020106");
    EXPECT_TRUE(tagged.inner.get_bit(6, on) == 0 && on);
    // A bit beyond the stored octets reads as off without an error, whereas a value that was never
    // set gives ASN_VALUE_NOT_SET.
    EXPECT_TRUE(tagged.inner.get_bit(1000, on) == 0 && !on);
    tagged.inner.set_bit(7, true);
    EXPECT_EQ(der(tagged), "81020007");
}

TEST(NamedBits, MapToAMask) {
    struct : VEXASNNamedBits {
        using VEXASNNamedBits::get_mask;
        using VEXASNNamedBits::set_mask;
    } usage;
    long mask = 0;
    // Bit n of the mask is named bit n. 0x360 has bits 5, 6, 8 and 9; a width of 9 cuts off bit 9,
    // and reading back with a width of 8 cuts off bit 8 as well, leaving 0x60.
    usage.set_mask(0x360, 9);
    EXPECT_EQ(der(usage), "0303070680");
    EXPECT_EQ(usage.get_mask(mask, 8), 0);
    EXPECT_EQ(mask, 0x60);
}

TEST(Defaults, AnswerForAnAbsentValue) {
    const VEXBuffer octets = unhex("a0");
    VEXASNInteger integer;
    VEXASNOctetString string;
    VEXASNBitString bits;
    VEXASNObjectID oid;
    integer.set_default_value(0);
    string.set_default_value(octets.getValue(), 1);
    bits.set_default_value(octets.getValue(), 3);
    oid.set_default_value(VEXASNOID::VALUE_CommonName, 4);

    EXPECT_EQ(viewOf(integer), "00");
    EXPECT_EQ(viewOf(string), "a0");
    EXPECT_EQ(viewOf(bits), "a0");
    EXPECT_TRUE(oid.is_equal(VEXASNOID::VALUE_CommonName));
    EXPECT_EQ(displayOf(integer), "Default:OBJECT(tag=2, class=0)\n");
    // A decoded value equal to the default is written as nothing. The bit string below has the
    // same octet a0 but 4 bits against the default's 3, so it differs and is written.
    EXPECT_EQ(reencoded(string, "0401a0"), "");
    EXPECT_EQ(reencoded(bits, "030204a0"), "030204a0");
    EXPECT_EQ(reencoded(oid, "0603550403"), "");
}

}  // namespace
