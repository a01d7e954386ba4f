#include "base/thread_memory.h"

#include <algorithm>

#include "platform/available_memory.h"

namespace tamo {

namespace {

constexpr uint64_t kRunBytes = uint64_t{256} << 20;
// One thread's own frames: the background, the composed frame, one MPEG
// encoder's pictures (16 bytes a pixel, 194 MB measured at 3840x2160), or
// H.264's look-ahead and references (96: 5.4 GB measured at 8192x8192).
constexpr uint64_t kStretchesBytesPerPixel = 16;
constexpr uint64_t kOneEncoderBytesPerPixel = 96;
// Each thread beyond the first: its frames waiting for the encoders and an
// encoder's pictures (at most the library's budget for MPEG), or H.264's
// frames for one more of its threads (16 measured at 8192x8192).
constexpr uint64_t kThreadBytesPerPixel = 20;

}  // namespace

int ThreadsWithinMemory(int threads, uint64_t memory, int width, int height, MenuEncoding encoding) {
    if (threads <= 1) return 1;
    const uint64_t pixels = static_cast<uint64_t>(std::max(width, 1)) * static_cast<uint64_t>(std::max(height, 1));
    const uint64_t usable = memory / 2;
    const uint64_t perPixel =
        encoding == MenuEncoding::Stretches ? kStretchesBytesPerPixel : kOneEncoderBytesPerPixel;
    const uint64_t run = kRunBytes + perPixel * pixels;
    if (usable <= run) return 1;
    const uint64_t more = (usable - run) / (kThreadBytesPerPixel * pixels);
    return static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(threads), more + 1));
}

std::optional<uint64_t> AvailableMemory() { return platform::AvailableMemory(); }

}  // namespace tamo
