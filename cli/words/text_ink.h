// Words drawn by libass, kept as the layers of coverage it gave (shadow,
// outline, then the letters), placed relative to the box of their ink.
#pragma once

#include <cstdint>
#include <vector>

#include "cli/value_parsing.h"

namespace tamomakemenu {

struct InkLayer {
    int left = 0;  // within the ink's box
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;  // width x height, 0 to 255
    Colour colour;
    int opacity = 255;  // 0 to 255
    bool letters = false;  // the letters themselves, not their outline or shadow
};

struct TextInk {
    int width = 0;   // the box every layer lies in
    int height = 0;
    int top = 0;     // how far the box lies below the top of its line
    std::vector<InkLayer> layers;

    bool Empty() const { return layers.empty(); }
};

// A picture of packed 8-bit RGB, rows from the top.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// Lays `ink` over `picture` with its box's corner at left, top; what falls
// outside the picture is left out.
void PaintInk(const TextInk& ink, int left, int top, RgbPicture& picture);

}  // namespace tamomakemenu
