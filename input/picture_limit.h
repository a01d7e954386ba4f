// The largest picture any decoder of the library may produce. A file can
// declare a size its few bytes never fill (a 69-byte PNG of 16000 x 16000 at
// 16 bits per channel asks for 2 GB); the limit makes such a file fail at
// its header, before anything of that size is allocated.
#pragma once

#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace tamo {

// 8192 x 8192: every 8K picture (7680 x 4320, 8192 x 4320) and the largest
// photographs fit.
constexpr int64_t kMaxDecodedPixels = int64_t{8192} * 8192;

// Gives a decoder the limit; set before avcodec_open2.
inline void LimitDecodedPixels(AVCodecContext* decoder) { decoder->max_pixels = kMaxDecodedPixels; }

// avformat_find_stream_info with the limit given to the decoders it opens
// to look at the streams. FFmpeg's result (negative on failure).
int FindStreamInfoWithinLimit(AVFormatContext* format);

}  // namespace tamo
