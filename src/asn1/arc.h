#pragma once

#include <vex/runtime/vexasnbuffer.h>

#include <optional>

namespace vex {

/// The first subidentifier is `arcsPerRoot` times the first arc plus the second (X.690, 8.19.4).
constexpr unsigned long arcsPerRoot = 40;
constexpr unsigned long lastRoot = 2;

/// One arc of an OBJECT IDENTIFIER, of any size. It looks at the octets of its identifier.
class Arc {
public:
    explicit Arc(unsigned long value) : value_(value) {}
    /// The arc that is `excess` less than the base 128 `digits`.
    Arc(VEXASNCBuffer digits, unsigned long excess);

    /// Nothing when the arc is too large.
    const std::optional<unsigned long>& value() const { return value_; }
    /// -1, 0 or 1, for two arcs at the same place of their identifiers.
    static int compare(const Arc& a, const Arc& b);
    /// ASN_VALUE_OVERFLOW for an arc so large that this would take long.
    int appendDecimal(VEXASNBuffer& out) const;

private:
    std::optional<unsigned long> value_;
    VEXASNCBuffer digits_;
    unsigned long excess_ = 0;
};

/// Hands out the arcs in a run of complete subidentifiers.
class ArcReader {
public:
    ArcReader(const VEXASNCBuffer& subidentifiers, bool firstHoldsTwoArcs)
        : rest_(subidentifiers), rootPending_(firstHoldsTwoArcs) {}

    bool hasMore() const { return !rest_.empty(); }
    Arc next();
    /// How many arcs `next` has yet to give.
    unsigned int count() const;
    /// The subidentifiers that have not been read.
    const VEXASNCBuffer& rest() const { return rest_; }

private:
    VEXASNCBuffer nextDigits() const;

    VEXASNCBuffer rest_;
    bool rootPending_;
    unsigned long excess_ = 0;
};

}  // namespace vex
