/*
 * Paints the demo's still and moving pictures into a YuvImage, computed from the picture's size
 * and the frame number alone. PaintPattern picks a painter by pattern number, lets it cover the
 * whole picture and then draws the time bar over the result. PaintBackground lays a gradient first
 * and then outlines around the cells. Nothing is kept from one frame to the next, so frames can be
 * painted in any order.
 */
#include "cli/demo/demo_patterns.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tamomakemenu {

namespace {

void PaintGradient(YuvImage& image) {
    for (int y = 0; y < image.Height(); ++y) {
        // Runs from 0 in the top row to 95 in the last: row 479 of 480 gives 479 * 96 / 480 = 95,
        // so blue climbs from 70 to 165.
        const int shade = y * 96 / image.Height();
        const Yuv colour = YuvFromRgb(20 + shade / 2, 24, 70 + shade);
        for (int x = 0; x < image.Width(); ++x) image.Set(x, y, colour);
    }
}

// The strips lie inside rect and its corners are painted twice; a caller who wants the outline
// around something passes a larger rect.
void PaintOutline(YuvImage& image, const Rect& rect, int thickness, Yuv colour) {
    image.FillRect(rect.left, rect.top, rect.width, thickness, colour);
    image.FillRect(rect.left, rect.top + rect.height - thickness, rect.width, thickness, colour);
    image.FillRect(rect.left, rect.top, thickness, rect.height, colour);
    image.FillRect(rect.left + rect.width - thickness, rect.top, thickness, rect.height, colour);
}

void PaintBars(YuvImage& image, int frame) {
    static const int kColours[7][3] = {{192, 192, 192}, {192, 192, 0}, {0, 192, 192}, {0, 192, 0},
                                       {192, 0, 192},   {192, 0, 0},   {0, 0, 192}};
    // Rounding up keeps seven bars at least as wide as the picture: 320 columns give 46 a bar, 322
    // in all.
    const int barWidth = image.Width() / 7 + 1;
    for (int x = 0; x < image.Width(); ++x) {
        // Adding to x moves the bars left by four columns a frame. With bars of 46 columns, column
        // 0 shows the second colour from frame 12 on (48 / 46 = 1).
        const int* rgb = kColours[((x + frame * 4) / barWidth) % 7];
        const Yuv colour = YuvFromRgb(rgb[0], rgb[1], rgb[2]);
        for (int y = 0; y < image.Height(); ++y) image.Set(x, y, colour);
    }
}

// A triangle wave between 0 and span, for positions that bounce.
int Bounce(int step, int span) {
    // Without this a span of 0, from a picture just as wide as the square, would divide by zero
    // below.
    if (span <= 0) return 0;
    // One period is there and back: with span 100, step 130 gives 200 - 130 = 70.
    const int phase = step % (2 * span);
    return phase < span ? phase : 2 * span - phase;
}

void PaintSquare(YuvImage& image, int frame) {
    image.FillRect(0, 0, image.Width(), image.Height(), YuvFromRgb(0, 80, 80));
    const int side = image.Height() / 4;
    // Taking the side off the span keeps the whole square in the picture. At 320x240 the side is
    // 60 and x runs from 0 to 260, so frame 60 (step 300) is on its way back at 220.
    const int x = Bounce(frame * 5, image.Width() - side);
    const int y = Bounce(frame * 3, image.Height() - side);
    image.FillRect(x, y, side, side, YuvFromRgb(240, 240, 200));
}

void PaintRings(YuvImage& image, int frame) {
    const double centreX = image.Width() / 2.0;
    const double centreY = image.Height() / 2.0;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            const double radius = std::hypot(x - centreX, y - centreY);
            // A crest keeps the same value of radius / 6 - frame / 3, so it moves outwards by two
            // pixels a frame.
            const double wave = std::sin(radius / 6.0 - frame / 3.0);
            // Stays between 20 and 220, which keeps the red below, at most 250, within a byte.
            const int light = static_cast<int>(120 + 100 * wave);
            image.Set(x, y, YuvFromRgb(light + 30, light / 2, 40));
        }
    }
}

void PaintChequers(YuvImage& image, int frame) {
    const Yuv blue = YuvFromRgb(30, 60, 200);
    const Yuv yellow = YuvFromRgb(230, 210, 40);
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            // Squares are 24 pixels a side and drift left by two columns and up by one row a
            // frame. The top left pixel is yellow in frame 0 and blue in frame 12, where 24 / 24 +
            // 12 / 24 = 1.
            const bool odd = (((x + frame * 2) / 24) + ((y + frame) / 24)) % 2 != 0;
            image.Set(x, y, odd ? blue : yellow);
        }
    }
}

void PaintTimeBar(YuvImage& image, int frame, int frameCount) {
    const int height = 6;
    // Dividing by frameCount - 1 fills the bar exactly in the last frame: of 11 frames at width
    // 320, frame 5 gives 160 and frame 10 gives 320. A single frame shows a full bar, which also
    // avoids dividing by zero.
    const int done = frameCount > 1 ? image.Width() * frame / (frameCount - 1) : image.Width();
    image.FillRect(0, image.Height() - height, image.Width(), height, YuvFromRgb(0, 0, 0));
    image.FillRect(0, image.Height() - height, done, height, YuvFromRgb(255, 255, 255));
}

}  // namespace

void PaintBackground(YuvImage& image, const std::vector<Rect>& cells, int margin) {
    PaintGradient(image);
    // The frame keeps a quarter of the margin off the cell, so that the
    // frames of neighbouring cells stay apart.
    const int offset = margin / 4;
    // A margin of 16 gives an offset of 4 and a thickness of 2, so a frame reaches 6 pixels out
    // and two cells 16 apart keep 4 between their frames.
    const int thickness = std::max(1, margin / 8);
    const Yuv light = YuvFromRgb(200, 200, 230);
    for (const Rect& cell : cells) {
        // PaintOutline draws inwards, so the rectangle grows by offset and thickness on every
        // side. With the numbers above, a cell at column 100 gets its left strip in columns 94 and
        // 95.
        const Rect frame{cell.left - offset - thickness, cell.top - offset - thickness,
                         cell.width + 2 * (offset + thickness), cell.height + 2 * (offset + thickness)};
        PaintOutline(image, frame, thickness, light);
    }
}

void PaintPattern(YuvImage& image, int pattern, int frame, int frameCount) {
    // Numbers past the last pattern wrap round: 5 paints the square, as 1 does. The default stands
    // for pattern 3.
    switch (std::abs(pattern) % kPatternCount) {
        case 0: PaintBars(image, frame); break;
        case 1: PaintSquare(image, frame); break;
        case 2: PaintRings(image, frame); break;
        default: PaintChequers(image, frame); break;
    }
    // Comes last, since the painters above cover the whole picture.
    PaintTimeBar(image, frame, frameCount);
}

}  // namespace tamomakemenu
