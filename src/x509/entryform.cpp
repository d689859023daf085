#include "x509/entryform.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr unsigned char booleanTag = 0x01, integerTag = 0x02, octetStringTag = 0x04, objectIDTag = 0x06,
                        utcTimeTag = 0x17, generalizedTimeTag = 0x18, sequenceTag = 0x30;
constexpr unsigned char longForm = 0x80, topBit = 0x80, constructedBit = 0x20, highTagNumber = 0x1f;
constexpr unsigned int mostLengthOctets = 4;
constexpr unsigned long shortHeaderOctets = 2;

/// Elements one after another between two bounds, read without copying.
class Elements {
public:
    Elements() = default;
    explicit Elements(const VEXASNCBuffer& octets) : at_(octets.data()), end_(at_ + octets.size()) {}
    Elements(const unsigned char* begin, const unsigned char* end) : at_(begin), end_(end) {}

    bool atEnd() const { return at_ == end_; }
    bool next(unsigned char identifier) const { return at_ != end_ && *at_ == identifier; }
    const unsigned char* position() const { return at_; }

    /// Consumes an element with this one-octet identifier whose length has the shortest definite form
    /// (X.690, 10.1), and gives its content; false, with nothing consumed, for any other.
    bool takeDER(unsigned char identifier, Elements& content) {
        if (!next(identifier) || end_ - at_ < 2)
            return false;
        const unsigned char* lengthAt = at_ + 1;
        unsigned long length = *lengthAt;
        const unsigned char* contentAt = lengthAt + 1;
        if (length >= longForm) {
            const unsigned long count = length - longForm;
            if (count == 0 || count > mostLengthOctets ||
                static_cast<unsigned long>(end_ - contentAt) < count || *contentAt == 0 ||
                (count == 1 && *contentAt < longForm))
                return false;
            length = readLength(contentAt, count);
            contentAt += count;
        }
        return take(contentAt, length, content);
    }

    /// Consumes an element of one-octet identifier and of any definite length, and gives its identifier
    /// and content; false, with nothing consumed, for any other.
    bool takeDefinite(unsigned char& identifier, Elements& content) {
        if (end_ - at_ < 2 || (*at_ & highTagNumber) == highTagNumber)
            return false;
        identifier = *at_;
        unsigned long length = at_[1];
        const unsigned char* contentAt = at_ + 2;
        if (length >= longForm) {
            const unsigned long count = length - longForm;
            if (count == 0 || count > 2 * mostLengthOctets ||
                static_cast<unsigned long>(end_ - contentAt) < count)
                return false;
            length = readLength(contentAt, count);
            contentAt += count;
            if (length > UINT32_MAX)
                return false;
        }
        return take(contentAt, length, content);
    }

    /// Whether the content is these very octets.
    bool holds(const Elements& other) const {
        return end_ - at_ == other.end_ - other.at_ && std::equal(at_, end_, other.at_);
    }
    unsigned long size() const { return static_cast<unsigned long>(end_ - at_); }
    const unsigned char* data() const { return at_; }
    unsigned char operator[](unsigned long index) const { return at_[index]; }

private:
    static unsigned long readLength(const unsigned char* octets, unsigned long count) {
        unsigned long length = 0;
        for (unsigned long index = 0; index < count; ++index)
            length = length << 8 | octets[index];
        return length;
    }

    bool take(const unsigned char* contentAt, unsigned long length, Elements& content) {
        if (static_cast<unsigned long>(end_ - contentAt) < length)
            return false;
        content = Elements(contentAt, contentAt + length);
        at_ = contentAt + length;
        return true;
    }

    const unsigned char* at_ = nullptr;
    const unsigned char* end_ = nullptr;
};

/// Its shortest two's complement (X.690, 8.3.2): the first octet and the top bit of the second are neither
/// all zeros nor all ones.
bool isDERInteger(const unsigned char* content, unsigned long size) {
    if (size < 2)
        return size == 1;
    const unsigned int leading = static_cast<unsigned int>(content[0]) << 1 | content[1] >> 7;
    return leading != 0 && leading != 0x1ff;
}

