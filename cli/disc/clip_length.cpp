#include "cli/disc/clip_length.h"

#include "cli/media/local_media_file.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace tamomakemenu {

std::optional<double> ClipSeconds(const std::string& path) {
    const tamo::InputFormatPtr input = OpenMediaFile(path);
    if (input == nullptr) return std::nullopt;
    // The video's own length where it says one: a title is as long as its
    // pictures.
    const int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream >= 0) {
        const AVStream& video = *input->streams[stream];
        if (video.duration != AV_NOPTS_VALUE && video.duration > 0) {
            return av_q2d(video.time_base) * static_cast<double>(video.duration);
        }
    }
    if (input->duration == AV_NOPTS_VALUE || input->duration <= 0) return std::nullopt;
    return static_cast<double>(input->duration) / AV_TIME_BASE;
}

}  // namespace tamomakemenu
