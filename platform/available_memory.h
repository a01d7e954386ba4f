// How much memory this process may still take.
#pragma once

#include <cstdint>
#include <optional>

namespace tamo::platform {

// The bytes this process may still take: the physical memory the system
// reports as available (Linux: MemAvailable, held to a control group's
// limit and a limit on the address space; Windows: the available physical
// memory), and in a 32-bit process no more than its free address space.
// Nothing when the system does not say.
std::optional<uint64_t> AvailableMemory();

}  // namespace tamo::platform
