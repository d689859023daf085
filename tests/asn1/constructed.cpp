/*
 * Tests how sequences, sets, choices, open types, tagged types and lists read BER and write DER,
 * and what containers own. Many tests pair an input in hex with the encoding expected after
 * reading and writing it, or with the status of the failure; spaces in the hex only set elements
 * apart. Others change members directly and look at presence, selection or the order of the
 * output.
 */
#include "structures.h"
#include "support/errors.h"
#include "support/system.h"

using namespace test;

namespace {

TEST(Sequence, ReadsItsMembersInOrder) {
    // Length 80 opens an indefinite form that 0000 closes, and it is written back with a definite
    // length. A surplus 020106 is unconsumed data under a definite length, but an invalid encoding
    // where 0000 is due. Tag 10 is 30 without the constructed bit 20.
    expectRecodings<Record>({
        {"3009 020105 0101ff 0401aa", "30090201050101ff0401aa"},
        {"3003 020105", "3003020105"},
        {"3080 020105 0000", "3003020105"},
        {"3006 020105 020106", failure(ASN_UNCONSUMED_DATA)},
        {"3003 0101ff", failure(ASN_WRONG_TYPE)},
        {"3002 020105", failure(ASN_NO_MORE_DATA)},
        {"3080 020105", failure(ASN_INVALID_ENCODING)},
        {"3080 020105 020106 0000", failure(ASN_INVALID_ENCODING)},
        {"1003 020105", failure(ASN_MUST_BE_CONSTRUCTED)},
    });
}

TEST(Sequence, IsPresentExactlyWhileItsMandatoryMembersAre) {
    Pair<VEXASNInteger, Explicit<Record, 0>> pair;
    VEXASNInteger& deep = pair.second.inner.number;
    pair.first.set_value(1);
    EXPECT_EQ(der(pair), failure(ASN_VALUE_NOT_SET));
    // The number lies inside a Record inside an explicit tag, and setting it must make each level
    // above it present.
    deep.set_value(2);
    EXPECT_EQ(der(pair), "300a020101a0053003020102");
    deep.empty();
    EXPECT_FALSE(pair.is_present());

    ASSERT_EQ(decode(pair, "300a020101a0053003020102"), 0);
    deep.empty();
    EXPECT_FALSE(pair.is_present());
    deep.set_value(2);
    EXPECT_TRUE(pair.is_present());

    // The surplus 0500 is found only after both members have been read, so their values have to be
    // dropped again.
    EXPECT_EQ(decode(pair, "300c020101a00530030201020500"), ASN_UNCONSUMED_DATA);
    EXPECT_FALSE(pair.is_present() || pair.first.is_present() || deep.is_present());
    // One value is not enough now, because the failed read has emptied the first member too.
    deep.set_value(2);
    EXPECT_FALSE(pair.is_present());
}

TEST(Sequence, HeedsMarksThatComeAfterRegistration) {
    Pair<VEXASNInteger, Implicit<VEXASNInteger, 0>> optional;
    Pair<VEXASNInteger, Explicit<VEXASNInteger, 0>> defaulted;
    // The constructors have already registered the members, so a sequence must ask for these marks
    // when it writes and not remember them from registration.
    optional.second.set_optional(true);
    defaulted.second.inner.set_default_value(7);
    optional.first.set_value(1);
    defaulted.first.set_value(1);
    EXPECT_EQ(der(optional), "3003020101");
    EXPECT_EQ(der(defaulted), "3003020101");
}

TEST(Sequence, IsEmptyOnlyWherePermitted) {
    Optional<Pair<Optional<VEXASNInteger>, Optional<VEXASNBoolean>>> pair;
    // Without any value the pair still counts as present and gives 3000. Once emptiness is not
    // permitted, the same state counts as absent, and the optional pair writes nothing.
    EXPECT_EQ(der(pair), "3000");
    pair.set_empty_permitted(false);
    EXPECT_EQ(der(pair), "");
    pair.second.set_value(true);
    EXPECT_EQ(der(pair), "30030101ff");
}

// two and alsoTwo both have tag number 2 and differ by class alone, context-specific against
// universal.
struct Mixture : VEXASNSet {
    Mixture() { register_children({&two, &choice, &optional, &alsoTwo}); }

