#include "menu/thread_count.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace tamo {

namespace {

// A larger request is held to the most a host may ask for.
constexpr int kMaxThreads = kMaxThreadRequest;

int ThreadsFromEnvironment() {
    const char* text = std::getenv(kThreadsVariable);
    if (text == nullptr || *text == '\0') return 1;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 1) return 1;
    return value > kMaxThreads ? kMaxThreads : static_cast<int>(value);
}

}  // namespace

int ResolveThreadCount(int requested) {
    if (requested > 0) return requested > kMaxThreads ? kMaxThreads : requested;
    return ThreadsFromEnvironment();
}

}  // namespace tamo
