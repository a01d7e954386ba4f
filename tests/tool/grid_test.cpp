// The even grid: every cell inside the picture, sizes multiples of 4, equal
// cells, equal margins, centred.
#include <gtest/gtest.h>

#include "cli/layout/grid.h"

namespace {

using namespace tamomakemenu;

struct GridCase {
    Size picture;
    Grid grid;
};

// Checks the rules that hold for any grid, with no expected coordinates. A failed ASSERT leaves
// only this function, so the caller's loop still runs the remaining cases.
void ExpectEvenGrid(const GridCase& c) {
    SCOPED_TRACE(std::to_string(c.picture.width) + "x" + std::to_string(c.picture.height) + " grid " +
                 std::to_string(c.grid.columns) + "x" + std::to_string(c.grid.rows));
    const auto cells = GridLayout(c.picture, c.grid);
    ASSERT_TRUE(cells);
    // Checked before front and back are taken, which need at least one cell.
    ASSERT_EQ(cells->size(), static_cast<size_t>(c.grid.columns * c.grid.rows));
    const int margin = GridMargin(c.picture);
    EXPECT_EQ(margin % 4, 0);
    const Rect& first = cells->front();
    const Rect& last = cells->back();
    for (size_t index = 0; index < cells->size(); ++index) {
        const Rect& cell = (*cells)[index];
        EXPECT_TRUE(FitsInside(cell, c.picture)) << "cell " << index;
        EXPECT_EQ(cell.width % 4, 0);
        EXPECT_EQ(cell.height % 4, 0);
        EXPECT_EQ(cell.left % 2, 0);
        EXPECT_EQ(cell.top % 2, 0);
        EXPECT_EQ(cell.width, first.width);
        EXPECT_EQ(cell.height, first.height);
        // Cells run row by row from the top left: with 5 columns, cell 7 is in column 2 of row 1.
        const int column = static_cast<int>(index) % c.grid.columns;
        const int row = static_cast<int>(index) / c.grid.columns;
        // Every position is worked out from the first cell, so a rounding error that grew from
        // cell to cell would show.
        EXPECT_EQ(cell.left, first.left + column * (first.width + margin)) << "cell " << index;
        EXPECT_EQ(cell.top, first.top + row * (first.height + margin)) << "cell " << index;
    }
    const int rightMargin = c.picture.width - (last.left + last.width);
    const int bottomMargin = c.picture.height - (last.top + last.height);
    // Pixels lost in rounding the cells down to multiples of 4 go to the outer margins, which may
    // therefore exceed the margin between cells but never fall below it.
    EXPECT_GE(first.left, margin);
    EXPECT_GE(first.top, margin);
    EXPECT_GE(rightMargin, margin);
    EXPECT_GE(bottomMargin, margin);
    // Keeping the first corner even can cost one pixel of centring. If 6 pixels are left over for
    // both sides, 3 each would be odd, so they split as 2 and 4.
    EXPECT_LE(std::abs(first.left - rightMargin), 2);
    EXPECT_LE(std::abs(first.top - bottomMargin), 2);
}

TEST(ToolGrid, CellsAreEvenInsideAndCentred) {
    const std::vector<GridCase> cases = {
        {{720, 576}, {2, 2}},  {{720, 480}, {3, 3}}, {{720, 576}, {5, 4}}, {{1920, 1080}, {4, 5}},
        {{128, 96}, {2, 2}},   {{64, 48}, {1, 1}},   {{722, 578}, {3, 1}}, {{720, 576}, {20, 1}},
        {{100, 2000}, {1, 20}}, {{16, 16}, {1, 1}},
    };
    for (const GridCase& c : cases) ExpectEvenGrid(c);
}

TEST(ToolGrid, TheDvdPictureInTwoByTwo) {
    const auto cells = GridLayout({720, 576}, {2, 2});
    ASSERT_TRUE(cells);
    // Three margins of 24 leave 720 - 72 = 648 across and 576 - 72 = 504 down, so each cell is
    // 324x252. The last one starts at 24 + 324 + 24 = 372 and 24 + 252 + 24 = 300.
    EXPECT_EQ(GridMargin({720, 576}), 24);
    EXPECT_EQ((*cells)[0], (Rect{24, 24, 324, 252}));
    EXPECT_EQ((*cells)[3], (Rect{372, 300, 324, 252}));
}

// A tenth of each side, rounded up to even: what a television may hide.
TEST(ToolGrid, TheTitleSafeAreaLeavesATenthRoundedUpToEven) {
    struct Case {
        Size picture;
        Rect area;
    };
    // For 576 rows a tenth is 57.6, rounded up to 58, which leaves 576 - 116 = 460. For 128
    // columns 12.8 goes up to 14, not to the nearer 12, and leaves 100.
    const Case cases[] = {
        {{720, 576}, {72, 58, 576, 460}},
        {{720, 480}, {72, 48, 576, 384}},
        {{128, 96}, {14, 10, 100, 76}},
        {{100, 50}, {10, 6, 80, 38}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TitleSafeArea(c.picture), c.area) << c.picture.width << "x" << c.picture.height;
    }
}

TEST(ToolGrid, TooManyCellsForThePictureGiveNothing) {
    // The same 16x16 picture does hold a single cell, as the even grids above show; the second
    // column is what no longer fits.
    EXPECT_FALSE(GridLayout({16, 16}, {2, 1}));
    EXPECT_FALSE(GridLayout({64, 48}, {8, 1}));
    // A grid without columns gives no layout, rather than an empty list of cells.
    EXPECT_FALSE(GridLayout({720, 576}, {0, 2}));
}

}  // namespace
