// Opens, uses and closes the library named on the command line, twice. Fails if it stays in memory.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

int main(int, char** argv) {
    for (int round = 0; round < 2; ++round) {
        void* library = dlopen(argv[1], RTLD_NOW);
        if (!library)
            return 1;
        char* path = reinterpret_cast<char* (*)()>(dlsym(library, "vexzrt_loaded_from"))();
        std::puts(path);
        std::free(path);
        if (dlclose(library) != 0 || dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD))
            return 2;
    }
}
