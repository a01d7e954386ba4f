// Progress of a menu after a number of output frames, 0 to 100.
#pragma once

#include <algorithm>
#include <cstdint>

namespace tamo {

// floor(100 x frames / length), where length is cut time x frame rate; a full
// menu has one frame more than its length, and that last frame reads 100,
// not more.
inline int32_t ProgressAfter(int64_t framesWritten, double menuLength) {
    const double percent = static_cast<double>(framesWritten * 100) / menuLength;
    return static_cast<int32_t>(std::min(100.0, percent));
}

}  // namespace tamo
