// The filter graphs that deliver a script's clip through FFmpeg's lavfi input:
// the named source at a constant 30000/1001 frames per second, or the clip of
// exactly ten seconds that stands for a script that cannot load its source.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

extern "C" {
#include <libavutil/rational.h>
}

#include "input/ten_second_rule.h"

namespace tamo {

constexpr AVRational kClipFrameRate{30000, 1001};

// Length in microseconds of the clip of a script that cannot load its source.
constexpr int64_t kErrorClipDuration = kFailedScriptDuration;

// Number of pictures at kClipFrameRate that cover a source of the given
// length in microseconds, rounded to the nearest, at least one.
int64_t ClipFrameCount(int64_t sourceDuration);

// Length in microseconds of that many pictures at kClipFrameRate. No count of
// pictures lasts exactly kErrorClipDuration, so a real clip is never taken
// for a failed one.
int64_t ClipDuration(int64_t frameCount);

// Quotes text for FFmpeg's filter parsers so that it reaches the filter as it
// is, whatever quotation marks, backslashes, separators or spaces it holds.
std::string QuoteFilterText(std::string_view text);

struct SourceClip {
    std::string path;      // as the script names it
    bool withAudio = false;
    int64_t frameCount = 0;  // 0 when the source's length is unknown: no bound
};

// A graph with the output pads out0 (video) and, with audio, out1. The source
// is opened with the file protocol only: the path is given as a "file:" URL and
// every open the source's demuxer makes is held to the file protocol. Its
// pictures are converted to the clip's frame rate, repeated or dropped by
// their time stamps; the last one lasts the mean spacing of the pictures, at
// least one clip picture, and is repeated up to the clip's length.
std::string SourceClipGraph(const SourceClip& clip);

// A black clip of 250 pictures at 25 per second: kErrorClipDuration exactly.
std::string ErrorClipGraph();

}  // namespace tamo
