// The parameters every input open is given, as options for the demuxers
// that take them (raw audio, image sequences); other demuxers ignore them.
#pragma once

#include "base/av_ptr.h"

namespace tamo {

// Mono at 44100 Hz, no pixel format or codec forced. The background picture
// also gets a time base of 1/25, that is 25 pictures per second.
// False when an entry cannot be set.
[[nodiscard]] inline bool SetOpenParameters(Options& options, bool pictureTimeBase) {
    return options.Set("sample_rate", "44100") && options.Set("channels", "1") &&
           (!pictureTimeBase || options.Set("framerate", "25"));
}

}  // namespace tamo
