#include "cli/disc/title_shape.h"

#include <cmath>

namespace tamomakemenu {

namespace {

// A clip this near a DVD shape (as a share of it) fills the picture: the
// stretch is too small to be seen, and bars of a few pixels would be.
constexpr double kFillingTolerance = 0.02;

bool Near(double value, const Ratio& shape) { return std::fabs(value / shape.Value() - 1.0) <= kFillingTolerance; }

}  // namespace

TitleFormat TitleFormatFor(DvdStandard standard) {
    if (standard == DvdStandard::Pal) return TitleFormat{Size{720, 576}, Ratio{25, 1}, 15};
    return TitleFormat{Size{720, 480}, Ratio{30000, 1001}, 18};
}

TitleShape ShapeTitle(const Size& picture, const std::optional<Ratio>& source) {
    const Ratio standard{4, 3};
    const Ratio wide{16, 9};
    const Rect whole{0, 0, picture.width, picture.height};
    if (!source) return TitleShape{standard, OutputPixelAspect(picture, standard), whole};
    const double value = source->Value();
    for (const Ratio& shape : {standard, wide}) {
        if (Near(value, shape)) return TitleShape{shape, OutputPixelAspect(picture, shape), whole};
    }
    // Between the two, the one whose bars are thinner: the geometric mean
    // parts them.
    const Ratio chosen = value > std::sqrt(standard.Value() * wide.Value()) ? wide : standard;
    const Ratio pixel = OutputPixelAspect(picture, chosen);
    return TitleShape{chosen, pixel, FitKeepingShape(whole, *source, pixel)};
}

}  // namespace tamomakemenu