    Implicit<VEXASNInteger, 2> two;
    Either<Implicit<VEXASNNull, 0>, Implicit<VEXASNNull, 9>> choice;
    Optional<Implicit<VEXASNInteger, 1>> optional;
    VEXASNInteger alsoTwo;
};

TEST(Set, ReadsInAnyOrderAndWritesByTag) {
    // The choice is placed by the tag of its selected alternative: as 80 it comes before 81, as 89
    // after 82. In the fourth row the second 020105 finds no free member.
    expectRecodings<Mixture>({
        {"310b 020105 810106 8000 820107", "310b0201058000810106820107"},
        {"3180 8900 020105 820107 0000", "31080201058201078900"},
        {"3105 8000 820107", failure(ASN_ELEMENTS_MISSING)},
        {"310b 8000 820107 020105 020105", failure(ASN_WRONG_TYPE)},
        {"3180 8000", failure(ASN_NO_MORE_DATA)},
    });
    EXPECT_EQ(Mixture().sort_children(), ASN_VALUE_NOT_SET);
}

/// SET { [PRIVATE 0] INTEGER, [1] INTEGER, [APPLICATION 3] INTEGER, INTEGER }
struct EveryClass : VEXASNSet {
    // Registered in exactly the reverse of the order expected in the output, so a write that kept
    // the order of registration would fail.
    EveryClass() { register_children({&privateZero, &contextOne, &applicationThree, &universal}); }

