// Writes the demo's media with FFmpeg's own libraries: a picture as PNG and
// a clip as MPEG-4 video in an MP4 file. Failures throw std::runtime_error.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/media/yuv_image.h"

struct AVFrame;

namespace tamomakemenu {

// Any decoded picture, converted to RGB, as a PNG file.
void WritePng(const AVFrame& picture, const std::string& path);
void WritePng(const YuvImage& picture, const std::string& path);
// Packed 8-bit RGBA, rows from the top, as a PNG file with its transparency.
void WriteRgbaPng(int width, int height, const std::vector<uint8_t>& rgba, const std::string& path);

// A clip of frameCount frames; paint(image, index) draws each frame.
void WriteClip(const std::string& path, int width, int height, int fps, int frameCount,
               const std::function<void(YuvImage&, int)>& paint);

}  // namespace tamomakemenu
