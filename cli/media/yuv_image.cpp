/*
 * Stores a picture as a full-size luma plane and two chroma planes of half the width and height,
 * and paints it pixel by pixel.
 */
#include "cli/media/yuv_image.h"

#include <algorithm>

namespace tamomakemenu {

namespace {

uint8_t Clamp(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

// Integer arithmetic in 256ths, where 128 rounds. White (255, 255, 255) gives 16 + 56228 / 256 =
// 235 for y and 128 for u and v.
Yuv YuvFromRgb(int red, int green, int blue) {
    return Yuv{Clamp(16 + (66 * red + 129 * green + 25 * blue + 128) / 256),
               Clamp(128 + (-38 * red - 74 * green + 112 * blue + 128) / 256),
               Clamp(128 + (112 * red - 94 * green - 18 * blue + 128) / 256)};
}

// Starts out black: luma 16 with neutral chroma 128.
YuvImage::YuvImage(int width, int height)
    : m_width(width),
      m_height(height),
      m_planes{std::vector<uint8_t>(static_cast<size_t>(width) * height, 16),
               std::vector<uint8_t>(static_cast<size_t>(width / 2) * (height / 2), 128),
               std::vector<uint8_t>(static_cast<size_t>(width / 2) * (height / 2), 128)} {}

void YuvImage::Set(int x, int y, Yuv colour) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    m_planes[0][static_cast<size_t>(y) * m_width + x] = colour.y;
    // An odd last column or row has luma only: at width 5 there are two chroma columns, and x = 4
    // would need a third.
    if (x / 2 >= m_width / 2 || y / 2 >= m_height / 2) return;
    const size_t chroma = static_cast<size_t>(y / 2) * (m_width / 2) + x / 2;
    m_planes[1][chroma] = colour.u;
    m_planes[2][chroma] = colour.v;
}

void YuvImage::FillRect(int left, int top, int width, int height, Yuv colour) {
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) Set(x, y, colour);
    }
}

}  // namespace tamomakemenu
