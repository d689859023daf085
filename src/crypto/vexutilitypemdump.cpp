#include <vex/crypto/vexkryutility.h>
#include <vex/runtime/vexutility.h>

#include <ostream>

#include "runtime/pemframe.h"

void VEXUtility::pemdump(std::ostream& out, const VEXASNCBuffer& bytes, const VEXConstString& label) {
    constexpr unsigned long lineLength = 64;  // RFC 7468, 2
    const VEXBuffer text = VEXKRYUtility::encodeData_BASE64(bytes);
    vex::writePemFrame(out, label, [&] {
        for (VEXASNCBuffer rest = text.get(); !rest.empty();)
            out << rest.take(lineLength).chars() << std::endl;
    });
}
