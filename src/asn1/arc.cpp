#include "asn1/arc.h"

#include <vex/runtime/vexerrors.h>

#include "asn1/octets.h"

#include <algorithm>
#include <string>
#include <utility>

namespace vex {

namespace {

// Ten digits hold the largest value and its excess.
constexpr unsigned long maxValueDigits = 10;

// The work of changing the base grows with the square of the length, which the input chooses.
constexpr unsigned long maxDisplayedDigits = 1024;

bool isLastDigit(unsigned char digit) {
    return (digit & topBit) == 0;
}

/// Makes a decimal number, whose least significant digit comes first, `factor` times as large plus `addend`.
/// The result must not be negative.
void multiplyAndAdd(std::string& decimal, long factor, long addend) {
    constexpr long base = 10;
    for (std::size_t place = 0; place < decimal.size() || addend != 0; ++place) {
        if (place == decimal.size())
            decimal.push_back('0');
        const long sum = (decimal[place] - '0') * factor + addend;
        const long digit = (sum % base + base) % base;
        decimal[place] = static_cast<char>('0' + digit);
        addend = (sum - digit) / base;
    }
}

std::string decimalOf(VEXASNCBuffer digits, unsigned long excess) {
    constexpr unsigned long digitsPerStep = 8;
    std::string decimal;
    while (!digits.empty()) {
        const VEXASNCBuffer step = digits.take(digitsPerStep);
        const unsigned long addend = Arc(step, 0).value().value_or(0);
        multiplyAndAdd(decimal, 1L << step.size() * base128Bits, static_cast<long>(addend));
    }
    multiplyAndAdd(decimal, 1, -static_cast<long>(excess));
    decimal.erase(decimal.find_last_not_of('0') + 1);
    return {decimal.rbegin(), decimal.rend()};
}

}  // namespace

Arc::Arc(VEXASNCBuffer digits, unsigned long excess) : excess_(excess) {
    // Leading zero digits change nothing.
    while (digits[0] == topBit)
        digits.skip(1);
    digits_ = digits;
    if (digits.size() > maxValueDigits)
        return;
    __uint128_t sum = 0;
    for (const unsigned char digit : digits)
        sum = sum << base128Bits | (digit & base128Digit);
    if (sum - excess <= ULONG_MAX)
        value_ = static_cast<unsigned long>(sum - excess);
}

int Arc::compare(const Arc& a, const Arc& b) {
    if (a.value_ && b.value_)
        return *a.value_ < *b.value_ ? -1 : static_cast<int>(*a.value_ > *b.value_);
    if (a.value_ || b.value_)
        return a.value_ ? -1 : 1;
    return std::clamp(VEXASNCBuffer::compare(a.digits_, b.digits_), -1, 1);
}

int Arc::appendDecimal(VEXASNBuffer& out) const {
    if (digits_.size() > maxDisplayedDigits)
        return ASN_VALUE_OVERFLOW;
    return out.append((value_ ? std::to_string(*value_) : decimalOf(digits_, excess_)).c_str());
}

VEXASNCBuffer ArcReader::nextDigits() const {
    const auto* last = std::find_if(rest_.begin(), rest_.end(), isLastDigit);
    return rest_.first(static_cast<unsigned long>(last - rest_.begin()) + 1);
}

Arc ArcReader::next() {
    const VEXASNCBuffer digits = nextDigits();
    if (std::exchange(rootPending_, false)) {
        const unsigned long root =
            std::min(Arc(digits, 0).value().value_or(ULONG_MAX) / arcsPerRoot, lastRoot);
        excess_ = root * arcsPerRoot;
        return Arc(root);
    }
    rest_.skip(digits.size());
    return {digits, std::exchange(excess_, 0)};
}

unsigned int ArcReader::count() const {
    const auto subidentifiers = std::count_if(rest_.begin(), rest_.end(), isLastDigit);
    return static_cast<unsigned int>(subidentifiers) + (rootPending_ ? 1 : 0);
}

}  // namespace vex
