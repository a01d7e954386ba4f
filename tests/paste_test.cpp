// The paste of a scaled picture into the output picture, on plain buffers.
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "menu/paste.h"

namespace {

using tamo::PastePicture;
using tamo::PlanarPicture;

// Above 0x7F, so no byte made by BackgroundValue can equal it.
constexpr uint8_t kGuard = 0xEE;

// Rounds chroma up, so an odd size keeps its last half pair: 21 gives 11, as 22 does. Heights go
// through it as well.
int PlaneWidth(int width, int plane) { return plane == 0 ? width : (width + 1) / 2; }

// A YUV 4:2:0 picture whose rows are padded and which has a guard row above
// and below each plane, all filled with kGuard: any write outside the
// planes shows there.
class GuardedPicture {
public:
    // The two extra rows per plane are the guards. For 64x48 with a padding of 16, luma takes 80 *
    // 50 = 4000 bytes and each chroma plane 48 * 26 = 1248.
    GuardedPicture(int width, int height, int padding) : m_width(width), m_height(height) {
        for (int p = 0; p < 3; ++p) {
            m_lineSizes[p] = PlaneWidth(width, p) + padding;
            m_buffers[p].assign(static_cast<size_t>(m_lineSizes[p]) * (PlaneWidth(height, p) + 2), kGuard);
        }
    }
    // Takes coordinates of the visible plane; y + 1 steps over the upper guard row. With lines of
    // 80 bytes, x = 3 and y = 2 is byte 3 * 80 + 3 = 243. Nothing checks the range.
    uint8_t& At(int plane, int x, int y) {
        return m_buffers[plane][static_cast<size_t>(y + 1) * m_lineSizes[plane] + x];
    }
    uint8_t At(int plane, int x, int y) const {
        return m_buffers[plane][static_cast<size_t>(y + 1) * m_lineSizes[plane] + x];
    }
    int Width(int plane) const { return PlaneWidth(m_width, plane); }
    int Height(int plane) const { return PlaneWidth(m_height, plane); }
    // Fills every visible byte with value(plane, x, y).
    template <typename Value>
    void Fill(Value value) {
        // Padding and guard rows are left at kGuard, which GuardsIntact relies on.
        for (int p = 0; p < 3; ++p)
            for (int y = 0; y < Height(p); ++y)
                for (int x = 0; x < Width(p); ++x) At(p, x, y) = value(p, x, y);
    }
    // Turns each buffer index back into a row and column and checks those outside the visible
    // plane. With 80-byte lines and 64 visible, byte 70 is in row -1, the upper guard, and byte
    // 150 in row 0 at column 70, which is padding.
    bool GuardsIntact() const {
        for (int p = 0; p < 3; ++p)
            for (size_t i = 0; i < m_buffers[p].size(); ++i) {
                const int row = static_cast<int>(i / m_lineSizes[p]) - 1;
                const int column = static_cast<int>(i % m_lineSizes[p]);
                const bool visible = row >= 0 && row < Height(p) && column < Width(p);
                if (!visible && m_buffers[p][i] != kGuard) return false;
            }
        return true;
    }
    // Starts each plane after its guard row and tells of the padding only through the line size.
    // The pointers belong to this picture, which must outlive the view.
    PlanarPicture View() {
        PlanarPicture view;
        for (int p = 0; p < 3; ++p) {
            view.planes[p] = m_buffers[p].data() + m_lineSizes[p];
            view.lineSizes[p] = m_lineSizes[p];
        }
        view.width = m_width;
        view.height = m_height;
        return view;
    }

private:
    int m_width;
    int m_height;
    // Bytes from one row to the next, padding included.
    int m_lineSizes[3];
    std::vector<uint8_t> m_buffers[3];
};

// Source bytes that differ from every background byte (which stay below 0x80).
uint8_t SourceValue(int plane, int x, int y) { return static_cast<uint8_t>(0x80 | ((x * 5 + y * 3 + plane * 40) & 0x6F)); }
// The mask keeps the top bit clear, where SourceValue sets it, so that bit alone tells whether a
// byte was pasted. Luma at x = 10, y = 10 gives 200, masked to 72.
uint8_t BackgroundValue(int plane, int x, int y) { return static_cast<uint8_t>((x * 7 + y * 13 + plane * 50) & 0x7F); }

GuardedPicture MakeSource(int width, int height, int padding) {
    GuardedPicture source(width, height, padding);
    source.Fill(SourceValue);
    return source;
}

// The paste on packed planes, index for index: byte (W*r + k)/D of the
// source goes to byte ((T/D + r)*OW + L + k)/D of the target, D = 1 for luma
// and 2 for chroma. Valid for a rectangle inside an even-sized target.
std::vector<uint8_t> ReferencePlane(int plane, int outWidth, int outHeight, int left, int top, int width,
                                    int height) {
    // Plain division, unlike PlaneWidth: widths and heights must be even here, or rows of the
    // packed planes would run into each other.
    const int divisor = plane == 0 ? 1 : 2;
    std::vector<uint8_t> target(static_cast<size_t>(outWidth / divisor) * (outHeight / divisor));
    for (size_t i = 0; i < target.size(); ++i) {
        const int lineLength = outWidth / divisor;
        target[i] = BackgroundValue(plane, static_cast<int>(i % lineLength), static_cast<int>(i / lineLength));
    }
    std::vector<uint8_t> source(static_cast<size_t>(width / divisor) * (height / divisor));
    for (size_t i = 0; i < source.size(); ++i) {
        const int lineLength = width / divisor;
        source[i] = SourceValue(plane, static_cast<int>(i % lineLength), static_cast<int>(i / lineLength));
    }
    // k counts luma columns for chroma too, so a chroma byte can be written twice and the later
    // write stays. For left 101, k = 1 puts source column 0 into target column 51, then k = 2
    // replaces it with source column 1.
    for (int r = 0; r < height / divisor; ++r)
        for (int k = 0; k < width; ++k)
            target[((top / divisor + r) * outWidth + left + k) / divisor] = source[(width * r + k) / divisor];
    return target;
}

struct Rect {
    int left, top, width, height;
};

// Target and source have different paddings, so a paste that took one line size for the other, or
// the width for either, would show. The cases include the whole picture, odd edges and a rectangle
// ending in the bottom right corner.
TEST(Paste, InsideThePictureMatchesThePackedArithmeticByteForByte) {
    const Rect cases[] = {
        {0, 0, 64, 48}, {8, 4, 16, 8}, {9, 5, 8, 4}, {1, 1, 12, 20}, {3, 0, 60, 48}, {52, 44, 12, 4},
    };
    for (const Rect& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top << " " << c.width << "x" << c.height);
        GuardedPicture target(64, 48, 16);
        target.Fill(BackgroundValue);
        GuardedPicture source = MakeSource(c.width, c.height, 8);
        PastePicture(source.View(), target.View(), c.left, c.top);
        for (int p = 0; p < 3; ++p) {
            // This plane is packed, so it is indexed by the visible width and not by the target's
            // line size.
            const std::vector<uint8_t> expected = ReferencePlane(p, 64, 48, c.left, c.top, c.width, c.height);
            for (int y = 0; y < target.Height(p); ++y)
                for (int x = 0; x < target.Width(p); ++x)
                    ASSERT_EQ(target.At(p, x, y), expected[static_cast<size_t>(y) * target.Width(p) + x])
                        << "plane " << p << " at " << x << "," << y;
        }
        EXPECT_TRUE(target.GuardsIntact());
    }
}

