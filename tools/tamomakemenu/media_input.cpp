/*
 * Opens local media files through FFmpeg and works out the shape at which their video is shown.
 * Failures are reported only through a null pointer or an empty optional.
 */
#include "media_input.h"

namespace tamomakemenu {

bool AllowFilesOnly(tamo::Options& options) { return options.Set("protocol_whitelist", "file"); }

tamo::InputFormatPtr OpenMediaFile(const std::string& path) {
    tamo::Options options;
    if (!AllowFilesOnly(options)) return nullptr;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, LocalFileUrl(path).c_str(), nullptr, options.Get()) < 0) return nullptr;
    // Ownership is taken only after a successful open, as avformat_open_input frees the context
    // itself when it fails.
    tamo::InputFormatPtr input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) return nullptr;
    return input;
}

std::optional<Ratio> ProbeDisplayAspect(const std::string& path) {
    const tamo::InputFormatPtr input = OpenMediaFile(path);
    if (input == nullptr) return std::nullopt;
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) return std::nullopt;
    AVStream* stream = input->streams[index];
    // Pixels need not be square: 720x576 with a sample ratio of 16:15 is shown as 4:3.
    const AVRational sample = av_guess_sample_aspect_ratio(input.get(), stream, nullptr);
    return DisplayAspect(stream->codecpar->width, stream->codecpar->height, Ratio{sample.num, sample.den});
}

}  // namespace tamomakemenu
