// Links the library and uses it, before, during and after main, with no initialisation call. Given a folder,
// it moves there before it loads the plug-in.

#include <vex/zrt.h>

#include <unistd.h>

#include <iostream>

namespace {

struct LateUser {
    ~LateUser() { std::cerr << VEXUtility::binaryToHexString(kept.get()); }
    VEXBuffer kept{"ab", 2};
} lateUser;

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && chdir(argv[1]) != 0)
        return 1;
    std::cerr << static_cast<const char*>(VEXLibraryManager::loadLibrary("greeter")(nullptr)) << ';';
}
