// The even grid of --grid: equal cells with equal margins, centred on the
// output picture.
#pragma once

#include <optional>
#include <vector>

#include "options.h"
#include "rect.h"

namespace tamomakemenu {

// The margin around and between cells: about a twenty-fourth of the shorter
// side, a multiple of 4 and at least 4 pixels.
int GridMargin(const Size& picture);

// Every cell of the grid, row by row from the top left. Widths and heights
// are multiples of 4, left and top even (so the colour planes line up), and
// every cell lies inside the picture. Nothing when the picture is too small
// for that many cells.
std::optional<std::vector<Rect>> GridLayout(const Size& picture, const Grid& grid);

}  // namespace tamomakemenu
