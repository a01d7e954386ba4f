/*
 * Lays out a grid in whole pixels. GridLayout derives the margin from the picture, sizes the cells
 * along each side, rounds them down to multiples of 4, and halves what is left over to centre the
 * grid.
 */
#include "grid.h"

#include <algorithm>

namespace tamomakemenu {

namespace {

int RoundDownTo(int value, int step) { return value / step * step; }

// Cell length along one side, or 0 when the cells do not fit.
int CellLength(int side, int count, int margin) {
    const int free = side - (count + 1) * margin;
    // With at least 4 pixels for each cell, rounding down can't give 0, which is kept to mean no
    // fit.
    if (free < 4 * count) return 0;
    return RoundDownTo(free / count, 4);
}

// Where the first cell starts so that the grid sits in the middle.
int FirstOffset(int side, int count, int cell, int margin) {
    const int used = count * cell + (count - 1) * margin;
    // Side 720, 3 cells, margin 20: free is 640, the cell 212, used 676, and the first cell starts
    // at 22.
    return RoundDownTo((side - used) / 2, 2);
}

}  // namespace

int GridMargin(const Size& picture) {
    return std::max(4, RoundDownTo(std::min(picture.width, picture.height) / 24, 4));
}

std::optional<std::vector<Rect>> GridLayout(const Size& picture, const Grid& grid) {
    if (grid.columns < 1 || grid.rows < 1) return std::nullopt;
    const int margin = GridMargin(picture);
    const int cellWidth = CellLength(picture.width, grid.columns, margin);
    const int cellHeight = CellLength(picture.height, grid.rows, margin);
    if (cellWidth == 0 || cellHeight == 0) return std::nullopt;

    const int left = FirstOffset(picture.width, grid.columns, cellWidth, margin);
    const int top = FirstOffset(picture.height, grid.rows, cellHeight, margin);
    std::vector<Rect> cells;
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            cells.push_back(Rect{left + column * (cellWidth + margin), top + row * (cellHeight + margin),
                                 cellWidth, cellHeight});
        }
    }
    return cells;
}

}  // namespace tamomakemenu
