#include "asn1/segments.h"

namespace vex {

namespace {

// The input chooses how deep the segments nest, and each level takes stack.
constexpr int maxDepth = 32;

}  // namespace

int SegmentWalker::walk(ContentReader content, int depth) const {
    if (depth > maxDepth)
        return ASN_INVALID_ENCODING;
    if (tag_ == VEXASN_TAG_BIT_STRING && !content.hasMore())
        return ASN_BAD_UNUSED_BITCOUNT;
    while (content.hasMore())
        if (const int status = readSegment(content.rest(), depth))
            return status;
    return content.finish();
}

int SegmentWalker::readSegment(VEXASNCBuffer& in, int depth) const {
    VEXASNHeader header;
    if (const int status = readHeader(header, in))
        return status;
    if (const int status = header.constructed ? walk({in, header.length, header.indefinite}, depth + 1)
                                              : take_(in.take(header.length)))
        return status;
    return header.indefinite ? skipEndOfContents(in) : 0;
}

int SegmentWalker::readHeader(VEXASNHeader& header, VEXASNCBuffer& in) const {
    if (const int status = header.read_identifier(in))
        return status;
    if (!header.is_universal(tag_))
        return ASN_WRONG_TYPE;
    if (const int status = header.read_length(in))
        return status;
    if (header.indefinite && tag_ == VEXASN_TAG_BIT_STRING)
        return ASN_INDEFINITE_NOT_ALLOWED;
    return header.length > in.size() ? ASN_NO_MORE_DATA : 0;
}

}  // namespace vex
