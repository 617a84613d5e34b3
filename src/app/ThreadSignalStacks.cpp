// Every thread of the program, ours and those the libraries start, gets an alternate signal stack
// as it starts: a thread whose stack overflows then still leaves its crash report, which runs on
// that stack. The program's own pthread_create comes first for every library; it starts the thread
// through the next one (the C library's, or a sanitizer's that wraps it).
#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <new>

#include "model/CrashSymbols.h"

namespace {

struct ThreadStart {
    void* (*routine)(void*);
    void* argument;
};

void* startWithSignalStack(void* given) {
    const ThreadStart start = *static_cast<ThreadStart*>(given);
    delete static_cast<ThreadStart*>(given);
    wharfside::CrashSymbols::ensureThreadSignalStack();
    return start.routine(start.argument);
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument) noexcept {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto next = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    if (!next) return EAGAIN;
    auto* start = new (std::nothrow) ThreadStart{routine, argument};
    if (!start) return next(thread, attributes, routine, argument);
    const int result = next(thread, attributes, &startWithSignalStack, start);
    if (result != 0) delete start;
    return result;
}
