// A video's rectangle in the output picture.
#pragma once

#include <cstdint>

namespace tamo {

// A video's place in the output picture, in pixels; width and height are
// multiples of 4 once stored. A rectangle never set is all zero.
struct VideoRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

}  // namespace tamo
