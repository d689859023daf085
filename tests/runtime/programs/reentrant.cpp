// Given the module of tests/plugins/reentrant and the greeter plug-in, loads the greeter on this thread while
// another opens the module, whose static initialiser loads the greeter too. Given only the module, loads it
// as a plug-in, which then loads itself.

#include <vex/zrt.h>

#include <dlfcn.h>

#include <cstdlib>
#include <iostream>
#include <thread>

int main(int argc, char** argv) {
    if (argc == 2) {
        setenv("REENTRANT_NAME", "reentrant", 1);
        setenv("REENTRANT_PATH", argv[1], 1);
        VEXLibraryManager::loadLibrary("reentrant", argv[1]);
        return 0;
    }
    setenv("REENTRANT_NAME", "greeter", 1);
    setenv("REENTRANT_PATH", argv[2], 1);
    std::thread opener([&] { dlopen(argv[1], RTLD_NOW); });
    vex_sleep(100);
    std::cerr << static_cast<const char*>(VEXLibraryManager::loadLibrary("greeter", argv[2])(nullptr)) << ';';
    opener.join();
}