// Which bytes a paste replaced: the background holds values below 0x80, the
// source values from 0x80 up.
std::vector<bool> Replaced(const GuardedPicture& target, int plane) {
    // Holds one flag per visible byte, row by row. It means something only if the target was
    // filled with BackgroundValue and the source with SourceValue.
    std::vector<bool> replaced;
    for (int y = 0; y < target.Height(plane); ++y)
        for (int x = 0; x < target.Width(plane); ++x) replaced.push_back(target.At(plane, x, y) >= 0x80);
    return replaced;
}

// The mask to compare with Replaced, in the same row order. First and last columns and rows are
// both inclusive.
std::vector<bool> Block(const GuardedPicture& target, int plane, int firstColumn, int lastColumn, int firstRow,
                        int lastRow) {
    std::vector<bool> block;
    for (int y = 0; y < target.Height(plane); ++y)
        for (int x = 0; x < target.Width(plane); ++x)
            block.push_back(x >= firstColumn && x <= lastColumn && y >= firstRow && y <= lastRow);
    return block;
}

TEST(Paste, ReplacesExactlyTheRectangleAndItsChromaBlock) {
    struct Case {
        Rect rect;
        int lumaColumns[2], lumaRows[2], chromaColumns[2], chromaRows[2];
    };
    // In the second case chroma columns run from 101 / 2 = 50 to (101 + 7) / 2 = 54, five for four
    // source columns. An odd top adds no row: two source rows go to 25 and 26.
    const Case cases[] = {
        {{100, 50, 200, 100}, {100, 299}, {50, 149}, {50, 149}, {25, 74}},
        {{101, 51, 8, 4}, {101, 108}, {51, 54}, {50, 54}, {25, 26}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "left " << c.rect.left);
        GuardedPicture target(720, 480, 0);
        target.Fill(BackgroundValue);
        GuardedPicture source = MakeSource(c.rect.width, c.rect.height, 0);
        PastePicture(source.View(), target.View(), c.rect.left, c.rect.top);
        EXPECT_EQ(Replaced(target, 0), Block(target, 0, c.lumaColumns[0], c.lumaColumns[1], c.lumaRows[0], c.lumaRows[1]));
        for (int p = 1; p < 3; ++p)
            EXPECT_EQ(Replaced(target, p),
                      Block(target, p, c.chromaColumns[0], c.chromaColumns[1], c.chromaRows[0], c.chromaRows[1]));
        // The masks tell where something was written but not what, so one byte is compared with
        // the source as well.
        EXPECT_EQ(target.At(0, c.rect.left, c.rect.top), source.At(0, 0, 0));
    }
}

