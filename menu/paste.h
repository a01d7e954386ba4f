// Painting one scaled picture into the output picture: both planar YUV 4:2:0,
// each plane addressed with its own line length.
#pragma once

#include <cstdint>

namespace tamo {

// Three planes of a YUV 4:2:0 picture: luma at width x height, each chroma
// plane at half of that, rounded up.
struct PlanarPicture {
    uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    int lineSizes[3] = {0, 0, 0};
    int width = 0;
    int height = 0;
};

// Copies the source (a picture the size of its rectangle) into the target
// with its top-left corner at column left, row top.
//
// Luma: the source block lands at column left, row top. Chroma: source row r
// goes to row floor(top / 2) + r for r < height / 2; source column k / 2 goes
// to column floor((left + k) / 2) for every luma column k, so an odd left
// edge shifts the block to column (left - 1) / 2 and repeats its last column
// once after it.
//
// Parts outside the target are clipped: only the visible part is painted and
// nothing is written outside the target's planes.
void PastePicture(const PlanarPicture& source, const PlanarPicture& target, int64_t left, int64_t top);

}  // namespace tamo
