/*
 * Opens a local input through FFmpeg with the file protocol alone allowed, and gives up with null
 * at the first step that fails.
 */
#include "cli/media/local_media_file.h"

namespace tamomakemenu {

bool AllowFilesOnly(tamo::Options& options) { return options.Set("protocol_whitelist", "file"); }

tamo::InputFormatPtr OpenMediaFile(const std::string& path) {
    tamo::Options options;
    if (!AllowFilesOnly(options)) return nullptr;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, LocalFileUrl(path).c_str(), nullptr, options.Get()) < 0) return nullptr;
    // Owned from here on, so a failed analysis below releases it.
    tamo::InputFormatPtr input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) return nullptr;
    return input;
}

}  // namespace tamomakemenu
