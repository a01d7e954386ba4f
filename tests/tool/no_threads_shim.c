/* A system that gives no thread: every pthread_create fails as it does
 * when the process may start no more (ulimit -u) or has no room for a
 * stack (ulimit -v). */
#include <errno.h>
#include <pthread.h>

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument) {
    (void)thread;
    (void)attributes;
    (void)start;
    (void)argument;
    return EAGAIN;
}
