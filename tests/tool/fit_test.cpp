// Keeping a video's shape in its place: the measured shape of the fitted
// rectangle, its alignment, and the pixel shape of a DVD picture.
#include <cmath>

#include <gtest/gtest.h>

#include "cli/layout/fit.h"

namespace {

using namespace tamomakemenu;

struct FitCase {
    Rect place;
    Ratio video;
    Ratio pixel;
};

TEST(ToolFit, TheFittedRectangleKeepsTheShapeInsideItsPlace) {
    const Ratio square{1, 1};
    const Ratio palDvdPixel = OutputPixelAspect({720, 576}, Ratio{4, 3});
    const Ratio widePalPixel = OutputPixelAspect({720, 576}, Ratio{16, 9});
    const std::vector<FitCase> cases = {
        {{0, 0, 320, 180}, {4, 3}, square},       {{24, 24, 324, 252}, {16, 9}, square},
        {{10, 20, 100, 400}, {4, 3}, square},     {{72, 60, 276, 216}, {4, 3}, palDvdPixel},
        {{72, 60, 276, 216}, {16, 9}, palDvdPixel}, {{0, 0, 720, 576}, {16, 9}, widePalPixel},
        {{33, 17, 644, 124}, {235, 100}, square}, {{0, 0, 640, 480}, {4, 3}, square},
    };
    for (const FitCase& c : cases) {
        const Rect fitted = FitKeepingShape(c.place, c.video, c.pixel);
        SCOPED_TRACE(std::to_string(fitted.left) + "," + std::to_string(fitted.top) + "," +
                     std::to_string(fitted.width) + "x" + std::to_string(fitted.height));
        EXPECT_EQ(fitted.width % 4, 0);
        EXPECT_EQ(fitted.height % 4, 0);
        EXPECT_GE(fitted.left, c.place.left);
        EXPECT_GE(fitted.top, c.place.top);
        EXPECT_LE(fitted.left + fitted.width, c.place.left + c.place.width);
        EXPECT_LE(fitted.top + fitted.height, c.place.top + c.place.height);
        // Shown on its pixels, the rectangle has the video's shape.
        const double shown = fitted.width * c.pixel.Value() / fitted.height;
        EXPECT_NEAR(shown / c.video.Value(), 1.0, 0.02);
        // It fills the place along one side, to the rounding.
        EXPECT_TRUE(c.place.width - fitted.width < 4 || c.place.height - fitted.height < 4);
        // Centred, within the one pixel that keeps the corner even.
        const int leftRoom = fitted.left - c.place.left;
        const int rightRoom = c.place.left + c.place.width - fitted.left - fitted.width;
        EXPECT_LE(std::abs(leftRoom - rightRoom), 2);
    }
}

TEST(ToolFit, CornersGoToEvenPixelsWhenThePlaceLeavesRoom) {
    // A 4:3 video in an odd-cornered 16:9 place.
    const Rect fitted = FitKeepingShape({33, 17, 320, 180}, {4, 3}, {1, 1});
    EXPECT_EQ(fitted.left % 2, 0);
    EXPECT_EQ(fitted.width, 240);
    EXPECT_EQ(fitted.height, 180);
    EXPECT_EQ(fitted.top, 17);  // no room to move: the place's own top
}

TEST(ToolFit, DisplayAspectFromSizeAndSampleAspect) {
    EXPECT_EQ(*DisplayAspect(720, 576, {16, 15}), (Ratio{4, 3}));
    EXPECT_EQ(*DisplayAspect(720, 576, {64, 45}), (Ratio{16, 9}));
    EXPECT_EQ(*DisplayAspect(320, 240, {0, 1}), (Ratio{4, 3}));  // unknown: square pixels
    EXPECT_FALSE(DisplayAspect(0, 240, {1, 1}));
    EXPECT_EQ(OutputPixelAspect({640, 360}, std::nullopt), (Ratio{1, 1}));
    EXPECT_EQ(OutputPixelAspect({720, 480}, Ratio{4, 3}), (Ratio{8, 9}));
}

}  // namespace
