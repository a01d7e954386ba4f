/*
 * Opens a media file, lets FFmpeg pick its main video stream and turns that stream's size and
 * sample aspect ratio into a display shape.
 */
#include "cli/layout/video_shape_probe.h"

#include "cli/media/local_media_file.h"

namespace tamomakemenu {

std::optional<Ratio> ProbeDisplayAspect(const std::string& path) {
    const tamo::InputFormatPtr input = OpenMediaFile(path);
    if (input == nullptr) return std::nullopt;
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) return std::nullopt;
    // The stream belongs to input, so input must outlive its use.
    AVStream* stream = input->streams[index];
    const AVRational sample = av_guess_sample_aspect_ratio(input.get(), stream, nullptr);
    return DisplayAspect(stream->codecpar->width, stream->codecpar->height, Ratio{sample.num, sample.den});
}

}  // namespace tamomakemenu
