/*
 * Probes an input's streams under a pixel cap, handed to FFmpeg as one options dictionary per
 * stream.
 */
#include "input/picture_limit.h"

#include <string>
#include <vector>

namespace tamo {

int FindStreamInfoWithinLimit(AVFormatContext* format) {
    // Dictionary values are text, so 8192 * 8192 goes in as "67108864".
    const std::string limit = std::to_string(kMaxDecodedPixels);
    // One dictionary per stream, as avformat_find_stream_info takes them.
    std::vector<AVDictionary*> options(format->nb_streams, nullptr);
    int result = 0;
    for (AVDictionary*& streamOptions : options) {
        if (av_dict_set(&streamOptions, "max_pixels", limit.c_str(), 0) < 0) result = AVERROR(ENOMEM);
    }
    // Skipped if an option could not be set, as that stream would be probed uncapped.
    if (result == 0) result = avformat_find_stream_info(format, options.empty() ? nullptr : options.data());
    // Reached on failure too: the dictionaries stay the caller's to free.
    for (AVDictionary*& streamOptions : options) av_dict_free(&streamOptions);
    return result;
}

}  // namespace tamo
