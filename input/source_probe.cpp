#include "input/source_probe.h"

#include "input/media_file_open.h"
#include "input/picture_limit.h"

namespace tamo {

namespace {

bool HasDecodableStream(AVFormatContext* context, AVMediaType type) {
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(context, type, -1, -1, &decoder, 0);
    if (index < 0 || decoder == nullptr) return false;
    if (type != AVMEDIA_TYPE_VIDEO) return true;
    // The clip's own decoders are opened inside the filter graph, out of
    // reach of the pixel limit: a picture of no known size, or of one over
    // the limit, is not loaded at all.
    const AVCodecParameters* video = context->streams[index]->codecpar;
    return video->width > 0 && video->height > 0 &&
           static_cast<int64_t>(video->width) * video->height <= kMaxDecodedPixels;
}

}  // namespace

std::optional<SourceFacts> ProbeSource(const std::string& path) {
    InputFormatPtr source;
    if (OpenMediaFile(nullptr, path.c_str(), nullptr, nullptr, source) < 0) return std::nullopt;
    if (FindStreamInfoWithinLimit(source.get()) < 0) return std::nullopt;
    SourceFacts facts;
    facts.hasVideo = HasDecodableStream(source.get(), AVMEDIA_TYPE_VIDEO);
    facts.hasAudio = HasDecodableStream(source.get(), AVMEDIA_TYPE_AUDIO);
    if (source->duration != AV_NOPTS_VALUE) facts.duration = source->duration;
    return facts;
}

}  // namespace tamo
