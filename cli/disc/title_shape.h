// The shape of a disc's titles: the picture and rate of the DVD standard,
// and how a clip's picture lies in it, its display shape kept.
#pragma once

#include <optional>

#include "cli/layout/fit.h"
#include "cli/layout/rect.h"
#include "cli/options.h"

namespace tamomakemenu {

struct TitleFormat {
    Size picture;     // 720x576 or 720x480
    Ratio rate;       // frames per second: 25 or 30000/1001
    int groupOfPictures = 15;  // a GOP's frames: at most half a second
};

TitleFormat TitleFormatFor(DvdStandard standard);

struct TitleShape {
    Ratio displayAspect;  // the title's, as the DVD declares it: 4:3 or 16:9
    Ratio pixelAspect;    // the shape of one of its pixels
    Rect area;            // where the clip's picture lies; black around it
};

// A clip of display shape `source` (unknown: taken as 4:3) shown on a DVD
// picture: a clip near 4:3 or 16:9 fills a title of that shape (16:9
// anamorphic); any other is letterboxed or pillarboxed in the nearer of the
// two.
TitleShape ShapeTitle(const Size& picture, const std::optional<Ratio>& source);

// Whether two titles have the same shape (what a DVD title set holds once).
inline bool SameShape(const TitleShape& a, const TitleShape& b) { return a.displayAspect == b.displayAspect; }

}  // namespace tamomakemenu
