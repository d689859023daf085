#pragma once

#include <vex/asn1/vexasnobject.h>

namespace vex {

/// How much deeper the lines of a child are indented than its parent's.
constexpr int indentationStep = 2;

inline void appendSpaces(VEXASNBuffer& out, int count) {
    for (; count > 0; --count)
        out.append(" ");
}

/// Appends "label(tag=1, class=2)".
inline void appendIdentifierText(VEXASNBuffer& out, const char* label, const VEXASNObject& object) {
    out.append(label);
    out.append("(tag=");
    out.append_int(static_cast<long>(object.get_tag()));
    out.append(", class=");
    out.append_int(object.get_class());
    out.append(")");
}

}  // namespace vex
