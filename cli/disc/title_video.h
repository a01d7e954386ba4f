// A clip's pictures made into a DVD title's video: decoded in full, scaled
// into its place on the DVD picture (black around it), converted in time to
// the DVD's rate by each picture's time stamp (pictures repeated or dropped,
// the length kept, never sped up), and encoded as MPEG-2 in a DVD program
// stream without sound.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "cli/disc/title_shape.h"

namespace tamomakemenu {

// A title's average video bit rate unless the disc's size asks for another.
constexpr int64_t kTitleBitRate = 6000000;

struct TitleVideoJob {
    std::string clipPath;   // what is decoded
    std::string clipName;   // for messages: "video 2 'clip.mp4'"
    std::string writePath;  // the video-only program stream
    TitleFormat format;
    TitleShape shape;
    int threads = 0;  // the decoder's and encoder's own; 0: FFmpeg chooses
    int64_t bitRate = kTitleBitRate;  // on average
};

// Returns the frames written. Throws std::runtime_error with a one-line
// message naming the clip on failure, or when stopRequested() turns true.
// Keeps no state of its own between calls: titles may be made side by side.
int64_t EncodeTitleVideo(const TitleVideoJob& job, const std::function<bool()>& stopRequested);

}  // namespace tamomakemenu
