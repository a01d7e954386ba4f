// The plain open of a media file: a "file:" URL, FFmpeg's file protocol only,
// the name taken as it stands. Below both the script host and the opening of
// an input, so that neither goes through the other.
#pragma once

#include "base/av_ptr.h"

namespace tamo {

// Opens a file for reading with FFmpeg's file protocol only, so that no path
// reaches the network or another protocol, and by its name as it stands (no
// picture-sequence pattern). allocated is a context made with
// avformat_alloc_context beforehand, or null; FFmpeg frees it when the open
// fails. forcedFormat may be null (probe). Returns FFmpeg's result; on
// success input holds the opened context. The file is read as FFmpeg reads
// it: a script is not played by the script host here.
int OpenMediaFile(AVFormatContext* allocated, const char* path, const AVInputFormat* forcedFormat,
                  AVDictionary** options, InputFormatPtr& input);

}  // namespace tamo
