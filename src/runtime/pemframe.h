#pragma once

#include <vex/runtime/vexconststring.h>

#include <ostream>

namespace vex {

/// Writes the BEGIN and END lines (RFC 7468, 2) around whatever `writeBody` writes.
template <class WriteBody>
void writePemFrame(std::ostream& out, const VEXConstString& label, WriteBody writeBody) {
    label.display(out << "-----BEGIN ") << "-----" << std::endl;
    writeBody();
    label.display(out << "-----END ") << "-----" << std::endl;
}

}  // namespace vex
