/*
 * Embeds the product name and version as text in the binary.
 */
#include <vex/runtime/vextraceimpl.h>

const char vexzrt_SCCSInfo[] =
    "ProductName: ZRT\n"
    "InternalName: vex7zrt\n"
    "FileVersion: " VEX_VERSION
    "\n"
    "Revision: v" VEX_VERSION "\n";
