// Decodes the first DVD subpicture of a file back with FFmpeg's decoder:
// where it lies and the 2-bit value of each of its pixels, as a player's
// overlay reads them before it colours them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamo::test {

struct DecodedSubpicture {
    bool decoded = false;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> values;  // 0 to 3, row by row

    // The value at a pixel of the picture it lies on; 0 outside it.
    int At(int x, int y) const {
        if (x < left || y < top || x >= left + width || y >= top + height) return 0;
        return values[static_cast<size_t>(y - top) * width + (x - left)];
    }
};

// Every pixel value is made opaque before decoding (a menu's subpicture is
// transparent until a button is highlighted, and the decoder leaves out
// what it cannot see).
DecodedSubpicture DecodeFirstSubpicture(const std::string& path);

}  // namespace tamo::test
