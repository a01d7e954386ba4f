#include "menu/paste.h"

#include <algorithm>
#include <cstring>

namespace tamo {

namespace {

// Division rounding toward minus infinity, so that a rectangle reaching above
// or left of the picture keeps luma and chroma aligned.
int64_t FloorHalf(int64_t value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

// Half a dimension of a 4:2:0 picture, rounded up: a chroma plane's size.
int64_t ChromaSize(int64_t lumaSize) { return (lumaSize + 1) / 2; }

struct Span {
    int64_t begin;
    int64_t end;
    bool Empty() const { return begin >= end; }
};

// The indices i in [0, count) for which offset + i lies in [0, limit).
Span VisibleSpan(int64_t count, int64_t offset, int64_t limit) {
    return {std::max<int64_t>(0, -offset), std::min<int64_t>(count, limit - offset)};
}

void PasteLuma(const PlanarPicture& source, const PlanarPicture& target, int64_t left, int64_t top) {
    const Span rows = VisibleSpan(source.height, top, target.height);
    const Span columns = VisibleSpan(source.width, left, target.width);
    if (rows.Empty() || columns.Empty()) return;
    for (int64_t r = rows.begin; r < rows.end; ++r) {
        const uint8_t* from = source.planes[0] + r * source.lineSizes[0] + columns.begin;
        uint8_t* to = target.planes[0] + (top + r) * target.lineSizes[0] + left + columns.begin;
        std::memcpy(to, from, static_cast<size_t>(columns.end - columns.begin));
    }
}

// With an even left edge (so an even first visible column too) both luma
// columns of a chroma byte carry the same source byte, so the row is one
// straight copy of the same bytes the column-by-column paste writes.
void CopyChromaRow(const uint8_t* from, uint8_t* to, int64_t left, const Span& columns) {
    const int64_t first = columns.begin / 2;
    const int64_t last = (columns.end - 1) / 2;
    std::memcpy(to + (left + columns.begin) / 2, from + first, static_cast<size_t>(last - first + 1));
}

void PasteChroma(const PlanarPicture& source, const PlanarPicture& target, int plane, int64_t left,
                 int64_t top) {
    const int64_t chromaTop = FloorHalf(top);
    const int64_t targetWidth = ChromaSize(target.width);
    const Span rows = VisibleSpan(source.height / 2, chromaTop, ChromaSize(target.height));
    // Luma column k lands in chroma column floor((left + k) / 2), which lies
    // inside the plane exactly when 0 <= left + k < 2 * targetWidth.
    const Span columns = VisibleSpan(source.width, left, 2 * targetWidth);
    if (rows.Empty() || columns.Empty()) return;
    for (int64_t r = rows.begin; r < rows.end; ++r) {
        const uint8_t* from = source.planes[plane] + r * source.lineSizes[plane];
        uint8_t* to = target.planes[plane] + (chromaTop + r) * target.lineSizes[plane];
        if (left % 2 == 0) {
            CopyChromaRow(from, to, left, columns);
            continue;
        }
        // Every chroma byte is written for both luma columns it covers; the
        // later one wins.
        for (int64_t k = columns.begin; k < columns.end; ++k) to[FloorHalf(left + k)] = from[k / 2];
    }
}

}  // namespace

void PastePicture(const PlanarPicture& source, const PlanarPicture& target, int64_t left, int64_t top) {
    PasteLuma(source, target, left, top);
    PasteChroma(source, target, 1, left, top);
    PasteChroma(source, target, 2, left, top);
}

}  // namespace tamo
