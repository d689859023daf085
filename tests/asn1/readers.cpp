/*
 * Runs the C-style vexasn_ reading functions, which take a cursor and a count of remaining octets
 * and advance both. Each function is wrapped in a Reader that turns its outputs into text, and
 * readWith runs it on a block of exactly the input's size and checks the cursor afterwards.
 * expectReadings does this for a table of inputs, and copying adapts the functions that hand back
 * an allocated copy. Object identifiers and UTC times have other signatures and are tested
 * directly, the times in a child process.
 */
#include "structures.h"
#include "support/system.h"

#include <cstdlib>

using namespace test;

namespace {

using Reader = std::function<int(unsigned char** cursor, unsigned long* remaining, std::string& result)>;

/// What the reader makes of all of `input`. The block has no slack, so a sanitizer sees any read beyond it.
std::string readWith(const Reader& reader, const std::string& input) {
    const VEXBuffer octets = unhex(input);
    std::vector<unsigned char> block(octets.get().begin(), octets.get().end());
    unsigned char* cursor = block.data();
    unsigned long remaining = block.size();
    std::string result;
    const int status = reader(&cursor, &remaining, result);
    // A successful reader must use up the whole block, and a failing one must leave the count as
    // it was. The next check ties the cursor to the count, so the two cannot drift apart.
    EXPECT_EQ(remaining, status == 0 ? 0 : block.size()) << input;
    EXPECT_EQ(cursor, block.data() + block.size() - remaining) << input;
    // The input must not be modified: clearing unused bits or reversing octets has to happen in
    // the copy. Since the text is compared too, inputs must be lowercase hex without spaces.
    EXPECT_EQ(hex(VEXASNCBuffer(block.data(), block.size())), input);
    return status == 0 ? result : failure(status);
}

void expectReadings(const Reader& reader, std::initializer_list<Recoding> cases) {
    for (const auto& [input, outcome] : cases)
        EXPECT_EQ(readWith(reader, input), outcome) << input;
}

/// A reader of a copy, which is told that the content is `excess` octets longer than the input.
template <class Function>
Reader copying(Function function, unsigned long excess = 0) {
    // Captured by value, because the returned Reader is called after the parameters of copying are
    // gone.
    return [=](unsigned char** cursor, unsigned long* remaining, std::string& result) {
        unsigned char* copy = nullptr;
        unsigned long length = 0;
        const int status = function(cursor, remaining, *remaining + excess, &copy, &length);
        // The hex must be taken before the copy is freed. After a failure this text is ignored, as
        // readWith returns the failure code instead.
        result = hex(VEXASNCBuffer(copy, length));
        vex_free(copy, nullptr);
        return status;
    };
}

TEST(Readers, ReadIdentifiersAndLengths) {
    const Reader type = [](auto cursor, auto remaining, std::string& result) {
        unsigned long tag = 0;
        int constructed = 0;
        int tagClass = 0;
        const int status = vexasn_GetType(cursor, remaining, &tag, &constructed, &tagClass);
        result = std::to_string(tagClass) + (constructed != 0 ? " c " : " p ") + std::to_string(tag);
        return status;
    };
    // In 9f the low five bits are all ones, so the tag number follows in base 128: 81 48 is 1 *
    // 128 + 72 = 200. The last row encodes 16 * 128^4 = 2^32, one more than 32 bits can hold.
    expectReadings(type, {{"30", "0 c 16"},
                          {"9f8148", "2 p 200"},
                          {"", failure(ASN_NO_MORE_DATA)},
                          {"9f81", failure(ASN_NO_MORE_DATA)},
                          {"9f9080808000", failure(ASN_VALUE_OVERFLOW)}});

    const Reader length = [](auto cursor, auto remaining, std::string& result) {
        unsigned long value = 0;
        int definite = 0;
        const int status = vexasn_GetLength(cursor, remaining, &definite, &value);
        result = definite != 0 ? std::to_string(value) : "indefinite";
        return status;
    };
    // Leading zeros are allowed, so five length octets may still give 4294967295, but 2^32 is
    // refused. The length is not compared with what follows: 7f succeeds with nothing behind it.
    expectReadings(length, {{"7f", "127"},
                            {"80", "indefinite"},
                            {"8500ffffffff", "4294967295"},
                            {"8201", failure(ASN_NO_MORE_DATA)},
                            {"850100000000", failure(ASN_INVALID_LENGTH)}});
}

TEST(Readers, ReadIntegers) {
    const Reader integer = [](auto cursor, auto remaining, std::string& result) {
        // Starts at 1 so that the 0 expected for empty content proves that the reader stored it.
        long value = 1;
        const int status = vexasn_GetIntegerValue(cursor, remaining, *remaining, &value);
        result = std::to_string(value);
        return status;
    };
    expectReadings(
        integer, {{"ff7f", "-129"}, {"0100", "256"}, {"", "0"}, {"0100000000", failure(ASN_VALUE_OVERFLOW)}});
    // Five octets are too many for these two readers. The little-endian one returns the octets in
    // reverse and refuses empty content.
    expectReadings(copying(vexasn_GetLongIntegerValueBigEndian),
                   {{"010203", "010203"}, {"0102030405", failure(ASN_VALUE_OVERFLOW)}});
    expectReadings(copying(vexasn_GetLongIntegerValueLittleEndian),
                   {{"010203", "030201"}, {"", failure(ASN_INVALID_LENGTH)}});
}

TEST(Readers, CopyStrings) {
    expectReadings(copying(vexasn_GetOctetstringValue),
                   {{"0102030405", "0102030405"}, {"", failure(ASN_INVALID_LENGTH)}});
    // With an excess of 1 the reader is told to take two octets where one remains, and must notice
    // before it reads past the block.
    expectReadings(copying(vexasn_GetOctetstringValue, 1), {{"01", failure(ASN_NO_MORE_DATA)}});

    const Reader bits = [](auto cursor, auto remaining, std::string& result) {
        unsigned char* copy = nullptr;
        unsigned long count = 0;
        const int status = vexasn_GetBitstringValue(cursor, remaining, *remaining, &copy, &count);
        // Rounds the bit count up to whole octets, so 5 bits show one octet.
        result = std::to_string(count) + ':' + hex(VEXASNCBuffer(copy, (count + 7) / 8));
        vex_free(copy, nullptr);
        return status;
    };
    // The leading octet counts unused bits: 03 before a7 leaves 8 - 3 = 5 bits, and the three low
    // bits are cleared to give a0. Four octets of bits are refused as an overflow.
    expectReadings(bits, {{"03a7", "5:a0"},
                          {"00", "0:"},
                          {"01", failure(ASN_INVALID_ENCODING)},
                          {"0800", failure(ASN_INVALID_ENCODING)},
                          {"0001020304", failure(ASN_VALUE_OVERFLOW)}});

    const Reader characters = [](auto cursor, auto remaining, std::string& result) {
        // The filler shows whether the reader ends the copy with a NUL; without one the result
        // would be ab## instead of ab.
        char copy[] = "####";
        const int status = vexasn_GetCharstringValue(cursor, remaining, *remaining, copy);
        result = copy;
        return status;
    };
    expectReadings(characters, {{"6162", "ab"}});
}

TEST(Readers, CopyAndCompareIdentifiers) {
    // Three identifiers lie back to back, the third differing in its last octet, so the loop also
    // shows that each call advances the cursor by three.
    unsigned char input[] = {0x55, 4, 3, 0x55, 4, 3, 0x55, 4, 6};
    unsigned char* cursor = input;
    unsigned long remaining = sizeof input;
    asn_object_identifier_struct oids[3];
    EXPECT_EQ(vexasn_GetOIDValue(&cursor, &remaining, 0, nullptr), ASN_INVALID_PARAMETER);
    // ASSERT ends the test at the first failure, so the comparisons below never look at an
    // unfilled struct.
    for (auto& oid : oids)
        ASSERT_EQ(vexasn_GetOIDValue(&cursor, &remaining, 3, &oid), 0);
    EXPECT_TRUE(vexasn_EqualOID(&oids[0], &oids[1]));
    EXPECT_FALSE(vexasn_EqualOID(&oids[0], &oids[2]) || vexasn_EqualOID(&oids[0], nullptr));
    for (auto& oid : oids)
        vexasn_FreeOID(&oid);
}

TEST(Readers, GiveAUtcTimeInLocalTime) {
    // The expected times are those of `TZ=America/New_York date`; the last two straddle a change of clocks.
    const Recoding cases[] = {
        {"370615120000Z more", "2037-06-15 08:00:00"},    {"510115120030Z", "1951-01-15 07:00:30"},
        {"0001011200+0100", "2000-01-01 06:00:00"},       {"000101120000-0130", "2000-01-01 08:30:00"},
        {"0001011200", failure(ASN_INVALID_ENCODING)},    {"00010112001Z", failure(ASN_INVALID_ENCODING)},
        {"0001011200+01", failure(ASN_INVALID_ENCODING)}, {"240310065959Z", "2024-03-10 01:59:59"},
        {"240310070000Z", "2024-03-10 03:00:00"}};
    // TZ and tzset affect the whole process, so the change is confined to a child and cannot reach
    // other tests.
    inChildProcess([&] {
        setenv("TZ", "America/New_York", 1);
        tzset();
        for (const auto& [input, outcome] : cases) {
            // Zeroed so that strftime reads defined fields even after a refusal, when its text is
            // not used.
            std::tm local{};
            char printed[32] = "";
            const int status = vexasn_UTCStrToLocTime(input.c_str(), &local);
            std::strftime(printed, sizeof printed, "%F %T", &local);
            EXPECT_EQ(status == 0 ? printed : failure(status), outcome);
        }
    });
}

}  // namespace
