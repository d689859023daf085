// The ASN.1 engine, every kind of type on it, and the free readers.

#include "roundtrip.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// An explicit tag wraps the complete inner element, header included, while an implicit one
// replaces the inner tag.
template <class Inner, unsigned long Tag>
using Explicit = VEXASNExplicit<Inner, VEXASN_CONTEXT, Tag>;
template <class Inner, unsigned long Tag>
using Implicit = VEXASNImplicit<Inner, VEXASN_CONTEXT, Tag>;

struct Value : VEXASNChoice {
    explicit Value(VEXASNSecurityType security = VEXASN_NORMAL) : VEXASNChoice(security) {
        register_children({&boolean, &integer, &bits, &octets, &null, &oid, &enumerated, &list});
    }

    VEXASNBoolean boolean;
    VEXASNInteger integer;
    VEXASNNamedBits bits;
    VEXASNOctetString octets;
    VEXASNNull null;
    VEXASNObjectID oid;
    VEXASNEnumerated enumerated;
    Implicit<VEXASNSetOf<VEXASNAny>, 7> list;
};

// `Base` is a sequence or a set. In a set the members may come in any order, so their tags must
// all differ: `value` takes universal tags and [7], and the others take [0] to [4] and [200]. A
// new member or alternative has to keep clear of these.
template <class Base>
struct Structure : Base {
    explicit Structure(VEXASNSecurityType security = VEXASN_NORMAL) : Base(security) {
        // With these two defaults and the four optional members below, `value` is the only member
        // that must be present.
        version.inner.set_default_value(0);
        flag.inner.set_default_value(false);
        for (VEXASNObject* member : std::initializer_list<VEXASNObject*>{&octets, &bits, &values, &open})
            member->set_optional(true);
        // `this->` is needed because `Base` is a template parameter, and a bare name would not be
        // looked up in it.
        this->register_children({&version, &value, &flag, &octets, &bits, &values, &open});
    }

    Explicit<VEXASNInteger, 0> version;
    Value value;
    Implicit<VEXASNBoolean, 1> flag;
    Implicit<VEXASNOctetString, 2> octets;
    Implicit<VEXASNBitString, 3> bits;
    Explicit<VEXASNSequenceOf<Value>, 4> values;
    // A tag number above 30 does not fit in the first identifier octet. As a constructed context
    // tag, 200 is BF 81 48, since 200 = 1 * 128 + 72.
    Explicit<VEXASNAny, 200> open;
};

struct Algorithm : VEXASNSequence {
    explicit Algorithm(VEXASNSecurityType security = VEXASN_NORMAL) : VEXASNSequence(security) {
        parameters.set_optional(true);
        register_children({&algorithm, &parameters});
    }

    VEXASNObjectID algorithm;
    VEXASNAny parameters;
};

// The result of the round trip is ignored, so both display methods also run on an object whose
// read has failed.
template <class Type>
void check(const VEXASNCBuffer& input, VEXASNSecurityType security) {
    Type object(security);
    VEXASNBuffer text;
    fuzz::checkRoundTrip(object, input);
    object.display(text);
    object.display_state_flags(text, 0);
}

// An identifier made from the arcs of another is the same, whatever octets that one came in.
void checkArcs(const VEXASNCBuffer& input) {
    VEXASNObjectID read;
    VEXASNObjectID built;
    unsigned long* arcs = nullptr;
    unsigned int count = 0;
    if (!fuzz::checkRoundTrip(read, input) || read.get_value(arcs, count) != 0)
        return;
    built.set_value(arcs, count);
    fuzz::require(read.is_equal(arcs, count) && VEXASNObjectID::compare(read, built) == 0);
    // This compares status codes, not octets: an identifier with too few arcs must be refused in
    // both objects alike.
    fuzz::require(read.get_encoding() == built.get_encoding());
}

// Walks the input header by header. The content of a constructed element is normally not skipped,
// so the next turn reads the headers inside it: 30 03 02 01 05 gives a sequence, then the integer
// 5. The class is not looked at, so a context tag can pick a reader too. The vector is a copy
// because the readers take pointers to non-const octets.
void checkReaders(std::vector<unsigned char> input) {
    unsigned char* cursor = input.data();
    unsigned long remaining = input.size();
    unsigned long tag = 0, length = 0, count = 0;
    int constructed = 0, tagClass = 0, definite = 0;
    long value = 0;
    while (vexasn_GetType(&cursor, &remaining, &tag, &constructed, &tagClass) == 0 &&
           vexasn_GetLength(&cursor, &remaining, &definite, &length) == 0) {
        unsigned char* copy = nullptr;
        if (tag == VEXASN_TAG_INTEGER)
            vexasn_GetIntegerValue(&cursor, &remaining, length, &value);
        else if (tag == VEXASN_TAG_ENUMERATED)
            vexasn_GetLongIntegerValueLittleEndian(&cursor, &remaining, length, &copy, &count);
        else if (tag == VEXASN_TAG_BIT_STRING)
            vexasn_GetBitstringValue(&cursor, &remaining, length, &copy, &count);
        else if (constructed == 0)
            vexasn_GetOctetstringValue(&cursor, &remaining, length, &copy, &count);
        // `copy` starts as null in each turn, so a branch that allocates nothing passes null here.
        vex_free(copy, nullptr);
        // Cursor and count must move together. The second condition catches a count that fell
        // below zero: being unsigned, it wraps to a huge number, and the sum alone could still hit
        // the end.
        fuzz::require(cursor + remaining == input.data() + input.size() && remaining <= input.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const VEXASNCBuffer input(data, size);
    // The parity of the size picks the security type, which covers both without using up an input
    // octet.
    const VEXASNSecurityType security = size % 2 == 0 ? VEXASN_NORMAL : VEXASN_SECURE;
    check<Value>(input, security);
    check<Algorithm>(input, security);
    check<Structure<VEXASNSequence>>(input, security);
    check<VEXASNSequenceOf<Structure<VEXASNSet>>>(input, security);
    checkArcs(input);
    checkReaders({input.begin(), input.end()});
    std::tm local{};
    // The string adds the terminating NUL that the input lacks. A NUL within the input ends the
    // text early.
    vexasn_UTCStrToLocTime(std::string(input.chars()).c_str(), &local);
    return 0;
}
