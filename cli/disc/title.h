// One title of a disc: a clip transcoded in full into a DVD program stream
// that dvdauthor takes, its video as title_video.h makes it and its first
// sound (or, for a clip without sound, silence) as AC-3 or MP2 at 48 kHz
// stereo, cut or padded to the video's length.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "cli/disc/title_shape.h"
#include "cli/disc/title_video.h"
#include "cli/options.h"

namespace tamomakemenu {

struct TitleJob {
    std::string clipPath;
    std::string clipName;   // for messages: "video 2 'clip.mp4'"
    std::string videoPath;  // scratch: the video without sound
    std::string writePath;  // the title
    TitleFormat format;
    TitleShape shape;
    AudioCodec codec = AudioCodec::Ac3;
    int threads = 0;  // the codecs' own; 0: FFmpeg chooses
    int64_t videoBitRate = kTitleBitRate;  // on average
};

// The display shape of the clip's video as its title shows it.
TitleShape TitleShapeOf(const std::string& clipPath, const TitleFormat& format);

// Returns the title's frames. Throws std::runtime_error with a one-line
// message naming the clip on failure, or when stopRequested() turns true.
// Titles share nothing: several may be made at once, each on threads of its
// own.
int64_t MakeTitle(const TitleJob& job, const std::function<bool()>& stopRequested);

}  // namespace tamomakemenu
