// Gives every video its rectangle: its own place when it has one, otherwise
// the next free cell of the grid.
#pragma once

#include <string>
#include <vector>

#include "options.h"
#include "rect.h"

namespace tamomakemenu {

struct Placement {
    std::vector<Rect> rects;  // one per video, in video order
    std::string error;        // a usage error when not empty
};

// Width and height rounded up to a multiple of 4, as the library stores them.
Rect RoundedUp(const Rect& rect);

Placement PlaceVideos(const Options& options);

}  // namespace tamomakemenu
