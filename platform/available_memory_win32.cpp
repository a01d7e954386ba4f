#include "platform/available_memory.h"

#include <windows.h>

#include <algorithm>

namespace tamo::platform {

std::optional<uint64_t> AvailableMemory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status) == 0) return std::nullopt;
    // A 32-bit process runs out of its address space first.
    if (sizeof(void*) == 4) return std::min<uint64_t>(status.ullAvailPhys, status.ullAvailVirtual);
    return status.ullAvailPhys;
}

}  // namespace tamo::platform
