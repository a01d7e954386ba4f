// Where the words go: the title centred at the top of the title-safe area,
// each label under its video, and with --grid the cells made to leave a
// strip for the labels. A label too wide for its place is drawn smaller
// (down to a floor), then on two lines, then cut with an ellipsis.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/layout/fit.h"
#include "cli/layout/placement.h"
#include "cli/options.h"

namespace tamomakemenu {

// The size of a line's ink at a height in pixels.
using MeasureLine = std::function<Size(const std::string& line, int size)>;
// How far the top of a line's ink lies above the line's baseline, so that
// lines of unlike letters stand on one baseline.
using MeasureRise = std::function<int(const std::string& line, int size)>;

struct PlacedLine {
    std::string text;
    int size = 0;
    int video = -1;  // the video the label belongs to, from 0; -1 for the title
    Rect box;        // where its ink lies
};

struct WordLayout {
    std::vector<Rect> rects;        // each video's place, as Placement's
    std::vector<PlacedLine> lines;  // the title's lines first
    std::vector<std::string> warnings;
    std::string error;              // a usage error when not empty
};

// The labels' default height: a twenty-fourth of the picture's, at least 12.
int LabelSize(const Options& options);
// The title's: --title-size, or half as large again as the labels'.
int TitleSize(const Options& options);

// Lays out the title and labels of options.words over `placement` (what
// PlaceVideos gave), changing the grid's places to make room. Without
// `rise`, every line's ink is taken to stand on its baseline.
WordLayout LayOutWords(const Options& options, const Placement& placement,
                       const std::vector<std::optional<Ratio>>& videoAspects, const MeasureLine& measure,
                       const MeasureRise& rise = {});

// The box around a video and its label lines, for its button.
Rect ButtonArea(const WordLayout& layout, size_t video);

}  // namespace tamomakemenu