/// Whether eight octets are all ASCII digits, tested together: none has its top bit, none reaches '9' + 1
/// when 0x46 is added, and none falls below '0' when it is taken from their value with the top bit set.
bool areEightDigits(const unsigned char* octets) {
    constexpr std::uint64_t topBits = 0x8080808080808080, toAboveNine = 0x4646464646464646,
                            zeros = 0x3030303030303030;
    std::uint64_t word = 0;
    std::memcpy(&word, octets, sizeof word);
    return (word & topBits) == 0 && ((word + toAboveNine) & topBits) == 0 &&
           (((word | topBits) - zeros) & topBits) == topBits;
}

/// Whether the first `count`, from 8 to 16, are digits; the last eight are tested with some before them.
bool areDigits(const unsigned char* text, unsigned long count) {
    return areEightDigits(text) && areEightDigits(text + count - 8);
}

/// What a short entry in DER leaves to vary in another of its length that is DER too: its serial number, the
/// digits of its date and the values of its extensions. Another entry of that length whose other octets are
/// the same holds its elements where this one does, with the same identifiers, lengths, object identifiers
/// and criticality, and so is DER when its serial number and its digits are. The entries of a CRL mostly
/// share a few shapes, which makes the check of each a comparison. A shape is noted where it is kept, and
/// only its first `paddedOctets` octets are ever read, so nothing is cleared beforehand.
class EntryShape {
public:
    static constexpr unsigned long mostOctets = shortHeaderOctets + 0x7f;

    // Leaves the bounds of its octets unset, so that a table of shapes costs nothing to make.
    EntryShape() {}

    /// Begins the shape of an entry whose `size` octets start at `entry`; false, and nothing is noted, when
    /// it is too long for one. The octets after the entry may take any value, so that a shorter entry is
    /// compared in as many chunks as a longer one.
    bool begin(const unsigned char* entry, unsigned long size) {
        size_ = 0;
        head_ = 0;
        start_ = size > mostOctets ? nullptr : entry;
        if (!start_)
            return false;
        std::memcpy(low_, entry, size);
        std::memset(span_, 0, size);
        std::memset(low_ + size, 0, paddedOctets - size);
        std::memset(span_ + size, 0xff, paddedOctets - size);
        return true;
    }
    /// The entry is DER, and the shape is its.
    void complete(unsigned long size) {
        size_ = size >= sizeof(Chunk) ? size : 0;
        if (size_ == 0)
            return;
        std::memcpy(&head_, low_, sizeof head_);
        serialOfOne_ = serial_.size == 1;
        for (unsigned long at = 0; at < paddedOctets; ++at) {
            low_[at] ^= topBit;
            span_[at] ^= topBit;
        }
    }
    unsigned long size() const { return size_; }

    void varySerial(const Elements& serial) { serial_ = vary(serial, 0, 0xff); }
    void varyDigits(const Elements& digits) {
        constexpr unsigned char lastDigit = 9;
        vary(digits, '0', lastDigit);
    }
    void varyValue(const Elements& value) { vary(value, 0, 0xff); }

    /// Whether the entry that starts at `entry`, before `end`, has this shape and is DER, header and all, for
    /// an entry that follows one of this shape: in a run of entries of one shape the count of chunks compared
    /// is the same from one to the next, so it is the fewest that cover the shape.
    bool fitsInRun(const unsigned char* entry, const unsigned char* end) const {
        const unsigned long size = size_;
        if (size == 0 || static_cast<unsigned long>(end - entry) < size || !sameHead(entry))
            return false;
        // Sixteen octets at a time, the last overlapping those before it: a shaped entry is longer than that.
        Chunk wrong = wrongAt(entry, size - sizeof(Chunk));
        for (unsigned long at = 0; at + sizeof(Chunk) < size; at += sizeof(Chunk))
            wrong |= wrongAt(entry, at);
        return isRight(wrong, entry);
    }

