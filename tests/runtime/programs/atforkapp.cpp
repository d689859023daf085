// A library of an application that keeps its state safe across fork the usual way: its prepare handler
// takes its lock, which its callers hold while they write to the library's trace. Its child handler may do
// more, as the program asks.

#include <pthread.h>

namespace {

pthread_mutex_t state = PTHREAD_MUTEX_INITIALIZER;
void (*inChild)() = nullptr;

void hold() {
    pthread_mutex_lock(&state);
}

void release() {
    pthread_mutex_unlock(&state);
}

void releaseInChild() {
    release();
    if (inChild)
        inChild();
}

[[gnu::constructor]] void watchForks() {
    pthread_atfork(hold, release, releaseInChild);
}

}  // namespace

extern "C" void atforkapp_lock() {
    hold();
}

extern "C" void atforkapp_unlock() {
    release();
}

extern "C" void atforkapp_inChild(void (*action)()) {
    inChild = action;
}
