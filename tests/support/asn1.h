#pragma once

// ASN.1 objects to and from hex.

#include <vex/asn1/vexasnobject.h>

#include "support/bytes.h"

#include <string>
#include <string_view>

namespace test {

/// The hex of what `write` gives, or `failure` of its status. Expects a failure to leave the output alone.
std::string der(const VEXASNObject& object);
/// How `der` and `reencoded` show a status: `EXPECT_EQ(der(object), failure(ASN_VALUE_NOT_SET))`.
std::string failure(int status);

/// The status of `read`. Expects success to consume all the input, and failure none of it.
int decode(VEXASNObject& object, const VEXASNCBuffer& encoding);
int decode(VEXASNObject& object, const VEXBuffer& encoding);
int decode(VEXASNObject& object, std::string_view hexDigits);

/// `der` after `decode`, or `failure` of the first status.
std::string reencoded(VEXASNObject& object, std::string_view hexDigits);
template <class Type>
std::string reencoded(std::string_view hexDigits) {
    Type object;
    return reencoded(object, hexDigits);
}

/// The hex of an element with this identifier and content, both in hex, and the shortest length.
std::string element(std::string_view identifier, std::string_view content);
/// The hex of an X.500 name whose only attribute is a common name with this encoded value, in hex.
std::string nameWithCN(const std::string& value);

/// The result of a `compare` as -1, 0 or 1.
int sign(int order);

}  // namespace test
