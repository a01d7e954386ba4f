/*
 * Chooses how an input is opened: a forced format goes straight to the plain open, so the script
 * host is considered only when FFmpeg would probe.
 */
#include "input/input_file_open.h"

#include "input/media_file_open.h"
#include "input/script_host.h"

namespace tamo {

int OpenInputFile(AVFormatContext* allocated, const char* path, const AVInputFormat* forcedFormat,
                  AVDictionary** options, InputFormatPtr& input) {
    if (forcedFormat == nullptr && IsServedByScriptHost(path)) {
        return OpenScriptClip(allocated, path, options, input);
    }
    return OpenMediaFile(allocated, path, forcedFormat, options, input);
}

}  // namespace tamo