    /// The same, for an entry whose shape is another than the one before it. The entries of a CRL that mixes
    /// shapes differ in length from one to the next, so an entry of up to `fixedOctets` is compared in a
    /// fixed count of chunks, and its serial number tested, without a branch that its length decides.
    bool fits(const unsigned char* entry, const unsigned char* end) const {
        const auto left = static_cast<unsigned long>(end - entry);
        const unsigned long size = size_;
        if (size == 0 || left < sizeof head_ || !sameHead(entry))
            return false;
        if (size > fixedOctets || left < fixedOctets)
            return fitsInRun(entry, end);
        return isRight(wrongIn<fixedOctets>(entry), entry);
    }

    /// The octets that the shape bounds, the entry's and some after it.
    static constexpr unsigned long paddedOctets = (mostOctets + 15) / 16 * 16;

private:
    using Chunk = unsigned char __attribute__((vector_size(16)));
    static constexpr unsigned long fixedOctets = 6 * sizeof(Chunk);

    /// The identifiers and lengths of the entry and of its serial number, which tell most shapes apart, are
    /// the shape's; the entry has at least as many octets.
    bool sameHead(const unsigned char* entry) const {
        std::uint32_t head = 0;
        std::memcpy(&head, entry, sizeof head);
        return head == head_;
    }

    /// No lane of `wrong` is set, and the serial number is DER.
    bool isRight(Chunk wrong, const unsigned char* entry) const {
        std::uint64_t halves[2] = {};
        std::memcpy(halves, &wrong, sizeof halves);
        return ((halves[0] | halves[1]) == 0) & (serialOfOne_ | isDERSerial(entry + serial_.at));
    }

    /// Nonzero lanes where the first `octets` of the entry fall outside what the shape allows there.
    template <unsigned long octets>
    Chunk wrongIn(const unsigned char* entry) const {
        Chunk wrong = wrongAt(entry, 0);
#pragma GCC unroll 8
        for (unsigned long at = sizeof(Chunk); at < octets; at += sizeof(Chunk))
            wrong |= wrongAt(entry, at);
        return wrong;
    }

    /// Nonzero lanes where these sixteen octets of the entry fall outside what the shape allows there. The
    /// bounds are kept with their top bits flipped, so that an octet's distance above its low bound, flipped
    /// too, is compared with its span as a signed octet.
    Chunk wrongAt(const unsigned char* entry, unsigned long at) const {
        using Signed = signed char __attribute__((vector_size(16)));
        Chunk theirs, low, span;
        std::memcpy(&theirs, entry + at, sizeof theirs);
        std::memcpy(&low, low_ + at, sizeof low);
        std::memcpy(&span, span_ + at, sizeof span);
        return (Chunk)((Signed)(theirs - low) > (Signed)span);  // NOLINT: a vector's mask of lanes
    }

    /// As `isDERInteger`, for a serial number of more than one octet: its first nine bits are neither all
    /// zeros nor all ones.
    static bool isDERSerial(const unsigned char* content) {
        constexpr unsigned int nineBits = 0x1ff;
        const unsigned int leading = static_cast<unsigned int>(content[0]) << 1 | content[1] >> 7;
        return ((leading + 1) & nineBits) > 1;
    }

    struct Stretch {
        unsigned long at = 0, size = 0;
    };

    /// Lets each octet of the part take any value from `low` to `low + span`.
    Stretch vary(const Elements& part, unsigned char low, unsigned char span) {
        if (!start_)
            return {};
        const Stretch stretch{static_cast<unsigned long>(part.data() - start_), part.size()};
        std::memset(low_ + stretch.at, low, stretch.size);
        std::memset(span_ + stretch.at, span, stretch.size);
        return stretch;
    }

    const unsigned char* start_ = nullptr;
    unsigned long size_ = 0;
    std::uint32_t head_ = 0;
    Stretch serial_;
    bool serialOfOne_ = false;
    // Each octet of a fitting entry lies from its low_ to low_ + span_, modulo 256: a fixed octet has a
    // span of 0, a digit '0' and 9, a serial number's octet, a value's or one after the entry 0 and 255.
    // Once the shape is complete, both hold their values with the top bit flipped.
    alignas(16) unsigned char low_[paddedOctets];
    alignas(16) unsigned char span_[paddedOctets];
};

