#pragma once

// Small structures for the tests of the object model.

#include <vex/zrt.h>

#include "support/asn1.h"

#include <gtest/gtest.h>

namespace test {

template <class Inner, unsigned long Tag>
using Explicit = VEXASNExplicit<Inner, VEXASN_CONTEXT, Tag>;
template <class Inner, unsigned long Tag>
using Implicit = VEXASNImplicit<Inner, VEXASN_CONTEXT, Tag>;

using Integers = VEXASNSequenceOf<VEXASNInteger>;

template <class Type>
struct Optional : Type {
    explicit Optional(VEXASNSecurityType security = VEXASN_NORMAL) : Type(security) {
        this->set_optional(true);
    }
};

/// A SEQUENCE, SET or CHOICE of two.
template <class Base, class First, class Second>
struct Two : Base {
    explicit Two(VEXASNSecurityType security = VEXASN_NORMAL) : Base(security) {
        this->register_children({&first, &second});
    }

    First first;
    Second second;
};

template <class First, class Second>
using Pair = Two<VEXASNSequence, First, Second>;
template <class First, class Second>
using Either = Two<VEXASNChoice, First, Second>;

/// SEQUENCE { number INTEGER, flag BOOLEAN DEFAULT FALSE, octets OCTET STRING OPTIONAL }
struct Record : VEXASNSequence {
    explicit Record(VEXASNSecurityType security = VEXASN_NORMAL) : VEXASNSequence(security) {
        flag.set_default_value(false);
        register_children({&number, &flag, &octets});
    }

    VEXASNInteger number;
    VEXASNBoolean flag;
    Optional<VEXASNOctetString> octets;
};

/// An input in hex, and what comes of reading and writing it.
struct Recoding {
    std::string input;
    std::string outcome;
};

/// One object reads all the cases, so that anything left over from an earlier one shows.
template <class Type>
void expectRecodings(std::initializer_list<Recoding> cases) {
    Type object;
    for (const auto& [input, outcome] : cases)
        EXPECT_EQ(reencoded(object, input), outcome) << input;
}

template <class Type>
std::string viewOf(const Type& object) {
    VEXASNCBuffer octets;
    const int status = object.get_view(octets);
    return status == 0 ? hex(octets) : failure(status);
}

inline std::string displayOf(const VEXASNObject& object) {
    VEXASNBuffer out;
    const int status = object.display(out);
    return status == 0 ? text(out) : failure(status);
}

inline std::string repeated(const std::string& piece, int count) {
    std::string all;
    while (count-- > 0)
        all += piece;
    return all;
}

}  // namespace test
