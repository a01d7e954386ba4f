#include "cli/layout/fit.h"

#include <algorithm>
#include <cmath>

namespace tamomakemenu {

namespace {

// The multiple of 4 nearest to value, at least 4 and at most limit (itself
// a multiple of 4).
int Nearest4(double value, int limit) {
    const int nearest = static_cast<int>(std::lround(value / 4.0)) * 4;
    return std::clamp(nearest, 4, std::max(4, limit));
}

// Where a length of `inner` starts inside [start, start + outer): in the
// middle, moved by one pixel to an even place when the room allows.
int Centred(int start, int outer, int inner) {
    int at = start + (outer - inner) / 2;
    if (at % 2 == 0) return at;
    if (at + 1 + inner <= start + outer) return at + 1;
    if (at - 1 >= start) return at - 1;
    return at;
}

}  // namespace

std::optional<Ratio> DisplayAspect(int width, int height, Ratio sampleAspect) {
    if (width <= 0 || height <= 0) return std::nullopt;
    if (sampleAspect.num <= 0 || sampleAspect.den <= 0) sampleAspect = Ratio{1, 1};
    return Ratio{width * sampleAspect.num, height * sampleAspect.den};
}

Ratio OutputPixelAspect(const Size& picture, const std::optional<Ratio>& displayAspect) {
    if (!displayAspect) return Ratio{1, 1};
    // Pixel shape = display shape / (width / height).
    return Ratio{displayAspect->num * picture.height, displayAspect->den * picture.width};
}

Rect FitKeepingShape(const Rect& place, Ratio videoAspect, Ratio pixelAspect) {
    // The video's shape measured in output pixels.
    const double shape = videoAspect.Value() / pixelAspect.Value();
    double width = place.width;
    double height = place.height;
    if (width / height > shape) width = height * shape;
    else height = width / shape;
    Rect fitted;
    fitted.width = Nearest4(width, place.width);
    fitted.height = Nearest4(height, place.height);
    fitted.left = Centred(place.left, place.width, fitted.width);
    fitted.top = Centred(place.top, place.height, fitted.height);
    return fitted;
}

}  // namespace tamomakemenu
