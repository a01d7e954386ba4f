// Gives every video its rectangle: its own place when it has one, otherwise
// the next free cell of the grid; with --fit keep, the largest part of that
// place that shows the video in its own shape.
#pragma once

#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/layout/rect.h"

namespace tamomakemenu {

struct Placement {
    std::vector<Rect> rects;            // one per video, in video order
    std::string error;                  // a usage error when not empty
    std::vector<std::string> warnings;  // things worth knowing, not errors
};

// Width and height rounded up to a multiple of 4, as the library stores them.
Rect RoundedUp(const Rect& rect);

// videoAspects holds the display shape of each video, in video order, as far
// as it is known (a video of unknown shape, or one past the end, fills its
// place).
Placement PlaceVideos(const Options& options, const std::vector<std::optional<Ratio>>& videoAspects = {});

// For a DVD menu, a warning for each of `rects` (the videos' places, in
// video order) that reaches outside the title-safe area.
std::vector<std::string> TitleSafeWarnings(const Options& options, const std::vector<Rect>& rects);

}  // namespace tamomakemenu
