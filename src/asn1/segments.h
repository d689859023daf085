#pragma once

#include <vex/asn1/vexasnheader.h>

#include "asn1/contentreader.h"

#include <functional>

namespace vex {

/// Walks the constructed form of a BIT STRING or OCTET STRING (X.690, 8.6.4 and 8.7.3), and hands the content
/// of each primitive segment to `take`. Nothing is copied on the way, however the segments nest.
class SegmentWalker {
public:
    using Take = std::function<int(const VEXASNCBuffer& content)>;

    SegmentWalker(VEXASNUniversalTag tag, Take take) : tag_(tag), take_(std::move(take)) {}

    /// `depth` counts the constructed levels, this one included.
    int walk(ContentReader content, int depth = 1) const;

private:
    int readSegment(VEXASNCBuffer& in, int depth) const;
    int readHeader(VEXASNHeader& header, VEXASNCBuffer& in) const;

    VEXASNUniversalTag tag_;
    Take take_;
};

}  // namespace vex
