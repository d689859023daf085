#pragma once

#include <vex/asn1/vexasnheader.h>
#include <vex/runtime/vexasnbuffer.h>

#include "asn1/codeset.h"
#include "asn1/octets.h"

namespace vex {

constexpr unsigned long unitSize(unsigned long codeSet) {
    if (codeSet == VEXASN_TAG_BMP_STRING)
        return bmpUnitSize;
    return codeSet == VEXASN_TAG_UNIVERSAL_STRING ? universalUnitSize : 1;
}

inline void appendUnit(unsigned long unit, unsigned long codeSet, VEXASNBuffer& out) {
    storeBigEndian(unit, out.grow(unitSize(codeSet)), unitSize(codeSet));
}

/// A view of text as the numbers of its units, which lets one algorithm serve every code set. A unit of UTF-8
/// is an octet: those of a longer character never look like ASCII punctuation.
class CodeUnits {
public:
    /// An incomplete last unit is left out.
    CodeUnits(const VEXASNCBuffer& octets, unsigned long codeSet)
        : next_(octets.data()), unitSize_(unitSize(codeSet)), size_(octets.size() / unitSize_) {}

    unsigned long size() const { return size_; }
    bool empty() const { return size_ == 0; }
    VEXASNCBuffer octets() const { return {next_, size_ * unitSize_}; }

    /// `index` must be below `size()`.
    unsigned long operator[](unsigned long index) const {
        unsigned long unit = 0;
        for (unsigned long octet = 0; octet < unitSize_; ++octet)
            unit = unit << CHAR_BIT | next_[index * unitSize_ + octet];
        return unit;
    }
    bool startsWith(unsigned long unit) const { return !empty() && (*this)[0] == unit; }

    /// Consumes the next `count` units, which must be there, and returns them.
    CodeUnits take(unsigned long count) {
        CodeUnits taken = *this;
        taken.size_ = count;
        next_ += count * unitSize_;
        size_ -= count;
        return taken;
    }
    /// Consumes the next unit, which must be there, and returns it.
    unsigned long next() { return take(1)[0]; }
    /// Consumes `unit` if it comes next.
    bool skip(unsigned long unit) {
        const bool found = startsWith(unit);
        take(found ? 1 : 0);
        return found;
    }
    /// Consumes the spaces that come next, and returns how many there were.
    unsigned long skipSpaces() {
        unsigned long count = 0;
        while (skip(' '))
            ++count;
        return count;
    }
    /// The same at the other end.
    unsigned long dropTrailingSpaces() {
        const unsigned long formerSize = size_;
        while (!empty() && (*this)[size_ - 1] == ' ')
            --size_;
        return formerSize - size_;
    }

private:
    const unsigned char* next_;
    unsigned long unitSize_;
    unsigned long size_;
};

}  // namespace vex
