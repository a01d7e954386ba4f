// Opening a local media file with FFmpeg for the tool's own reading (the
// videos' shapes, the sound, a rendered menu), as a file and nothing else.
#pragma once

#include <string>

#include "base/av_ptr.h"
#include "base/ffmpeg_file_name.h"

namespace tamomakemenu {

// The URL of a local file for FFmpeg ("file:" keeps "v:1.mp4" a file name),
// its name in UTF-8 on Windows as FFmpeg reads it there.
inline std::string LocalFileUrl(const std::string& path) {
    return "file:" + tamo::FfmpegFileName(path);
}

// Options that hold an open to FFmpeg's file protocol; false when they
// cannot be set (then nothing may be opened).
[[nodiscard]] bool AllowFilesOnly(tamo::Options& options);

// The opened file with its streams analysed, or null when it cannot be read.
tamo::InputFormatPtr OpenMediaFile(const std::string& path);

}  // namespace tamomakemenu
