#pragma once

#include <vex/runtime/vexstring.h>
#include <vex/x509/vexasnlabelstring.h>

namespace vex {

/// A label's octets up to its first NUL, whatever they are. Files are keyed by them and records come back
/// with them, so a label that holds no text of its type is stored, found and listed all the same. A label
/// without a selection throws VEXASNException ASN_SELECTION_OUT_OF_RANGE, an absent one ASN_VALUE_NOT_SET.
VEXString labelOctets(const VEXASNLabelString& label);

}  // namespace vex
