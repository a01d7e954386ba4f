// The demo's pictures: a background with a frame around each grid cell, and
// four kinds of moving test pattern, each with a time bar along its foot.
#pragma once

#include <vector>

#include "cli/layout/rect.h"
#include "cli/media/yuv_image.h"

namespace tamomakemenu {

constexpr int kPatternCount = 4;

// A dark gradient with a light frame drawn just outside each cell.
void PaintBackground(YuvImage& image, const std::vector<Rect>& cells, int margin);

// Frame `frame` of `frameCount` of pattern 0 to 3: scrolling colour bars, a
// bouncing square, rings that move outwards, a drifting chequerboard.
void PaintPattern(YuvImage& image, int pattern, int frame, int frameCount);

}  // namespace tamomakemenu
