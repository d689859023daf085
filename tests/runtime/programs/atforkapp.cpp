// A library of an application that keeps its state safe across fork the usual way: its prepare handler
// takes its lock, which its callers hold while they write to the library's trace.

#include <pthread.h>

namespace {

pthread_mutex_t state = PTHREAD_MUTEX_INITIALIZER;

void hold() {
    pthread_mutex_lock(&state);
}

void release() {
    pthread_mutex_unlock(&state);
}

[[gnu::constructor]] void watchForks() {
    pthread_atfork(hold, release, release);
}

}  // namespace

extern "C" void atforkapp_lock() {
    hold();
}

extern "C" void atforkapp_unlock() {
    release();
}
