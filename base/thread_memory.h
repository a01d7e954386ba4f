// How many threads a menu may be made with in the memory there is.
#pragma once

#include <cstdint>
#include <optional>

namespace tamo {

// How the menu's video is encoded on threads: in stretches of GOPs by
// encoders of one thread each, whose frames the library holds to a budget of
// bytes (MPEG-1, MPEG-2, MPEG-4 Part 2), or by one encoder that keeps many
// frames of its own and more with each of its threads (H.264).
enum class MenuEncoding { Stretches, OneEncoder };

// threads, or fewer: the most whose run fits in half of memory bytes, at
// least 1. One thread's run takes 256 MB and 16 bytes a pixel of the frame
// (Stretches) or 96 (OneEncoder), each thread beyond the first 20 bytes a
// pixel more.
int ThreadsWithinMemory(int threads, uint64_t memory, int width, int height, MenuEncoding encoding);

// The bytes this process may still take, as the system reports them;
// nothing when it does not say.
std::optional<uint64_t> AvailableMemory();

}  // namespace tamo