/// The shapes a list's entries had. Entries of a shape have the same length and serial number length, and
/// the shape of entries of the same two is kept in the slot that an index by them names, so that the layouts
/// of a CRL whose entries mix them are each noted once and found without a search. An entry whose length has
/// the long form is too long for a shape and is checked in `unshaped`, which notes nothing.
struct ShapeTable {
    static constexpr unsigned int slotCount = 128, serialBits = 5;

    /// The slot for entries whose header has one length octet, with this one: the one that holds their
    /// shape, else the one to note it in, the next free or, once all were taken, the next in turn.
    EntryShape& slotFor(const unsigned char* entry) {
        constexpr unsigned int serialMask = (1U << serialBits) - 1;
        const unsigned int key = entry[1] | (entry[3] & serialMask) << 7;
        unsigned int slot = index[key];
        if (slot != 0)
            return slots[slot - 1];
        slot = taken < slotCount ? taken++ : evicted++ % slotCount;
        if (keys[slot] != 0)
            index[keys[slot]] = 0;
        keys[slot] = static_cast<std::uint16_t>(key);
        index[key] = static_cast<std::uint8_t>(slot + 1);
        return slots[slot];
    }

    // For each length of an entry and the low bits of its serial number's, 1 + its slot, or 0 for none;
    // and the key of each slot that was taken (never 0, as no entry is that short).
    std::uint8_t index[1U << (7 + serialBits)] = {};
    std::uint16_t keys[slotCount] = {};
    unsigned int taken = 0, evicted = 0;
    EntryShape slots[slotCount];
    EntryShape unshaped;
};

/// YYMMDDhhmmssZ (X.690, 11.8) or YYYYMMDDhhmmssZ, the form of each that the time types read and write as
/// they are; a GeneralizedTime with a fraction is left to them (11.7).
bool takeDERTime(Elements& entry, EntryShape& shape) {
    constexpr unsigned long utcDigits = 12, generalizedDigits = 14;
    Elements text;
    const bool utc = entry.next(utcTimeTag);
    if (!entry.takeDER(utc ? utcTimeTag : generalizedTimeTag, text))
        return false;
    const unsigned long digits = utc ? utcDigits : generalizedDigits;
    if (text.size() != digits + 1 || text[digits] != 'Z' || !areDigits(text.data(), digits))
        return false;
    shape.varyDigits(Elements(text.data(), text.data() + digits));
    return true;
}

/// No subidentifier starts with 0x80 (X.690, 8.19.2), the last one ends, and an identifier of one
/// subidentifier names arcs under the first two roots, which is all that the object identifier reads.
bool isDERObjectID(const Elements& content) {
    constexpr unsigned char firstUnderLastRoot = 80;
    const unsigned long size = content.size();
    if (size == 0 || (content[size - 1] & longForm) != 0)
        return false;
    bool starts = true, several = false;
    for (unsigned long index = 0; index < size; ++index) {
        if (starts && content[index] == longForm)
            return false;
        starts = (content[index] & longForm) == 0;
        several = several || (starts && index + 1 < size);
    }
    return several || content[0] < firstUnderLastRoot;
}

/// Extension (RFC 5280, 4.1), whose criticality DEFAULT FALSE is absent or FF (X.690, 11.5 and 11.1).
bool isDERExtension(Elements extension, EntryShape& shape) {
    Elements part;
    if (!extension.takeDER(objectIDTag, part) || !isDERObjectID(part))
        return false;
    if (extension.next(booleanTag) &&
        (!extension.takeDER(booleanTag, part) || part.size() != 1 || part[0] != 0xff))
        return false;
    if (!extension.takeDER(octetStringTag, part) || !extension.atEnd())
        return false;
    shape.varyValue(part);
    return true;
}

