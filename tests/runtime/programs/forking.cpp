// Forks 200 times while another thread writes errors to the library's trace, each under the lock of a
// library of the application whose fork handler takes that lock and was registered before the library's.
// Given "child" before the trace's name, a third thread writes without that lock, and the application's
// child handler writes to the trace in each child. Prints how many forks it made whose child ended well.
// Linked with the library after that one, or, given the path of libtracewriter.so, loading it after that one.

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

extern "C" void atforkapp_lock();
extern "C" void atforkapp_unlock();
extern "C" void atforkapp_inChild(void (*action)());
extern "C" bool tracewriter_turnOn(const char* file);
extern "C" bool tracewriter_write();

namespace {

bool (*writeTrace)() = nullptr;

// A child handler runs inside fork, where no alarm of the parent's reaches it.
void writeInChild() {
    alarm(5);
    if (!writeTrace())
        _exit(4);
}

}  // namespace

int main(int argc, char** argv) {
    alarm(30);  // a fork that waits for ever fails
    const bool inChild = argc > 1 && std::strcmp(argv[1], "child") == 0;
    argv += inChild;
    argc -= inChild;
#ifdef LOADING
    bool (*turnOn)(const char*) = nullptr;
    if (argc > 2) {
        void* library = dlopen(argv[2], RTLD_NOW);
        if (!library)
            return 2;
        turnOn = reinterpret_cast<decltype(turnOn)>(dlsym(library, "tracewriter_turnOn"));
        writeTrace = reinterpret_cast<decltype(writeTrace)>(dlsym(library, "tracewriter_write"));
    }
    if (!turnOn || !writeTrace)
        return 2;
#else
    static_cast<void>(argc);
    const auto turnOn = tracewriter_turnOn;
    writeTrace = tracewriter_write;
#endif
    if (!turnOn(argv[1]))
        return 3;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        while (!done) {
            atforkapp_lock();
            writeTrace();
            atforkapp_unlock();
        }
    });
    std::thread freeWriter([&] {
        while (inChild && !done)
            writeTrace();
    });
    if (inChild)
        atforkapp_inChild(writeInChild);
    int forks = 0;
    for (int status = 0; forks < 200; ++forks) {
        const pid_t child = fork();
        if (child == 0)
            _exit(0);
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            break;
    }
    done = true;
    writer.join();
    freeWriter.join();
    std::printf("%d forks\n", forks);
}
