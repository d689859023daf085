/*
 * Checks the byte containers at their edges: views that read bytes they do not own, growing
 * buffers that own theirs, and shared buffers whose copies use one block until one of them
 * changes. A shared buffer can adopt a growing one and hands out views of its bytes, so the later
 * tests build on the rules of the earlier ones. The last tests look for secret bytes in freed
 * memory and change copies on several threads.
 */
#include <vex/runtime/vexbuffer.h>

#include <functional>
#include <sstream>
#include <type_traits>

#include "support/bytes.h"
#include "support/errors.h"
#include "support/freedmemory.h"
#include "support/system.h"

using namespace test;

namespace {

const VEXASNCBuffer secret("correct horse battery staple");

TEST(View, NeverLeavesItsBytes) {
    const VEXBuffer storage = unhex("00 00 05");
    VEXASNCBuffer view = storage.get();
    EXPECT_TRUE(VEXASNCBuffer::check_EOC(view));
    EXPECT_FALSE(VEXASNCBuffer::check_EOC(view.first(1)));
    // After the skip the view holds 00 05, so index 2 lies one past its end and reads as 0.
    view.skip(1);
    EXPECT_EQ(view[1], 5);
    EXPECT_EQ(view[2], 0);
    view.isValid(view.data(), 2);
    view.isValid(nullptr, 0);
    // Three bytes run past the two that are left, and getValue() points at the byte already
    // skipped, just before the view.
    EXPECT_ERROR(view.isValid(view.data(), 3), VEXASNException, ASN_NO_MEMORY);
    EXPECT_ERROR(view.isValid(storage.getValue(), 1), VEXASNException, ASN_NO_MEMORY);
    EXPECT_EQ(hex(view.take(9)), "0005");
    EXPECT_TRUE(view.empty());
}

TEST(View, ResetGoesBackToTheStartOfWhatWasWritten) {
    VEXASNBuffer owning;
    // "abcd" without its first byte is "bcd", cut to two it is "bc"; reset brings back the skipped
    // "a" but not the truncated "d".
    owning.append("abcd");
    owning.skip(1);
    owning.truncate(2);
    owning.reset();
    EXPECT_EQ(text(owning), "abc");
    const VEXBuffer storage("abc", 3);
    VEXASNCBuffer view = storage.get();
    view.skip(1);
    view.reset();
    EXPECT_EQ(text(view), "abc");
    VEXASNCBuffer plain(secret);
    plain.take(5);
    plain.reset();
    EXPECT_EQ(plain, secret);
}

TEST(View, ASecretEqualsNeitherItsStartNorItselfPadded) {
    EXPECT_TRUE(VEXASNCBuffer::isSameSecret(unhex("0102").get(), unhex("0102").get()));
    for (const char* guess : {"", "01", "010200", "0103"})
        EXPECT_FALSE(VEXASNCBuffer::isSameSecret(unhex(guess).get(), unhex("0102").get())) << guess;
}

TEST(GrowingBuffer, GrowsInStepsAndThenByDoubling) {
    EXPECT_EQ(VEXASNBuffer(0, VEXASN_NORMAL).capacity(), 64U);
    EXPECT_EQ(VEXASNBuffer(64, VEXASN_NORMAL).capacity(), 128U);
    VEXASNBuffer buffer;
    buffer.append('x');
    EXPECT_EQ(buffer.capacity(), 128U);

    // The first pass counts as a growth because capacity starts at 0. Steps of 128 bytes alone
    // would take some 7,800 growths to reach a million bytes, so staying under 80 needs steps that
    // get larger.
    int growths = 0;
    for (unsigned long capacity = 0; buffer.size() < 1'000'000; capacity = buffer.capacity()) {
        buffer.append_int(-1234567);
        growths += buffer.capacity() != capacity;
    }
    EXPECT_LT(growths, 80);
}

TEST(GrowingBuffer, RefusesLengthsAndSumsBeyond31Bits) {
    VEXASNBuffer buffer;
    buffer.append("ab");
    // 0x7FFFFFFE fits in 31 bits by itself, but with the two bytes held it makes 0x80000000;
    // 0x100000001 would pass as 1 if cut to 32 bits. The refusal has to come before any byte is
    // read, since data() has two.
    for (const unsigned long length : {0x7FFFFFFEUL, 0x80000000UL, 0x100000001UL, ~0UL}) {
        EXPECT_EQ(thrownBy<VEXASNException>([&] { buffer.append(buffer.data(), length); }).getMessage(),
                  "Length < 0");
        EXPECT_ERROR(buffer.extend(length), VEXASNException, ASN_NO_MEMORY);
    }
    EXPECT_EQ(text(buffer), "ab");
}

TEST(GrowingBuffer, ARefusedLengthNamesTheCallThatGaveIt) {
    VEXASNBuffer buffer;
    constexpr char unit[] = "src/runtime/vexasnbuffer.cpp";
    // The lambda has to stay on the line right after this one, because the failure is expected to
    // carry the line where the view is built.
    const int viewLine = __LINE__ + 1;
    const auto view = [] { VEXASNCBuffer(static_cast<const unsigned char*>(nullptr), 0x80000000UL); };
    const struct {
        std::function<void()> action;
        const char* file;
        int line;
    } cases[] = {{view, "tests/runtime/buffers.cpp", viewLine},
                 {[&] { buffer.extend(0x80000000UL); }, unit,
                  sourceLine(unit, "checked(static_cast<unsigned long>(capacity_)")},
                 {[&] { buffer.append(buffer.data(), 0x80000000UL); }, unit,
                  sourceLine(unit, "checked(consumed() + remaining_")}};
    for (const auto& [action, file, line] : cases) {
        const VEXException failure = thrownBy<VEXASNException>(action);
        EXPECT_EQ(failure.getFile(), file);
        EXPECT_EQ(failure.getLine(), line) << file;
    }
}

TEST(GrowingBuffer, AppendsItsOwnBytesAndKeepsUnreadOnes) {
    VEXASNBuffer buffer(VEXASN_SECURE);
    buffer.append("-ab");
    buffer.skip(1);
    std::string expected = "ab";
    // Each append may move the very storage it reads from. Ten doublings take the two unread bytes
    // to 2048.
    for (int i = 0; i < 10; ++i, expected += expected)
        buffer.append(buffer);
    EXPECT_EQ(text(buffer), expected);
}

TEST(Buffer, ChangesNeverReachACopy) {
    VEXBuffer buffer("abc", 3);
    const VEXBuffer copy = buffer;
    EXPECT_EQ(copy.getValue(), buffer.getValue());
    buffer += buffer;
    buffer.append('!');
    // A length of 0 changes nothing, whatever the text. The next assign reads the buffer's own
    // bytes: from offset 1 of "abcabc!", two bytes are "bc".
    buffer.assign(0, "ignored");
    EXPECT_EQ(text(buffer), "abcabc!");
    buffer.assign(2, buffer.getValue() + 1);
    EXPECT_EQ(text(buffer), "bc");
    EXPECT_EQ(text(copy), "abc");
}

// Were it implicit, `&storage` handed where a VEXBuffer is taken would free the caller's buffer.
static_assert(std::is_constructible_v<VEXBuffer, VEXASNBuffer*> &&
              !std::is_convertible_v<VEXASNBuffer*, VEXBuffer>);

TEST(Buffer, TakesOverStorageWithItsSecurity) {
    auto* storage = new VEXASNBuffer(VEXASN_SECURE);
    storage->append("abc");
    const VEXBuffer buffer(storage);
    EXPECT_EQ(buffer.getValue(), storage->data());
    EXPECT_EQ(text(buffer), "abc");
    EXPECT_EQ(buffer.security(), VEXASN_SECURE);
}

TEST(Buffer, ComparesLengthsFirstExceptInThePrefixForm) {
    const VEXBuffer abc("abc", 3);
    // The order of the arguments picks the rule: pointer first compares just the two leading
    // bytes, length first finds 3 greater than 2.
    EXPECT_EQ(abc.compare(abc.getValue(), 2), 0);
    EXPECT_EQ(abc.compare(2, abc.getValue()), 1);
    EXPECT_LT(bytes("z"), abc);
    EXPECT_LT(abc, bytes("abd"));
}

TEST(Buffer, ChecksIndexesAndGivesText) {
    VEXBuffer buffer(VEXString("ab\0c", 4));
    EXPECT_EQ(thrownBy([&] { buffer.getReference(2); }).getMessage(), "isValid() failed bounds check");
    EXPECT_EQ(thrownBy([&] { buffer.getReference(0x80000000); }).getMessage(), "index < 0");
    const char* first = buffer.c_str();
    buffer.getMutableReference(0) = 1;
    EXPECT_STREQ(buffer.c_str(), "\1b");
    EXPECT_STREQ(first, "\1b");

    std::ostringstream out;
    VEXBuffer().dump(buffer.dump(out)) << ' ' << 10;
    EXPECT_EQ(out.str(), "0x0162 10");
}

TEST(Buffer, SensitiveBytesNeverReachFreedMemory) {
    const auto use = [](bool sensitive) {
        VEXBuffer buffer(secret);
        buffer.c_str();
        // The mark is set through a temporary copy and must reach the block that the original
        // shares with it, since the original makes all the later copies and growths.
        if (sensitive)
            VEXBuffer(buffer).setSensitiveData();
        buffer.append('x');
        VEXASNBuffer out, assigned;
        buffer.write(out);
        out.extend(100'000);
        assigned = out;
    };
    // The run without the mark is the control: it shows that the search does find the secret in
    // freed blocks, without which the 0 below would prove nothing.
    EXPECT_GT(freedBlocksHolding({secret}, [&] { use(false); }), 0);
    EXPECT_EQ(freedBlocksHolding({secret}, [&] { use(true); }), 0);
}

TEST(BufferThreads, CopiesComeAndGoAnywhere) {
    const VEXBuffer shared(secret, VEXASN_SECURE);
    onThreads(4, [&](int) {
        for (int i = 0; i < 1000; ++i) {
            VEXBuffer copy = shared;
            copy.setSensitiveData();
            copy.append('x');
        }
    });
    EXPECT_EQ(shared.get(), secret);
}

}  // namespace
