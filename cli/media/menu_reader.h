// Reads a rendered menu back: counts its video frames and keeps one of them
// as a picture, so that the demo shows what it made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamomakemenu {

struct MenuSummary {
    int frames = 0;
    int width = 0;
    int height = 0;
};

// Decodes every frame of the first video stream; frame number `keepFrame`
// (counted from 0, or the last one when the menu is shorter) is written to
// pngPath. Throws std::runtime_error when the file cannot be read.
MenuSummary ReadMenuBack(const std::string& path, int keepFrame, const std::string& pngPath);

// The first picture of the file's first video stream (a still picture or a
// video), scaled bicubically to width x height as packed 8-bit RGB, rows from
// the top. Throws std::runtime_error when there is none.
std::vector<uint8_t> ReadFirstPictureRgb(const std::string& path, int width, int height);

// Whether the file holds at least one video frame (a packet of a video
// stream); false too when it cannot be read at all (an empty .mpg). Raw
// video, which FFmpeg cannot read back without being told its size, holds
// one when it is not empty. The name picks the container, as it did for the
// library.
bool HoldsAFrame(const std::string& path);

// The packets of the file's first video stream, one a frame; -1 when the
// file cannot be read.
int64_t CountVideoFrames(const std::string& path);

}  // namespace tamomakemenu
