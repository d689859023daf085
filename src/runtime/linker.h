#pragma once

#include <string>

namespace vex {

/// vex_load_library, which on failure also gives the dynamic linker's reason, such as a file not found or a
/// symbol that nothing defines; the text names the file. vex_load_library itself leaves the reason to
/// dlerror.
int loadLibrary(const char* path, void** handle, std::string& reason);

}  // namespace vex
