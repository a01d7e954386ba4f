/*
 * Turns the parsed options into one rectangle per video, or into an error text. PlaceVideos lays
 * out the grid first, if one is asked for, then walks the videos in order: each place is checked
 * against the picture and only then shrunk to the video's shape. The warnings come last, from the
 * finished rectangles. No state is kept between calls.
 */
#include "cli/layout/placement.h"

#include "cli/layout/grid.h"

namespace tamomakemenu {

namespace {

// Adding 3 before the truncating division lifts 717 to 720 and leaves 720 as it is; 0 stays 0,
// which FitsInside later refuses.
int RoundUpTo4(int value) { return (value + 3) / 4 * 4; }

std::string Describe(const Rect& rect) {
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.width) + "x" +
           std::to_string(rect.height);
}

std::string Describe(const Size& size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

size_t CountUnplaced(const Options& options) {
    size_t count = 0;
    for (const auto& video : options.videos) count += video.rect ? 0 : 1;
    return count;
}

GridMargins MarginsFor(const Options& options) {
    if (options.margin) return UniformMargins(*options.margin);
    return TitleSafeMargins(options.size);
}

bool Contains(const Rect& outer, const Rect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.left + inner.width <= outer.left + outer.width &&
           inner.top + inner.height <= outer.top + outer.height;
}

Rect Fitted(const Options& options, const Rect& place, const std::optional<Ratio>& videoAspect) {
    if (options.fit == Fit::Stretch || !videoAspect) return place;
    return FitKeepingShape(place, *videoAspect, OutputPixelAspect(options.size, OutputDisplayAspect(options)));
}

}  // namespace

// A DVD menu is shown on television, which may hide what lies outside the
// title-safe area.
std::vector<std::string> TitleSafeWarnings(const Options& options, const std::vector<Rect>& rects) {
    std::vector<std::string> warnings;
    if (!options.dvd) return warnings;
    const Rect safe = TitleSafeArea(options.size);
    // The index also picks the path from options.videos, so rects must not be longer than that
    // list.
    for (size_t index = 0; index < rects.size(); ++index) {
        if (Contains(safe, rects[index])) continue;
        warnings.push_back("video " + std::to_string(index + 1) + " '" + options.videos[index].path + "' at " +
                           Describe(rects[index]) + " reaches outside the title-safe area " + Describe(safe) +
                           "; a television may cut it off");
    }
    return warnings;
}

Rect RoundedUp(const Rect& rect) {
    return Rect{rect.left, rect.top, RoundUpTo4(rect.width), RoundUpTo4(rect.height)};
}

Placement PlaceVideos(const Options& options, const std::vector<std::optional<Ratio>>& videoAspects) {
    Placement placement;
    std::vector<Rect> cells;
    if (options.grid) {
        const auto layout = GridLayout(options.size, *options.grid, MarginsFor(options));
        const std::string gridText = std::to_string(options.grid->columns) + "x" + std::to_string(options.grid->rows);
        if (!layout) {
            placement.error = "--grid " + gridText + " does not fit a " + Describe(options.size) + " picture";
            return placement;
        }
        // Videos with a rectangle of their own take no cell: 5 videos, 2 of them placed by hand,
        // fit a 3x1 grid. Passing this check keeps cells.at below in range.
        if (CountUnplaced(options) > layout->size()) {
            placement.error = std::to_string(CountUnplaced(options)) + " videos to place in a " + gridText +
                              " grid of " + std::to_string(layout->size()) + " cells";
            return placement;
        }
        cells = *layout;
    }
    size_t nextCell = 0;
    for (size_t index = 0; index < options.videos.size(); ++index) {
        const VideoArgument& video = options.videos[index];
        // Rounding comes before the check because it can push a rectangle over the edge: 713 wide
        // at left 6 ends at 719, but rounded to 716 it ends at 722, outside a picture 720 wide.
        // Without a grid, cells is empty, and at() throws for a video with no rectangle of its
        // own.
        const Rect rect = video.rect ? RoundedUp(*video.rect) : cells.at(nextCell++);
        if (!FitsInside(rect, options.size)) {
            placement.error = "video " + std::to_string(index + 1) + " '" + video.path + "': the place " +
                              Describe(rect) + " reaches outside the " + Describe(options.size) + " picture";
            // Drops the rectangles gathered so far, so that an error does not come with a partial
            // list.
            placement.rects.clear();
            return placement;
        }
        placement.rects.push_back(Fitted(options, rect, index < videoAspects.size() ? videoAspects[index] : std::nullopt));
    }
    // Judged after fitting: a place may cross the title-safe edge while the smaller video inside
    // it does not.
    placement.warnings = TitleSafeWarnings(options, placement.rects);
    return placement;
}

}  // namespace tamomakemenu
