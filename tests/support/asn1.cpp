/*
 * Turns ASN.1 objects into hex and back for the tests, and checks on the way how `read` and
 * `write` treat their buffers. The decode overloads end in the one that takes a view, and
 * element() builds the nested encodings.
 */
#include "support/asn1.h"

#include <vex/runtime/vexutility.h>

#include <gtest/gtest.h>

namespace test {

std::string failure(int status) {
    return VEXUtility::getErrorString(status).c_str();
}

std::string der(const VEXASNObject& object) {
    // Output already in the buffer shows whether `write` appends or disturbs what was there.
    const std::string earlier = "earlier output";
    VEXASNBuffer out;
    out.append(earlier.c_str());
    const int status = object.write(out);
    EXPECT_EQ(text(out.take(earlier.size())), earlier);
    EXPECT_TRUE(status == 0 || out.empty()) << "a failed write left " << hex(out);
    return status == 0 ? hex(out) : failure(status);
}

int decode(VEXASNObject& object, const VEXASNCBuffer& encoding) {
    // `read` advances the view it is given, so it gets a copy to compare with the original.
    VEXASNCBuffer in = encoding;
    const int status = object.read(in);
    EXPECT_EQ(in.data(), status == 0 ? encoding.end() : encoding.begin()) << hex(encoding.first(64));
    return status;
}

int decode(VEXASNObject& object, const VEXBuffer& encoding) {
    return decode(object, encoding.get());
}

int decode(VEXASNObject& object, std::string_view hexDigits) {
    return decode(object, unhex(hexDigits));
}

std::string reencoded(VEXASNObject& object, std::string_view hexDigits) {
    const int status = decode(object, hexDigits);
    return status == 0 ? der(object) : failure(status);
}

std::string element(std::string_view identifier, std::string_view content) {
    const VEXBuffer octets = unhex(content);
    VEXASNBuffer length;
    VEXASNHeader::write_length(length, octets.getLength());
    return std::string(identifier) + hex(length) + hex(octets);
}

// The value 0c0141 gives 300c310a300806035504030c0141: 8 octets of content inside, then 10, then
// 12.
std::string nameWithCN(const std::string& value) {
    return element("30", element("31", element("30", "0603550403" + value)));
}

int sign(int order) {
    return (order > 0) - (order < 0);
}

}  // namespace test
