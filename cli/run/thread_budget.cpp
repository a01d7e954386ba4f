#include "cli/run/thread_budget.h"

#include <algorithm>

#include "base/thread_memory.h"

#ifdef _WIN32
#include <windows.h>
#elif defined(__unix__)
#include <sys/resource.h>
#endif

namespace tamomakemenu {

namespace {

constexpr uint64_t kBytesPerThreadPixel = 20;  // 18 measured, and a margin
constexpr uint64_t kFixedBytesPerPixel = 16;
constexpr uint64_t kFixedBytes = uint64_t{256} << 20;

}  // namespace

int ThreadsWithinAddressSpace(uint64_t addressSpace, int width, int height) {
    const uint64_t pixels = static_cast<uint64_t>(std::max(width, 1)) * static_cast<uint64_t>(std::max(height, 1));
    const uint64_t usable = addressSpace / 4 * 3;
    const uint64_t fixed = kFixedBytes + kFixedBytesPerPixel * pixels;
    if (usable <= fixed) return 1;
    const uint64_t threads = (usable - fixed) / (kBytesPerThreadPixel * pixels);
    return static_cast<int>(std::clamp<uint64_t>(threads, 1, 1024));
}

std::optional<uint64_t> LimitingAddressSpace() {
    if (sizeof(void*) > 4) return std::nullopt;
#ifdef _WIN32
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status) == 0) return std::nullopt;
    return status.ullAvailVirtual;
#else
    // A 32-bit process of Linux has 3 GB of its own, or what a limit leaves.
    uint64_t space = uint64_t{3} << 30;
#ifdef __unix__
    struct rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        space = std::min<uint64_t>(space, limit.rlim_cur);
    }
#endif
    return space;
#endif
}

int DefaultThreadCount(int processors, int width, int height) {
    return DefaultThreadCount(processors, width, height, LimitingAddressSpace(), tamo::AvailableMemory());
}

int DefaultThreadCount(int processors, int width, int height, std::optional<uint64_t> addressSpace,
                       std::optional<uint64_t> memory) {
    int threads = processors;
    if (addressSpace) threads = std::min(threads, ThreadsWithinAddressSpace(*addressSpace, width, height));
    // The tool does not know how the library will encode this output: it
    // reckons with the encoder that takes the most.
    if (memory) threads = tamo::ThreadsWithinMemory(threads, *memory, width, height, tamo::MenuEncoding::OneEncoder);
    return threads;
}

}  // namespace tamomakemenu
