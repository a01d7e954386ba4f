#include "input/source_probe.h"

#include "input/media_input.h"
#include "input/picture_limit.h"

namespace tamo {

namespace {

bool HasDecodableStream(AVFormatContext* context, AVMediaType type) {
    const AVCodec* decoder = nullptr;
    return av_find_best_stream(context, type, -1, -1, &decoder, 0) >= 0 && decoder != nullptr;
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
