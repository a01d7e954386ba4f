// The even grid of --grid: equal cells with equal gaps, centred on the
// output picture.
#pragma once

#include <optional>
#include <vector>

#include "cli/options.h"
#include "cli/layout/rect.h"

namespace tamomakemenu {

// The room the grid leaves: at the left and right edges, at the top and
// bottom edges, and between neighbouring cells.
struct GridMargins {
    int sides = 0;
    int topBottom = 0;
    int between = 0;
};

// The gap between cells, and the margin of the hand-set layout: about a
// twenty-fourth of the shorter side, a multiple of 4 and at least 4 pixels.
int GridMargin(const Size& picture);

// The title-safe area, as television authoring guides give it: 10 % of the
// width and of the height in from each edge (rounded up to even pixels).
Rect TitleSafeArea(const Size& picture);

// The grid's default room: its cells inside the title-safe area, with
// GridMargin between them.
GridMargins TitleSafeMargins(const Size& picture);

// The same margin at the edges and between the cells.
inline GridMargins UniformMargins(int margin) { return GridMargins{margin, margin, margin}; }

// Every cell of the grid, row by row from the top left. Widths and heights
// are multiples of 4, left and top even (so the colour planes line up), and
// every cell lies inside the picture, at least the margins in from its
// edges. Nothing when the picture is too small for that many cells.
std::optional<std::vector<Rect>> GridLayout(const Size& picture, const Grid& grid, const GridMargins& margins);

// The grid with GridMargin at the edges and between the cells.
std::optional<std::vector<Rect>> GridLayout(const Size& picture, const Grid& grid);

}  // namespace tamomakemenu
