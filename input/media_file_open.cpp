#include "input/media_file_open.h"

#include "input/file_url.h"

namespace tamo {

int OpenMediaFile(AVFormatContext* allocated, const char* path, const AVInputFormat* forcedFormat,
                  AVDictionary** options, InputFormatPtr& input) {
    Options fileOnly;
    // The picture-sequence demuxer reads "%d" in a name as a frame number and
    // would open frame1.png for "frame%d.png": every name is taken as it is.
    if (!fileOnly.CopyFrom(options != nullptr ? *options : nullptr) || !AllowFileProtocolOnly(fileOnly) ||
        !fileOnly.Set("pattern_type", "none")) {
        avformat_free_context(allocated);  // as a failed open would
        return AVERROR(ENOMEM);
    }
    AVFormatContext* context = allocated;
    const int result = avformat_open_input(&context, FileUrl(path).c_str(), forcedFormat, fileOnly.Get());
    if (result < 0) return result;
    input.reset(context);
    return result;
}

}  // namespace tamo
