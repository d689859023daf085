// Links the library and uses it, before, during and after main, with no initialisation call. Given a folder,
// it moves there before it loads the plug-in; given "init" or "restart" as well, it then calls `init`, or
// `fini` and `init`.

#include <vex/zrt.h>

#include <unistd.h>

#include <iostream>
#include <string>

namespace {

struct LateUser {
    ~LateUser() { std::cerr << VEXUtility::binaryToHexString(kept.get()); }
    VEXBuffer kept{"ab", 2};
} lateUser;

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && chdir(argv[1]) != 0)
        return 1;
    const std::string again = argc > 2 ? argv[2] : "";
    if (again == "restart")
        VEXZRTGlobal::fini();
    if (!again.empty())
        VEXZRTGlobal::init();
    std::cerr << static_cast<const char*>(VEXLibraryManager::loadLibrary("greeter")(nullptr)) << ';';
}
