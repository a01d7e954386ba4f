// Opening a local media file with FFmpeg for the tool's own reading (the
// videos' shapes, the sound, a rendered menu), as a file and nothing else.
#pragma once

#include <string>

#include "base/av_ptr.h"

namespace tamomakemenu {

// The URL of a local file for FFmpeg ("file:" keeps "v:1.mp4" a file name),
// for a name held as the tool holds it: UTF-8 on Windows, as FFmpeg reads it.
inline std::string LocalFileUrl(const std::string& path) {
    return "file:" + path;
}

// Options that hold an open to FFmpeg's file protocol; false when they
// cannot be set (then nothing may be opened).
[[nodiscard]] bool AllowFilesOnly(tamo::Options& options);

// The opened file with its streams analysed, or null when it cannot be read.
tamo::InputFormatPtr OpenMediaFile(const std::string& path);

}  // namespace tamomakemenu
