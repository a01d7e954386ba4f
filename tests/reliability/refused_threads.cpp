/*
 * Puts a switch, set by RefuseThreads, in front of pthread_create: while it is on the call starts
 * nothing, otherwise it goes on to the next definition that dlsym finds.
 */
#include "refused_threads.h"

#include <atomic>
#include <cerrno>

#include <dlfcn.h>
#include <pthread.h>

namespace tamo::test {

namespace {

std::atomic<bool> g_refuse{false};

}  // namespace

void RefuseThreads(bool refuse) { g_refuse.store(refuse); }

}  // namespace tamo::test

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    // pthread_create hands back its error number as the result and leaves errno alone.
    if (tamo::test::g_refuse.load() || real == nullptr) return EAGAIN;
    return real(thread, attributes, start, argument);
}