/// An entry (RFC 5280, 5.1.2.6), whose extensions, when present, are not empty.
bool isDEREntry(Elements entry, EntryShape& shape) {
    Elements part;
    if (!entry.takeDER(integerTag, part) || !isDERInteger(part.data(), part.size()))
        return false;
    shape.varySerial(part);
    if (!takeDERTime(entry, shape))
        return false;
    if (entry.atEnd())
        return true;
    Elements extensions;
    if (!entry.takeDER(sequenceTag, extensions) || extensions.atEnd() || !entry.atEnd())
        return false;
    while (!extensions.atEnd())
        if (!extensions.takeDER(sequenceTag, part) || !isDERExtension(part, shape))
            return false;
    return true;
}

/// Whether the elements of `read` are those of `der` one by one, with the same identifiers and the same
/// content octets, and differ at most in the definite form of their lengths.
bool sameButForLengths(Elements read, Elements der) {
    while (!read.atEnd()) {
        unsigned char readIdentifier = 0, derIdentifier = 0;
        Elements readContent, derContent;
        if (!read.takeDefinite(readIdentifier, readContent) || !der.takeDefinite(derIdentifier, derContent) ||
            readIdentifier != derIdentifier)
            return false;
        const bool same = (readIdentifier & constructedBit) != 0 ? sameButForLengths(readContent, derContent)
                                                                 : readContent.holds(derContent);
        if (!same)
            return false;
    }
    return der.atEnd();
}

}  // namespace

// A constructor of its own, so that making one does not clear its shapes' octets.
struct vex::DEREntries::Shapes : ShapeTable {
    Shapes() {}
};

vex::DEREntries::DEREntries() : shapes_(std::make_unique<Shapes>()) {}
vex::DEREntries::~DEREntries() = default;

// The octets of the header are part of the shape, so that an entry that fits it is exactly as long. A shape
// is noted in its slot as the entry is checked, and stands only once the whole entry passed.
VEXASNCBuffer vex::DEREntries::take(VEXASNCBuffer& entries, unsigned long most) {
    const unsigned char* const begin = entries.data();
    const unsigned char* const end = begin + entries.size();
    const unsigned char* at = begin;
    // The shape that the entry before had, tried first, as the next entry mostly has it too.
    const EntryShape* last = &shapes_->unshaped;
    while (at != end && static_cast<unsigned long>(at - begin) < most) {
        if (last->fitsInRun(at, end)) {
            at += last->size();
            continue;
        }
        // A short length puts the entry within a shape's octets; a long one, which DER gives only to a longer
        // entry, leaves it to `unshaped`.
        const bool shortEntry = end - at >= 4 && at[1] < longForm;
        EntryShape& shape = shortEntry ? shapes_->slotFor(at) : shapes_->unshaped;
        if (shape.fits(at, end)) {
            last = &shape;
            // Its header is the shape's, of one length octet: the next entry's place is known from the
            // entry's own octets, without waiting for the slot.
            at += shortHeaderOctets + at[1];
            continue;
        }
        Elements rest(at, end), entry;
        if (!rest.takeDER(sequenceTag, entry))
            break;
        const auto size = static_cast<unsigned long>(rest.position() - at);
        const bool shaped = shape.begin(at, size);
        if (!isDEREntry(entry, shape))
            break;
        shape.complete(shaped ? size : 0);
        last = &shape;
        at = rest.position();
    }
    return entries.take(static_cast<unsigned long>(at - begin));
}

bool vex::takeEntryOfOtherLengths(VEXASNCBuffer& read, const VEXASNCBuffer& der) {
    Elements rest(read), derRest(der);
    unsigned char readIdentifier = 0, derIdentifier = 0;
    Elements readEntry, derEntry;
    if (!rest.takeDefinite(readIdentifier, readEntry) || !derRest.takeDefinite(derIdentifier, derEntry) ||
        readIdentifier != derIdentifier || readIdentifier != sequenceTag || !derRest.atEnd() ||
        !sameButForLengths(readEntry, derEntry))
        return false;
    read.skip(static_cast<unsigned long>(rest.position() - read.data()));
    return true;
}