    VEXASNImplicit<VEXASNInteger, VEXASN_PRIVATE, 0> privateZero;
    Implicit<VEXASNInteger, 1> contextOne;
    VEXASNImplicit<VEXASNInteger, VEXASN_APPLICATION, 3> applicationThree;
    VEXASNInteger universal;
};

TEST(Set, WritesByClassBeforeNumberAsOpensslDoes) {
    EveryClass set;
    set.privateZero.inner.set_value(1);
    set.contextOne.inner.set_value(2);
    set.applicationThree.inner.set_value(3);
    set.universal.set_value(4);
    // openssl orders a SET by the encodings of its members, which for distinct tags below 31 is the order
    // of X.690, 10.3.
    const TempDir folder;
    folder.write("set.cnf", bytes("asn1 = SET:members\n[members]\n"
                                  "private = IMPLICIT:0P,INTEGER:1\n"
                                  "context = IMPLICIT:1C,INTEGER:2\n"
                                  "application = IMPLICIT:3A,INTEGER:3\n"
                                  "universal = INTEGER:4\n"));
    folder.openssl("asn1parse -genconf set.cnf -noout -out set.der");
    // The identifiers are 02, 43, 81 and c0, so both sides should read 310c 020104 430103 810102
    // c00101.
    EXPECT_EQ(der(set), hex(folder.read("set.der")));
}

using NumberOrOctets = Either<Implicit<VEXASNInteger, 0>, Implicit<VEXASNOctetString, 1>>;

TEST(Choice, ReadsTheFirstAlternativeThatFits) {
    NumberOrOctets choice;
    EXPECT_EQ(reencoded(choice, "8101aa"), "8101aa");
    EXPECT_EQ(choice.selected(), 1);
    // Tag 80 fits the first alternative, but its length asks for two octets and only one follows.
    // The failed read also takes away the earlier selection.
    EXPECT_EQ(decode(choice, "8002aa"), ASN_WRONG_TYPE);
    EXPECT_EQ(choice.selected(), -1);
    EXPECT_EQ(reencoded<Optional<NumberOrOctets>>(""), "");
}

TEST(Choice, FollowsItsSelection) {
    Explicit<NumberOrOctets, 5> outer;
    NumberOrOctets& choice = outer.inner;
    // Setting a value selects nothing, so the write fails until select is called.
    choice.first.inner.set_value(5);
    EXPECT_EQ(der(choice), failure(ASN_NO_SELECTION));
    EXPECT_EQ(choice.select(2), ASN_SELECTION_OUT_OF_RANGE);
    choice.select(0);
    EXPECT_EQ(der(outer), "a503800105");
    // The value of the first alternative no longer counts, and the second has none yet.
    choice.select(1);
    EXPECT_EQ(der(outer), failure(ASN_VALUE_NOT_SET));
    // Null with length 0 sets an empty value, which differs from having none, and is written as
    // 8100.
    choice.second.inner.set_value(nullptr, 0);
    EXPECT_EQ(der(outer), "a5028100");
    EXPECT_ERROR(choice.set_tag(1), VEXASNException, ASN_WRONG_TYPE);
}

TEST(Choice, EqualsItsDefaultOnlyInTheSameAlternative) {
    NumberOrOctets choice;
    choice.set_default_value(new NumberOrOctets);
    // The default is the integer 5 under tag 80. The same content under tag 81 is an octet string,
    // so it is not left out.
    decode(*choice.get_default_value(), "800105");
    EXPECT_EQ(reencoded(choice, "800105"), "");
    EXPECT_EQ(reencoded(choice, "810105"), "810105");
}

TEST(Any, KeepsOneElementOfDefiniteLength) {
    // The length 8101 is the long form of 01 and is shortened on output.
    expectRecodings<VEXASNAny>({{"3003020105", "3003020105"},
                                {"c18101aa", "c101aa"},
                                {"3080 0000", failure(ASN_INDEFINITE_NOT_ALLOWED)}});
    VEXASNAny built;
    built.set_value(unhex("0500").getValue(), 2);
    // The number of SET gives identifier 11, and the constructed bit set next makes it 31.
    built.set_tag(VEXASN_TAG_SET);
    built.set_generate_constructed(true);
    EXPECT_EQ(der(built), "31020500");
}

TEST(Any, NeverTakesEndOfContentsForAValue) {
    // An open type takes elements of many tags, so the closing 0000 must be told apart from a
    // value. Its variant with a long length, 008100, is refused as well.
    expectRecodings<Pair<VEXASNInteger, Optional<VEXASNAny>>>({
        {"3080 020105 0500 0000", "30050201050500"},
        {"3080 020105 0000", "3003020105"},
        {"3006 020105 008100", failure(ASN_INVALID_ENCODING)},
    });
    EXPECT_EQ((reencoded<Implicit<VEXASNAny, 3>>("8300")), "8300");
}

TEST(Any, WorksThroughTheSyntaxThatAHookChooses) {
    // Static, so that the hook can name it without a capture.
    static Record syntax;
    Explicit<VEXASNAny, 0> outer;
    VEXASNAny& any = outer.inner;
    decode(outer, "a0020500");
    any.set_preparse([](VEXASNAny* self) { return self->set_syntax(&syntax); });
    // An open type without a syntax refuses an indefinite length, as tested above, so this input
    // passes only because the hook has put the Record in charge.
    EXPECT_EQ(reencoded(outer, "a007 30800201050000"), "a0053003020105");
    EXPECT_EQ(viewOf(any), failure(ASN_SPECIFIC_SYNTAX_ESTABLISHED));
    // Presence follows the syntax object, even when it is changed from outside.
    syntax.number.empty();
    EXPECT_FALSE(outer.is_present());
    syntax.number.set_value(6);
    EXPECT_EQ(der(outer), "a0053003020106");

    any.set_preencode([](VEXASNAny*) { return ASN_INVALID_VALUE; });
    EXPECT_EQ(der(outer), failure(ASN_INVALID_VALUE));
    // Taking the syntax away empties it and clears its parent.
    any.set_syntax(nullptr);
    EXPECT_FALSE(syntax.is_present() || syntax.get_parent());
    EXPECT_EQ(viewOf(any), failure(ASN_VALUE_NOT_SET));
}

TEST(Tags, WrapOrReplaceTheIdentifier) {
    expectRecodings<Explicit<VEXASNInteger, 2>>({{"a280 020105 0000", "a203020105"},
                                                 {"a206 020105 020105", failure(ASN_UNCONSUMED_DATA)},
                                                 {"8203 020105", failure(ASN_MUST_BE_CONSTRUCTED)}});
    expectRecodings<Implicit<VEXASNInteger, 1>>(
        {{"810105", "810105"}, {"a103020105", failure(ASN_MUST_BE_PRIMITIVE)}});
    // The pieces aa and bb of a constructed string are joined to aabb. In the primitive form 8003
    // the octets 0401cc are plain content and stay.
    expectRecodings<Implicit<VEXASNOctetString, 0>>(
        {{"a080 0401aa 0401bb 0000", "8002aabb"}, {"a003 0401cc", "8001cc"}, {"8003 0401cc", "80030401cc"}});
    // The elements of a SET OF are sorted on output, so 01 comes before 02.
    expectRecodings<Implicit<VEXASNSetOf<VEXASNInteger>, 0>>(
        {{"a080 020102 020101 0000", "a006020102020101"}, {"a000", "a000"}});
}

TEST(Tags, RefuseMisuse) {
    // A choice is identified by the tag of its alternative and has none of its own that an
    // implicit tag could replace.
    EXPECT_ERROR((Implicit<NumberOrOctets, 0>()), VEXASNException, ASN_WRONG_TYPE);
    EXPECT_ERROR((Explicit<VEXASNInteger, 0>().get_child_count()), VEXASNException, ASN_WRONG_TYPE);
}

TEST(List, ReadsItsElements) {
    expectRecodings<Integers>({{"3006 020102 020101", "3006020102020101"},
                               {"3080 020103 0000", "3003020103"},
                               {"3008 020101 020102 0202", failure(ASN_NO_MORE_DATA)},
                               {"3000", "3000"}});
    // These element types can do without any input, so a list that accepted them here would never
    // get past 0500.
    EXPECT_EQ(reencoded<VEXASNSequenceOf<Optional<VEXASNInteger>>>("30020500"), failure(ASN_WRONG_TYPE));
    EXPECT_EQ(reencoded<VEXASNSetOf<VEXASNNothing>>("31800500"), failure(ASN_WRONG_TYPE));
}

TEST(List, KeepsNoElementOfInputThatFails) {
    // Each input fails after at least one good element: by a length too long, a foreign tag, a
    // missing end or a stray octet. Neither that element nor the earlier 5 and 6 may remain.
    for (const char* failing : {"3006 020101 020201", "3005 020101 0500", "3080 020101", "3004 020101 00"}) {
        Integers list;
        ASSERT_EQ(decode(list, "3006 020105 020106"), 0);
        EXPECT_NE(decode(list, failing), 0) << failing;
        EXPECT_EQ(list.get_child_count(), 0U) << failing;
        EXPECT_EQ(list.get_child(0), nullptr) << failing;
        EXPECT_EQ(list.begin(), list.end()) << failing;
    }
}

TEST(List, IsEditedAtBothEnds) {
    VEXASNSetOf<VEXASNInteger> list;
    // Odd values go to the front and even ones to the end, which gives 5 3 1 2 4 6. Deleting index
    // 0 and then index 2 removes 5 and 2 and leaves 3 1 4 6.
    for (long value = 1; value <= 6; ++value)
        (value % 2 == 0 ? list.add_child() : list.add_child_before())->set_value(value);
    EXPECT_EQ(list.delete_child(6), ASN_INVALID_PARAMETER);
    EXPECT_EQ(list[6], nullptr);
    list.delete_child(0);
    list.delete_child(2);
    EXPECT_EQ(der(list), "310c020103020101020104020106");

    // Writing sorted the encoding only; the list itself keeps its order.
    std::string walked;
    for (const VEXASNInteger& integer : std::as_const(list))
        walked += viewOf(integer);
    EXPECT_EQ(walked, "03010406");
    while (list.delete_child(0) == 0) {
    }
    EXPECT_EQ(der(list), "3100");
}

TEST(List, IsLeftOutWhileEmptyIfItIsAnOptionalSequence) {
    Optional<Explicit<Integers, 3>> tagged;
    EXPECT_EQ(der(tagged), "");
    tagged.inner.add_child()->set_value(1);
    EXPECT_EQ(der(tagged), "a3053003020101");
    // Deleting the last element leaves a list that is present with no elements, whereas empty
    // makes it absent.
    tagged.inner.delete_child(0);
    EXPECT_EQ(der(tagged), "a3023000");
    tagged.inner.empty();
    EXPECT_EQ(der(tagged), "");
    EXPECT_EQ(reencoded(tagged, "a3023000"), "a3023000");
    EXPECT_EQ(der(Optional<VEXASNSetOf<VEXASNInteger>>()), "3100");
}

// Checks that an optional member holding an incomplete element makes the write fail instead of
// vanishing from the output. listOf finds the list within the member.
template <class Member, class ListOf>
void expectNoSilentDrop(const std::string& member, ListOf listOf) {
    Pair<VEXASNNull, Optional<Member>> outer;
    auto& list = listOf(outer.second);
    const std::string complete = element("30", "0500" + member);
    ASSERT_EQ(decode(outer, complete), 0);
    // The new child has index 1 and no value; deleting it must bring back the encoding that was
    // read.
    list.add_child();
    EXPECT_EQ(der(outer), failure(ASN_VALUE_NOT_SET)) << member;
    list.delete_child(1);
    EXPECT_EQ(der(outer), complete);
    // Reading an input without the member must also empty the list of its former element.
    EXPECT_EQ(reencoded(outer, "30020500"), "30020500") << member;
    EXPECT_EQ(list.get_child_count(), 0U) << member;
}

TEST(List, WithAnIncompleteElementFailsTheWrite) {
    const auto itself = [](auto& list) -> auto& {
        return list;
    };
    const auto inner = [](auto& wrapper) -> auto& {
        return wrapper.inner;
    };
    expectNoSilentDrop<Integers>("3003020101", itself);
    expectNoSilentDrop<VEXASNSetOf<VEXASNInteger>>("3103020101", itself);
    expectNoSilentDrop<Explicit<Integers, 3>>("a3053003020101", inner);
    expectNoSilentDrop<Implicit<Integers, 3>>("a303020101", inner);
    expectNoSilentDrop<Explicit<Either<Integers, VEXASNBoolean>, 0>>(
        "a0053003020101", [](auto& wrapper) -> auto& { return wrapper.inner.first; });
    expectNoSilentDrop<Pair<Integers, VEXASNNull>>(
        "300730030201010500", [](auto& pair) -> auto& { return pair.first; });
    Integers syntax;
    expectNoSilentDrop<Explicit<VEXASNAny, 0>>(
        "a0053003020101", [&](auto& wrapper) -> auto& {
            // Set before the first decode, so that the elements are read into this list, which
            // outlives the structure under test.
            wrapper.inner.set_syntax(&syntax);
            return syntax;
        });
}

TEST(Container, DeletesWhatItOwnsAndStillHolds) {
    // Static, because a local class cannot use the automatic variables of its function.
    static int deleted;
    struct Counted : VEXASNNull {
        ~Counted() override { ++deleted; }
    };
    deleted = 0;
    Counted kept;
    {
        VEXASNTemplateContainer<Counted> owning(VEX_OWNED);
        VEXASNObjectContainer borrowing(VEX_BORROWED);
        EXPECT_FALSE(owning.front() || owning.back() || owning.pop_front() || owning.pop_back());
        EXPECT_FALSE(owning.push_back(nullptr) || owning.push_front(nullptr) || owning.insert(0, &kept));
        EXPECT_TRUE(owning.push_back(new Counted) && owning.push_front(new Counted));
        EXPECT_TRUE(owning.insert(1, &kept) && borrowing.push_back(&kept));
        EXPECT_EQ(&*std::next(owning.begin()), &kept);
        EXPECT_EQ(owning.erase(3), nullptr);
        // erase hands the object back without deleting it. This has to happen before the scope
        // ends, or the owning container would delete an object on the stack.
        EXPECT_EQ(owning.erase(1), &kept);
    }
    // Only the two objects made with new were deleted; the borrowing container left kept alone.
    EXPECT_EQ(deleted, 2);
}

}  // namespace
