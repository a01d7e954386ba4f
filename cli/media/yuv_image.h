// A planar YUV 4:2:0 picture in memory, for the demo's generated media.
#pragma once

#include <cstdint>
#include <vector>

namespace tamomakemenu {

struct Yuv {
    uint8_t y, u, v;
};

// Studio-range BT.601 colour of an RGB triple.
Yuv YuvFromRgb(int red, int green, int blue);

class YuvImage {
public:
    YuvImage(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Paints the pixel at column x, row y; its 2x2 block shares one chroma.
    void Set(int x, int y, Yuv colour);
    void FillRect(int left, int top, int width, int height, Yuv colour);

    const uint8_t* Plane(int index) const { return m_planes[index].data(); }
    int LineSize(int index) const { return index == 0 ? m_width : m_width / 2; }

private:
    int m_width;
    int m_height;
    std::vector<uint8_t> m_planes[3];
};

}  // namespace tamomakemenu
