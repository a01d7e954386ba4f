#include "platform/available_memory.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace tamo::platform {

namespace {

// A number of bytes from a control group file; nothing for "max" or none.
std::optional<uint64_t> CgroupValue(const char* path) {
    std::ifstream file(path);
    std::string text;
    if (!(file >> text) || text.empty() || text.size() > 19 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return std::strtoull(text.c_str(), nullptr, 10);
}

// Page cache a control group may drop for what it is asked for.
uint64_t CgroupReclaimable() {
    std::ifstream stat("/sys/fs/cgroup/memory.stat");
    std::string name;
    uint64_t bytes = 0;
    while (stat >> name >> bytes) {
        if (name == "inactive_file") return bytes;
    }
    return 0;
}

std::optional<uint64_t> SystemAvailable() {
    std::ifstream meminfo("/proc/meminfo");
    std::string name;
    uint64_t kilobytes = 0;
    std::string unit;
    while (meminfo >> name >> kilobytes) {
        std::getline(meminfo, unit);
        if (name == "MemAvailable:") return kilobytes * 1024;
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return std::nullopt;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

}  // namespace

std::optional<uint64_t> AvailableMemory() {
    std::optional<uint64_t> available = SystemAvailable();
    const auto holdTo = [&available](uint64_t limit) {
        available = available ? std::min(*available, limit) : limit;
    };
    // A container's share of the machine.
    const std::optional<uint64_t> cgroupLimit = CgroupValue("/sys/fs/cgroup/memory.max");
    if (cgroupLimit) {
        const uint64_t current = CgroupValue("/sys/fs/cgroup/memory.current").value_or(0);
        const uint64_t reclaimable = std::min(current, CgroupReclaimable());
        const uint64_t used = current - reclaimable;
        holdTo(*cgroupLimit > used ? *cgroupLimit - used : 0);
    }
    struct rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        holdTo(static_cast<uint64_t>(limit.rlim_cur));
    }
    // A 32-bit process of Linux has 3 GB of its own.
    if (sizeof(void*) == 4) holdTo(uint64_t{3} << 30);
    return available;
}

}  // namespace tamo::platform
