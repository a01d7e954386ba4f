// Opening an input file of a menu (a background or a video): a script that
// FFmpeg cannot read itself is served by the script host, every other file
// is opened as it stands.
#pragma once

#include "base/av_ptr.h"

namespace tamo {

// As OpenMediaFile (input/media_file_open.h), except that a script (".avs")
// that FFmpeg cannot read itself is opened as the clip it delivers
// (input/script_host.h).
int OpenInputFile(AVFormatContext* allocated, const char* path, const AVInputFormat* forcedFormat,
                  AVDictionary** options, InputFormatPtr& input);

}  // namespace tamo
