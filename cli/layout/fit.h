// Fitting a video into its place without distorting it: the largest
// rectangle of the video's display shape inside the place, centred.
#pragma once

#include <optional>

#include "cli/layout/rect.h"

namespace tamomakemenu {

// A shape as width over height, such as 4/3 or 16/9; both above 0.
struct Ratio {
    long long num = 1;
    long long den = 1;
    double Value() const { return static_cast<double>(num) / static_cast<double>(den); }
    bool operator==(const Ratio& other) const { return num * other.den == other.num * den; }
};

// The display shape of a picture of width x height pixels whose pixels have
// the shape sampleAspect (0/0 or 0/1 counts as square, as FFmpeg reports an
// unknown one).
std::optional<Ratio> DisplayAspect(int width, int height, Ratio sampleAspect);

// The shape of one output pixel when a picture of `picture` pixels is shown
// at displayAspect; square pixels when no display aspect is known.
Ratio OutputPixelAspect(const Size& picture, const std::optional<Ratio>& displayAspect);

// The largest rectangle inside `place` that shows a picture of display shape
// videoAspect undistorted on output pixels of shape pixelAspect: width and
// height multiples of 4 (at least 4), centred, its corner on even pixels
// wherever the place leaves room for that.
Rect FitKeepingShape(const Rect& place, Ratio videoAspect, Ratio pixelAspect);

}  // namespace tamomakemenu