TEST(Paste, OddLeftEdgeShiftsChromaAndRepeatsItsLastColumn) {
    GuardedPicture target(720, 480, 0);
    target.Fill(BackgroundValue);
    GuardedPicture source = MakeSource(8, 4, 0);
    PastePicture(source.View(), target.View(), 101, 51);
    for (int p = 1; p < 3; ++p)
        for (int r = 0; r < 2; ++r) {
            // Target column 54 takes luma column 7 of the source, as (101 + 7) / 2 = 54, and 7 / 2
            // is chroma column 3 again.
            const int sourceColumns[] = {0, 1, 2, 3, 3};
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(target.At(p, 50 + i, 25 + r), source.At(p, sourceColumns[i], r)) << p << " " << i;
        }
}

// A rectangle reaching out of the picture paints what a larger picture
// would show through a window of the real one.
TEST(Paste, ClipsRectanglesNotWhollyInsideThePicture) {
    // Must also be no smaller than the furthest overhang, here 16 for the rectangle at left -16,
    // since ReferencePlane does not clip.
    constexpr int kMargin = 32;  // even, so chroma stays aligned
    const Rect cases[] = {
        {-6, 10, 16, 8}, {-5, -3, 16, 8}, {60, 20, 8, 8}, {61, 45, 8, 8}, {-4, -4, 72, 56},
        {64, 0, 8, 8},   {-16, 0, 16, 8}, {0, 48, 8, 8},  {0, -8, 8, 8},  {63, 47, 4, 4}, {-3, -1, 4, 4},
    };
    for (const Rect& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top << " " << c.width << "x" << c.height);
        GuardedPicture target(64, 48, 16);
        target.Fill(BackgroundValue);
        GuardedPicture source = MakeSource(c.width, c.height, 4);
        PastePicture(source.View(), target.View(), c.left, c.top);
        EXPECT_TRUE(target.GuardsIntact());

        // The canvas is 128x112, and the target is the 64x48 window at 32, 32 in it.
        const int canvasWidth = 64 + 2 * kMargin;
        const int canvasHeight = 48 + 2 * kMargin;
        for (int p = 0; p < 3; ++p) {
            const int divisor = p == 0 ? 1 : 2;
            const std::vector<uint8_t> canvas =
                ReferencePlane(p, canvasWidth, canvasHeight, c.left + kMargin, c.top + kMargin, c.width, c.height);
            const int offset = kMargin / divisor;
            for (int y = 0; y < target.Height(p); ++y)
                for (int x = 0; x < target.Width(p); ++x) {
                    // Steps from the window's coordinates to the canvas: luma 0, 0 is byte 32 *
                    // 128 + 32 = 4128.
                    const size_t index = static_cast<size_t>(y + offset) * (canvasWidth / divisor) + x + offset;
                    const bool painted = canvas[index] >= 0x80;
                    // An unpainted byte cannot be taken from the canvas, whose background counts
                    // from its own corner: the first byte of chroma plane 1 is 114 there at 16, 16
                    // but 50 in the target.
                    const uint8_t expected = painted ? canvas[index] : BackgroundValue(p, x, y);
                    ASSERT_EQ(target.At(p, x, y), expected) << "plane " << p << " at " << x << "," << y;
                }
        }
    }
}

