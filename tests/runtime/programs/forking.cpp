// Forks 200 times while another thread writes errors to the library's trace, each under the lock of a
// library of the application whose fork handler takes that lock and was registered before the library's.
// Prints how many forks it made. Linked with the library after that one, or, given the path of
// libtracewriter.so, loading it after that one.

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

extern "C" void atforkapp_lock();
extern "C" void atforkapp_unlock();
extern "C" bool tracewriter_turnOn(const char* file);
extern "C" bool tracewriter_write();

int main(int argc, char** argv) {
    alarm(30);  // a fork that waits for ever fails
#ifdef LOADING
    bool (*turnOn)(const char*) = nullptr;
    bool (*write)() = nullptr;
    if (argc > 2) {
        void* library = dlopen(argv[2], RTLD_NOW);
        if (!library)
            return 2;
        turnOn = reinterpret_cast<decltype(turnOn)>(dlsym(library, "tracewriter_turnOn"));
        write = reinterpret_cast<decltype(write)>(dlsym(library, "tracewriter_write"));
    }
    if (!turnOn || !write)
        return 2;
#else
    static_cast<void>(argc);
    const auto turnOn = tracewriter_turnOn;
    const auto write = tracewriter_write;
#endif
    if (!turnOn(argv[1]))
        return 3;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        while (!done) {
            atforkapp_lock();
            write();
            atforkapp_unlock();
        }
    });
    int forks = 0;
    for (int status = 0; forks < 200; ++forks) {
        const pid_t child = fork();
        if (child == 0)
            _exit(0);
        if (child < 0 || waitpid(child, &status, 0) != child)
            break;
    }
    done = true;
    writer.join();
    std::printf("%d forks\n", forks);
}
