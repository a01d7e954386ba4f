// Decodes a video file back, for checking what the library wrote: container,
// codec, time base, and per frame its key flag, picture type and, on request,
// its pixels as planar YUV 4:2:0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamo::test {

struct DecodedFrame {
    bool key = false;
    char pictureType = '?';  // 'I', 'P', 'B', ...
    int64_t pts = 0;         // best-effort time stamp, stream time base
    int width = 0;
    int height = 0;
    // Planes 0 (luma), 1 and 2 (chroma, half size rounded up), packed;
    // empty unless pixels were kept.
    std::vector<uint8_t> planes[3];

    int PlaneWidth(int plane) const { return plane == 0 ? width : (width + 1) / 2; }
    int PlaneHeight(int plane) const { return plane == 0 ? height : (height + 1) / 2; }
    uint8_t At(int plane, int x, int y) const {
        return planes[plane][static_cast<size_t>(y) * PlaneWidth(plane) + x];
    }
    // Mean of a block given in luma pixels; chroma blocks are halved.
    double Mean(int plane, int left, int top, int blockWidth, int blockHeight) const;
};

struct DecodedVideo {
    bool opened = false;      // the file was read as a container with a video stream
    std::string formatName;   // the demuxer's short name, e.g. "mpeg", "avi"
    std::string codecName;    // e.g. "mpeg1video", "h264"
    int timeBaseNum = 0;      // of the video stream
    int timeBaseDen = 0;
    int frameRateNum = 0;     // the stream's guessed frame rate
    int frameRateDen = 0;
    int width = 0;
    int height = 0;
    int decodeErrors = 0;
    int64_t duration = 0;     // the container's, in microseconds (0: none given)
    std::vector<DecodedFrame> frames;

    // Indices of the frames flagged as key frames, in display order.
    std::vector<int> KeyFrames() const;
};

enum class Pixels { Skip, Keep };

// Reads the best video stream of a file to its end, draining the decoder.
DecodedVideo DecodeVideoFile(const std::string& path, Pixels pixels = Pixels::Skip);

// Peak signal-to-noise ratio of two pictures of one size over all planes;
// infinite for equal pictures.
double Psnr(const DecodedFrame& a, const DecodedFrame& b);

}  // namespace tamo::test
