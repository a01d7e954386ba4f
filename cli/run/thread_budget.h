// How many threads a menu is made with when the user names none: every
// processor, as far as the memory, and a 32-bit process's address space,
// hold them.
#pragma once

#include <cstdint>
#include <optional>

namespace tamomakemenu {

// The most threads a menu of frames of width x height may be made with in
// addressSpace bytes of free address space, at least 1. Each thread beyond
// the first brings the frames that wait for the encoders and an encoder's
// own pictures: about 18 bytes a pixel, measured at 3840x2160 (150 MB a
// thread); the rest of a run (FFmpeg, the inputs, the background) about
// 16 bytes a pixel and 256 MB. A quarter of the space is left for what
// divides it into pieces too small for a frame.
int ThreadsWithinAddressSpace(uint64_t addressSpace, int width, int height);

// The free address space of this process where it is small enough to hold
// the threads back (a 32-bit process: at most 4 GB with large-address
// awareness, 2 GB without); nothing in a 64-bit process.
std::optional<uint64_t> LimitingAddressSpace();

// processors, held to what LimitingAddressSpace and the memory there is
// allow at this frame size (base/thread_memory.h).
int DefaultThreadCount(int processors, int width, int height);
// The same with the address space and the memory given.
int DefaultThreadCount(int processors, int width, int height, std::optional<uint64_t> addressSpace,
                       std::optional<uint64_t> memory);

}  // namespace tamomakemenu