// A left of kMax plus a width of 8 does not fit in an int, and kMin has no positive counterpart,
// so these rectangles try the clipping arithmetic at both ends of the range.
TEST(Paste, FarAwayRectanglesWriteNothing) {
    constexpr int kMax = std::numeric_limits<int32_t>::max();
    constexpr int kMin = std::numeric_limits<int32_t>::min();
    const Rect cases[] = {{kMax, 0, 8, 8}, {kMin, kMin, 8, 8}, {0, kMax, 8, 8}, {kMax - 3, kMax - 3, 8, 8}};
    for (const Rect& c : cases) {
        GuardedPicture target(64, 48, 8);
        target.Fill(BackgroundValue);
        GuardedPicture source = MakeSource(c.width, c.height, 0);
        PastePicture(source.View(), target.View(), c.left, c.top);
        EXPECT_TRUE(target.GuardsIntact()) << c.left << "," << c.top;
        for (int p = 0; p < 3; ++p) EXPECT_EQ(Replaced(target, p), std::vector<bool>(Replaced(target, p).size(), false));
    }
}

// An odd width has chroma planes (width + 1) / 2 wide; rows must not drift.
TEST(Paste, OddWidthPictureKeepsItsChromaRowsStraight) {
    // Both pictures have chroma planes 11 bytes wide and the same background, and the paste at
    // columns 5 to 12 lies well inside both, so they must agree. Taking 21 / 2 = 10 for the line
    // length would move each chroma row one byte further.
    GuardedPicture odd(21, 16, 0);
    GuardedPicture even(22, 16, 0);
    odd.Fill(BackgroundValue);
    even.Fill(BackgroundValue);
    GuardedPicture source = MakeSource(8, 12, 0);
    PastePicture(source.View(), odd.View(), 5, 2);
    PastePicture(source.View(), even.View(), 5, 2);
    EXPECT_TRUE(odd.GuardsIntact());
    // Goes by the odd picture's size, so the even one's extra luma column is not compared.
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < odd.Height(p); ++y)
            for (int x = 0; x < odd.Width(p); ++x)
                ASSERT_EQ(odd.At(p, x, y), even.At(p, x, y)) << "plane " << p << " at " << x << "," << y;
}

}  // namespace
