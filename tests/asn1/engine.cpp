/*
 * Exercises the reading, writing and bookkeeping that the ASN.1 types share: headers, lengths,
 * hooks, defaults, kept encodings, comparison, secrecy and use from several threads. Most tests
 * put hex into a small tree with `decode` or `reencoded` and compare the hex that `der` or
 * `reencoded` gives back, where `failure(status)` stands for an error. An encoding is kept in the
 * tree after a write, so several tests write, change something and write again. The secrecy tests
 * instead count freed memory blocks that still hold a known run of octets.
 */
#include "structures.h"
#include "support/errors.h"
#include "support/freedmemory.h"
#include "support/system.h"

#include <cstdio>

using namespace test;

namespace {

TEST(Identifier, TakesTheFewestOctets) {
    // Tags up to 30 fit in the low five bits of the first octet. From 31 on those bits are all set
    // (9f) and the number follows in groups of seven bits: 200 is 1 * 128 + 72, so 81 48.
    const struct {
        unsigned long tag;
        const char* identifier;
    } cases[] = {{30, "9e"},      {31, "9f1f"},        {127, "9f7f"},
                 {200, "9f8148"}, {16384, "9f818000"}, {0xFFFFFFFF, "9f8fffffff7f"}};
    for (const auto& [tag, identifier] : cases) {
        VEXASNAny any;
        EXPECT_EQ(reencoded(any, element(identifier, "aa")), element(identifier, "aa"));
        EXPECT_EQ(any.get_tag(), tag);
        EXPECT_EQ(any.get_class(), VEXASN_CONTEXT);
    }
}

TEST(Length, TakesTheFewestOctets) {
    // Up to 127 the length is a single octet. Above that, the first octet is 80 plus the number of
    // octets that follow: 70000 is 011170 in hex, so 83 011170.
    const struct {
        int length;
        std::string octets;
    } cases[] = {{127, "7f"}, {128, "8180"}, {255, "81ff"}, {256, "820100"}, {70000, "83011170"}};
    for (const auto& [length, octets] : cases) {
        // The first and last octets differ from the filling, so content that is shifted or cut by
        // one octet shows.
        const std::string content = "01" + repeated("ab", length - 2) + "02";
        VEXASNOctetString string;
        VEXASNBuffer out;
        string.set_value(unhex(content).get());
        // The length is known only once the string has been encoded. The same call succeeds after
        // `der`, and the check of `out` at the end shows that this failure appended nothing.
        EXPECT_EQ(string.write_length(out), ASN_INVALID_ENCODING);
        EXPECT_EQ(der(string), "04" + octets + content);
        EXPECT_EQ(string.write_length(out), 0);
        EXPECT_EQ(hex(out), octets);
    }
}

// A write leaves room for the length its last encoding had, and the content moves when the new one needs
// more octets or fewer: every pair of counts, for the element and for the one around it.
TEST(Length, TakesTheFewestOctetsAfterAnEncodingOfAnotherLength) {
    // Works out the expected length octets apart from the library: 120 gives 78, 250 gives 81fa
    // and 256 gives 820100.
    const auto lengthOctets = [](unsigned long length) {
        char text[32];
        if (length < 0x80)
            std::snprintf(text, sizeof text, "%02lx", length);
        else if (length < 0x100)
            std::snprintf(text, sizeof text, "81%02lx", length);
        else if (length < 0x10000)
            std::snprintf(text, sizeof text, "82%04lx", length);
        else
            std::snprintf(text, sizeof text, "83%06lx", length);
        return std::string(text);
    };
    // Chosen so that the inner and outer lengths change size at different points. With 127 the
    // string takes 7f, but the pair holds 2 + 127 + 2 = 131 octets and takes 8183; with 250 the
    // pair holds 255, the most that 81 can carry.
    const unsigned long lengths[] = {0, 120, 127, 128, 250, 256, 70000};
    for (const unsigned long before : lengths)
        for (const unsigned long after : lengths) {
            Pair<VEXASNOctetString, VEXASNNull> pair;
            pair.first.set_value(unhex(repeated("ab", before)).get());
            // Called for its effect alone: it leaves the old lengths in the tree for the next
            // write to start from.
            der(pair);
            pair.first.set_value(unhex(repeated("ab", after)).get());
            // The null after the string shows whether what follows is moved along with the
            // content.
            const std::string inner = "04" + lengthOctets(after) + repeated("ab", after) + "0500";
            EXPECT_EQ(der(pair), "30" + lengthOctets(inner.size() / 2) + inner)
                << before << " then " << after;
        }
}

TEST(Read, RefusesBadHeadersAndNeverWraps) {
    // Padding with zeros is accepted and written back in the short form. The large numbers would
    // look valid if they wrapped: 0100000001 is 2^32 + 1 and would become length 1, and the tag
    // groups 10 00 00 00 02 make 2^32 + 2, which would become tag 2. The length ffffffff fits, so
    // that input fails for want of data instead.
    expectRecodings<VEXASNInteger>({
        {"02 86000000000001 05", "020105"},
        {"1f8002 01 05", "020105"},
        {"", failure(ASN_NO_MORE_DATA)},
        {"1f81", failure(ASN_NO_MORE_DATA)},
        {"02", failure(ASN_NO_MORE_DATA)},
        {"028201", failure(ASN_NO_MORE_DATA)},
        {"020205", failure(ASN_NO_MORE_DATA)},
        {"02 84ffffffff 05", failure(ASN_NO_MORE_DATA)},
        {"02 850100000001 05", failure(ASN_INVALID_LENGTH)},
        {"02 89010000000000000001 05", failure(ASN_INVALID_LENGTH)},
        {"1f9080808002 01 05", failure(ASN_VALUE_OVERFLOW)},
        {"1f82808080808080808002 01 05", failure(ASN_VALUE_OVERFLOW)},
        {"820105", failure(ASN_WRONG_TYPE)},
        {"0280 05 0000", failure(ASN_INDEFINITE_NOT_ALLOWED)},
    });
}

TEST(Read, LeavesAnOptionalAbsentAtAnotherElement) {
    Optional<VEXASNInteger> integer;
    for (const char* input : {"", "0500", "0000"}) {
        // Needs a name, since `in` is a view of these octets.
        const VEXBuffer encoding = unhex(input);
        VEXASNCBuffer in = encoding.get();
        // Gives the object a value first, so that the read has to clear it and not merely leave it
        // unset.
        integer.set_value(1);
        EXPECT_EQ(integer.read(in), 0);
        // The input stays where it was, so the next member can try the same element.
        EXPECT_EQ(hex(in), input);
        EXPECT_FALSE(integer.is_present());
    }
}

TEST(Read, CallsEachHookOnce) {
    // Static, so that the hooks can use it without capturing anything.
    static std::string calls;
    VEXASNInteger integer;
    VEXASNAny any;
    Either<VEXASNInteger, VEXASNNull> choice;
    for (VEXASNObject* object : std::initializer_list<VEXASNObject*>{&integer, &any, &choice}) {
        calls.clear();
        object->set_preread([](VEXASNObject*, VEXASNCBuffer& in) { calls += '<' + hex(in); });
        object->set_postread([](VEXASNObject*, VEXASNCBuffer& in, int status) {
            calls += (status == 0 ? ">" : "!") + hex(in);
        });
        decode(*object, "020105");
        decode(*object, "0201");
        // After a success the second hook sees the input used up. After a failure it sees 0201
        // again, so the input has been put back to its start.
        EXPECT_EQ(calls, "<020105><0201!0201");
    }
}

TEST(Write, KeepsAHeldDefaultOnlyInBug56Mode) {
    Pair<Record, Explicit<VEXASNInteger, 0>> pair;
    pair.second.inner.set_default_value(0);
    // Both 010100 and a003020100 hold defaults, and both are left out when written.
    EXPECT_EQ(reencoded(pair, "300d 3006020105010100 a003020100"), "30053003020105");
    // In this mode the default held in the record is written, while the explicit member is still
    // left out. The last check shows that a default absent from the input is not added.
    pair.set_bug56mode(true);
    EXPECT_EQ(der(pair), "30083006020105010100");
    EXPECT_EQ(reencoded(pair, "3005 3003020105"), "30053003020105");
}

TEST(Write, FollowsEveryChange) {
    using Tree = Pair<VEXASNObjectID, Explicit<VEXASNSequenceOf<VEXASNInteger>, 0>>;
    // Static, so that the change without captures can reach it and it outlives the trees that it
    // is registered in.
    static VEXASNNull extra;
    const struct {
        void (*change)(Tree&);
        std::string outcome;
    } cases[] = {
        {[](Tree& tree) { tree.second.inner[0]->set_value(6); }, "300c0603550403a0053003020106"},
        {[](Tree& tree) { tree.second.inner[0]->set_tag(10); }, "300c0603550403a00530030a0105"},
        {[](Tree& tree) { tree.second.inner.emptyi(); }, "30090603550403a0023000"},
        {[](Tree& tree) { tree.second.inner.delete_child(0); }, "30090603550403a0023000"},
        {[](Tree& tree) { tree.first.append_subident(1); }, "300d060455040301a0053003020105"},
        {[](Tree& tree) { tree.first.emptyi(); }, failure(ASN_OID_TOO_FEW_ARCS)},
        {[](Tree& tree) { tree.register_child_before(&extra); }, "300e05000603550403a0053003020105"},
    };
    for (const auto& [change, outcome] : cases) {
        Tree tree;
        reencoded(tree, "300c 0603550403 a0053003020105");
        // Makes sure that there is a kept encoding for the change to invalidate.
        EXPECT_TRUE(tree.check_encode_flags(true));
        change(tree);
        // The changes are made in members at several depths, but the flag is read at the root:
        // each change has to be passed up, or the next write would repeat the old octets.
        EXPECT_FALSE(tree.is_encoding_valid());
        EXPECT_EQ(der(tree), outcome);
    }
}

TEST(Compare, OrdersByEncodingOrElseByAddress) {
    VEXASNInteger integers[2];
    integers[1].set_value(127);
    // The first integer has no value and so no encoding, which leaves the address to decide.
    // Elements of one array have ascending addresses, so the result is known.
    EXPECT_EQ(VEXASNObject::compare(integers[0], integers[1]), -1);
    EXPECT_EQ(VEXASNObject::compare(integers[1], integers[0]), 1);
    EXPECT_EQ(VEXASNObject::compare(integers[0], integers[0]), 0);
    // 256 is 02020100 and 127 is 02017f: they differ first in the length octet, 02 against 01.
    for (const auto& [value, order] : {std::pair{256, 1}, {1, -1}, {127, 0}}) {
        integers[0].set_value(value);
        EXPECT_EQ(VEXASNObject::compare(integers[0], integers[1]), order);
    }
}

TEST(Identity, BelongsToTheNearestClassThatHasOne) {
    EXPECT_TRUE(VEXASNInteger::isSameClass(VEXASNEnumerated()));
    EXPECT_TRUE(VEXASNBitString::isSameClass(VEXASNNamedBits()));
    EXPECT_TRUE(VEXASNObject::isSameClass(Record()));
    // Being derived is not enough here: a class with an identity of its own does not count as its
    // base.
    EXPECT_FALSE(VEXASNObject::isSameClass(VEXASNInteger()));
    EXPECT_FALSE(VEXASNInteger::isSameClass(VEXASNBitString()));
    EXPECT_EQ(VEXASNInteger().getRTTI(), &VEXASNInteger::isSameClass);
}

TEST(DebuggingText, ShowsTheTree) {
    Either<VEXASNNull, VEXASNInteger> choice;
    VEXASNBuffer flags;
    decode(choice, "020105");
    choice.display_state_flags(flags, 1);
    const std::string line = "VEXASNObject(valid=Y, present=Y, optional=N, defaultable=N, enc_valid=N)\n";
    // With an indent of 1 the choice starts at column 1, the heading at 2 and the lines below at
    // 3. The tree was decoded but not written, hence enc_valid=N.
    EXPECT_EQ(text(flags), " " + line + "   " + line + "  SELECTED:\n   " + line);

    Pair<VEXASNInteger, VEXASNObjectID> pair;
    EXPECT_EQ(displayOf(pair), failure(ASN_VALUE_NOT_SET));
    decode(pair, "3008 020105 0603550403");
    EXPECT_EQ(displayOf(pair), "COMPOSITE-OBJECT(tag=16, class=0) {OBJECT(tag=2, class=0)\n2.5.4.3");
}

TEST(StatusCheck, ThrowsFromThePlaceOfTheCall) {
    VEX_ASN_CHECK(0);
    // The check of the line below counts back from its own position, so nothing may be put between
    // these two statements.
    const VEXException plain = thrownBy<VEXASNException>([] { VEX_ASN_CHECK(ASN_WRONG_TYPE); });
    EXPECT_EQ(plain.getLine(), __LINE__ - 1);
    EXPECT_EQ(plain.getError(), ASN_WRONG_TYPE);
    EXPECT_EQ(plain.getMessage(), "");
    EXPECT_EQ(thrownBy([] { VEX_ASN_CHECK(ASN_WRONG_TYPE, "read"); }).getMessage(),
              "read() returned error 82313230");
}

using Secrets = Pair<VEXASNSequenceOf<Pair<VEXASNInteger, Implicit<VEXASNOctetString, 0>>>,
                     Explicit<Pair<VEXASNBitString, VEXASNAny>, 1>>;

// The secret is once short enough to lie within its object, and once in segments that outgrow their block.
int leaksOfSecrets(const std::function<void(Secrets&)>& protect) {
    // Builds a tree from input that repeats these ten octets in each of its values, uses and
    // destroys it, and returns how many freed blocks still hold them. `protect` runs before
    // decoding, so that the setting is in force when the first octets are stored.
    const std::string digits = "5ec2e75ec2e7a1b2c3d4";
    const std::string segments = element("a0", repeated(element("04", digits), 40));
    // This buffer and the input hold the octets too. Both are made outside the watched function,
    // so freeing them is not counted.
    const VEXBuffer secret = unhex(digits);
    const VEXBuffer input =
        unhex(element("30", element("30", element("30", element("02", digits) + segments)) +
                                element("a1", element("30", element("03", "00" + digits) +
                                                                element("0c", digits + digits + digits)))));
    return freedBlocksHolding({secret.get()}, [&] {
        // On the heap, so that the object's own memory is among the freed blocks and a value
        // stored within it counts.
        const auto secrets = std::make_unique<Secrets>();
        protect(*secrets);
        VEXASNBuffer out;
        EXPECT_EQ(decode(*secrets, input), 0);
        EXPECT_EQ(secrets->write(out), 0);
        EXPECT_EQ(VEXASNObject::compare(*secrets, secrets->second), 1);
        // Replaces a secret value and encodes again, so the old value and the old encoding have to
        // be given up as well.
        secrets->first[0]->first.set_value(1);
        EXPECT_EQ(secrets->get_encoding(), 0);
    });
}

TEST(Secure, OctetsNeverReachFreedMemory) {
    // A control: without protection the search must find something, or the zeros below would prove
    // nothing.
    EXPECT_GT(leaksOfSecrets([](Secrets&) {}), 0);
    EXPECT_EQ(leaksOfSecrets([](Secrets& all) { all.set_secure(VEXASN_SECURE); }), 0);
    EXPECT_EQ(leaksOfSecrets([](Secrets& all) {
                  all.first.set_secure(VEXASN_SECURE);
                  all.second.inner.set_secure(VEXASN_SECURE);
              }),
              0);
}

TEST(Secure, ReachesAllDescendantsFromTheConstructor) {
    Secrets secrets(VEXASN_SECURE);
    VEXASNInteger syntax;
    // The syntax object and the new child join after the constructor has run, so the setting has
    // to be passed on when they are attached.
    secrets.second.inner.second.set_syntax(&syntax);
    EXPECT_EQ(syntax.get_security(), VEXASN_SECURE);
    EXPECT_EQ(secrets.first.add_child()->second.inner.get_security(), VEXASN_SECURE);
}

TEST(ObjectThreads, ShareAConstTree) {
    Pair<VEXASNObjectID, Two<VEXASNSet, VEXASNNamedBits, VEXASNBoolean>> tree;
    tree.second.second.set_default_value(false);
    decode(tree, "300f 0603550403 3108 0303000600 0101ff");
    const auto& shared = tree;
    // The tree has been decoded but not written, so the threads themselves ask for its first
    // encoding, through a const reference.
    onThreads(4, [&](int) {
        unsigned long* arcs = nullptr;
        unsigned int count = 0;
        EXPECT_EQ(shared.first.get_value(arcs, count), 0);
        // One octet shorter than the input. The boolean moves ahead in the set, and the bits 06 00
        // lose their trailing zeros: 06 remains with one unused bit.
        EXPECT_EQ(der(shared), "300e060355040331070101ff03020106");
        EXPECT_EQ(viewOf(shared.second.first), "06");
        EXPECT_EQ(arcs[count - 1], 3U);
    });
}

}  // namespace
