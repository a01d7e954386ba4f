/*
 * Divides a picture into equal cells with integer arithmetic. GridLayout works out each direction
 * on its own: the cell length comes from the room left after edges and gaps, then the first offset
 * centres the whole grid. A cell length of 0 stands for no fit and becomes an empty optional.
 */
#include "cli/layout/grid.h"

#include <algorithm>

namespace tamomakemenu {

namespace {

int RoundDownTo(int value, int step) { return value / step * step; }
int RoundUpToEven(int value) { return (value + 1) / 2 * 2; }

// Cell length along one side, or 0 when the cells do not fit.
int CellLength(int side, int count, int edge, int between) {
    // A side of 720 with 3 cells, edges of 72 and gaps of 24 leaves 528, so cells of 176.
    const int free = side - 2 * edge - (count - 1) * between;
    // This catches a negative rest too; a cell below 4 pixels would round down to 0.
    if (free < 4 * count) return 0;
    return RoundDownTo(free / count, 4);
}

// Where the first cell starts so that the grid sits in the middle.
int FirstOffset(int side, int count, int cell, int between) {
    const int used = count * cell + (count - 1) * between;
    // Pixels lost in rounding the cell are shared by both ends: a side of 576 with 2 cells of 216
    // and a gap of 24 starts at 60.
    return RoundDownTo((side - used) / 2, 2);
}

}  // namespace

int GridMargin(const Size& picture) {
    return std::max(4, RoundDownTo(std::min(picture.width, picture.height) / 24, 4));
}

Rect TitleSafeArea(const Size& picture) {
    // Adding 9 makes the division round up: a height of 576 gives 58, not 57.
    const int sides = RoundUpToEven((picture.width + 9) / 10);
    const int topBottom = RoundUpToEven((picture.height + 9) / 10);
    return Rect{sides, topBottom, picture.width - 2 * sides, picture.height - 2 * topBottom};
}

GridMargins TitleSafeMargins(const Size& picture) {
    const Rect safe = TitleSafeArea(picture);
    return GridMargins{safe.left, safe.top, GridMargin(picture)};
}

std::optional<std::vector<Rect>> GridLayout(const Size& picture, const Grid& grid, const GridMargins& margins) {
    if (grid.columns < 1 || grid.rows < 1) return std::nullopt;
    if (margins.sides < 0 || margins.topBottom < 0 || margins.between < 0) return std::nullopt;
    const int cellWidth = CellLength(picture.width, grid.columns, margins.sides, margins.between);
    const int cellHeight = CellLength(picture.height, grid.rows, margins.topBottom, margins.between);
    if (cellWidth == 0 || cellHeight == 0) return std::nullopt;

    const int left = FirstOffset(picture.width, grid.columns, cellWidth, margins.between);
    const int top = FirstOffset(picture.height, grid.rows, cellHeight, margins.between);
    std::vector<Rect> cells;
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            cells.push_back(Rect{left + column * (cellWidth + margins.between),
                                 top + row * (cellHeight + margins.between), cellWidth, cellHeight});
        }
    }
    return cells;
}

std::optional<std::vector<Rect>> GridLayout(const Size& picture, const Grid& grid) {
    return GridLayout(picture, grid, UniformMargins(GridMargin(picture)));
}

}  // namespace tamomakemenu
