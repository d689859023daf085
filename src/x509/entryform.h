#pragma once

#include <vex/runtime/vexasnbuffer.h>

#include <memory>

namespace vex {

/// The entries of a CRL, from the first, that are already the DER of their values, so that the DER of a list
/// is its octets up to the first entry that needs decoding. The check is strict and cheap: each element
/// has the tag, the form and the shortest definite length that DER gives it (X.690, 10.1), the serial
/// number its shortest two's complement (8.3.2), the date the form DER gives a UTCTime or a GeneralizedTime
/// without a fraction (11.7, 11.8), an extension no FALSE criticality (11.5), a TRUE one as FF (11.1), and an
/// object identifier subidentifiers that start with no 0x80 (8.19.2). Anything else is left to the decoder,
/// even when DER would allow it. One checker serves one list: it remembers the layouts of the entries it
/// passed, so that a later entry of a layout it knows is checked by a comparison of its octets.
class DEREntries {
public:
    DEREntries();
    ~DEREntries();
    DEREntries(const DEREntries&) = delete;
    DEREntries& operator=(const DEREntries&) = delete;

    /// Consumes the entries it gives, and stops after the entry that reaches `most` octets, so that a caller
    /// who copies them finds them in the cache. Throws only when memory is exhausted, in the constructor.
    VEXASNCBuffer take(VEXASNCBuffer& entries, unsigned long most);

private:
    struct Shapes;
    std::unique_ptr<Shapes> shapes_;
};

/// Whether `read`, one whole CRL entry, differs from `der`, the DER of some entry's values, only in the
/// definite form of its lengths, so that it decodes to those values. An entry holds no open type, so
/// its elements hold only their content octets; one read with other lengths holds the same. Consumes the
/// entry when so.
bool takeEntryOfOtherLengths(VEXASNCBuffer& read, const VEXASNCBuffer& der);

}  // namespace vex
