#pragma once

#include <vex/runtime/vexbuffer.h>

#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

namespace test {

/// Lower-case hex, the form in which tests compare bytes.
std::string hex(const VEXASNCBuffer& bytes);
std::string hex(const VEXBuffer& bytes);
/// The bytes that `digits` spells. Spaces are ignored.
VEXBuffer unhex(std::string_view digits);

/// Text as bytes and back, NULs included.
VEXBuffer bytes(std::string_view text);
std::string text(const VEXASNCBuffer& bytes);
std::string text(const VEXBuffer& bytes);

/// What the object's `dump` writes.
template <class Object>
std::string dumpOf(const Object& object) {
    std::ostringstream out;
    object.dump(out);
    return out.str();
}

}  // namespace test

// How GoogleTest shows a buffer.
inline void PrintTo(const VEXBuffer& bytes, std::ostream* out) {
    *out << test::hex(bytes);
}
