#pragma once

#include <vex/runtime/vexasnbuffer.h>
#include <vex/runtime/vexerrors.h>

namespace vex {

/// Consumes the end-of-contents octets that close the indefinite form.
inline int skipEndOfContents(VEXASNCBuffer& in) {
    constexpr unsigned long endOfContentsLength = 2;
    if (!VEXASNCBuffer::check_EOC(in))
        return ASN_INVALID_ENCODING;
    in.skip(endOfContentsLength);
    return 0;
}

/// The content of a constructed element in either form of length. The input stays where it is until `finish`.
class ContentReader {
public:
    ContentReader(VEXASNCBuffer& in, unsigned long length, bool indefinite)
        : in_(in),
          rest_(indefinite ? in : in.first(length)),
          length_(indefinite ? in.size() : length),
          indefinite_(indefinite) {}

    /// Where the elements are read from.
    VEXASNCBuffer& rest() { return rest_; }
    bool hasMore() const { return indefinite_ ? !VEXASNCBuffer::check_EOC(rest_) : !rest_.empty(); }

    /// Consumes from the input what has been read, which in the definite form must be all of the content.
    int finish() {
        if (length_ > in_.size())
            return ASN_NO_MORE_DATA;
        if (!indefinite_ && !rest_.empty())
            return ASN_UNCONSUMED_DATA;
        in_.skip(length_ - rest_.size());
        return 0;
    }

private:
    VEXASNCBuffer& in_;
    VEXASNCBuffer rest_;
    unsigned long length_;
    bool indefinite_;
};

}  // namespace vex
