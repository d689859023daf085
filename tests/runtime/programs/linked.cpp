// Links the library and uses it, before, during and after main, with no initialisation call.

#include <vex/zrt.h>

#include <iostream>

namespace {

struct LateUser {
    ~LateUser() { std::cerr << VEXUtility::binaryToHexString(kept.get()); }
    VEXBuffer kept{"ab", 2};
} lateUser;

}  // namespace

int main() {
    std::cerr << static_cast<const char*>(VEXLibraryManager::loadLibrary("greeter")(nullptr)) << ';';
}
