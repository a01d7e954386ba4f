#include "input/script_host.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavdevice/version.h>
#include <libavformat/version.h>
}

#include "input/clip_graph.h"
#include "input/extension.h"
#include "input/file_url.h"
#include "input/script_text.h"
#include "input/source_probe.h"
#include "platform/platform.h"
#include "platform/shared_library.h"

namespace tamo {

namespace {

// The scripts this library writes are one short line; anything longer is not one.
constexpr size_t kLongestScript = 64 * 1024;

struct ClipPlan {
    std::string graph;
    int64_t duration = AV_NOPTS_VALUE;  // microseconds
};

ClipPlan ErrorClip() { return {ErrorClipGraph(), kErrorClipDuration}; }

// The graphs to try, best first: the source with its audio, the source alone,
// and at last the clip of a script that cannot load its source.
std::vector<ClipPlan> ClipPlans(const std::optional<std::string>& sourcePath, ClipFallback fallback) {
    std::vector<ClipPlan> plans;
    const std::optional<SourceFacts> facts = sourcePath ? ProbeSource(*sourcePath) : std::nullopt;
    if (facts && facts->hasVideo) {
        SourceClip clip{*sourcePath, facts->hasAudio, 0};
        int64_t duration = AV_NOPTS_VALUE;
        if (facts->duration > 0) {
            clip.frameCount = ClipFrameCount(facts->duration);
            duration = ClipDuration(clip.frameCount);
        }
        if (clip.withAudio) plans.push_back({SourceClipGraph(clip), duration});
        clip.withAudio = false;
        plans.push_back({SourceClipGraph(clip), duration});
    }
    if (fallback == ClipFallback::FailedScriptClip) plans.push_back(ErrorClip());
    return plans;
}

// The input devices, the graph input among them, come from a library loaded
// only when a script is first opened: linked, it and the many libraries it
// needs would load with every program using this one, for some 40 ms at each
// start. Found beside the loaded format library where there is one.
const AVInputFormat* LavfiInput() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        using RegisterDevices = decltype(&avdevice_register_all);
        const auto registerDevices = reinterpret_cast<RegisterDevices>(
            platform::LibraryFunction(platform::VersionedLibraryName("avdevice", LIBAVDEVICE_VERSION_MAJOR),
                                      platform::VersionedLibraryName("avformat", LIBAVFORMAT_VERSION_MAJOR),
                                      "avdevice_register_all"));
        if (registerDevices != nullptr) registerDevices();
    });
    return av_find_input_format("lavfi");
}

// Gives the clip its length. Streams and context both carry it, so that
// avformat_find_stream_info keeps it rather than estimating one.
void SetClipDuration(AVFormatContext* context, int64_t duration) {
    context->duration = duration;
    if (duration == AV_NOPTS_VALUE) return;
    for (unsigned index = 0; index < context->nb_streams; ++index) {
        AVStream* stream = context->streams[index];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) continue;
        stream->duration = av_rescale_q(duration, AVRational{1, AV_TIME_BASE}, stream->time_base);
    }
}

int OpenClip(AVFormatContext* context, const ClipPlan& plan, AVDictionary** options, InputFormatPtr& input) {
    const AVInputFormat* lavfi = LavfiInput();
    if (lavfi == nullptr) {
        avformat_free_context(context);
        return AVERROR_DEMUXER_NOT_FOUND;
    }
    Options clipOptions;
    // The graph is the URL and opens nothing itself; should a graph file ever be
    // named, it too is read with the file protocol only.
    if (!clipOptions.CopyFrom(options != nullptr ? *options : nullptr) || !AllowFileProtocolOnly(clipOptions)) {
        avformat_free_context(context);
        return AVERROR(ENOMEM);
    }
    const int result = avformat_open_input(&context, plan.graph.c_str(), lavfi, clipOptions.Get());
    if (result < 0) return result;
    SetClipDuration(context, plan.duration);
    input.reset(context);
    return result;
}

}  // namespace

bool IsServedByScriptHost(const char* path) {
    if (path == nullptr) return false;
    const std::optional<std::string> extension = ExtensionText(path);
    return extension == ".avs" && av_find_input_format("avisynth") == nullptr;
}

// The script's bytes, or nothing when it cannot be read. A longer file is cut
// past the longest script, which is enough to see that it is not one.
std::optional<std::string> ReadScriptFile(const char* path) {
    platform::File file = platform::OpenFileForReading(path);
    if (!file.IsOpen()) return std::nullopt;
    std::string bytes(kLongestScript + 1, '\0');
    size_t filled = 0;
    while (filled < bytes.size()) {
        const int64_t count = file.Read(&bytes[filled], bytes.size() - filled);
        if (count < 0) return std::nullopt;
        if (count == 0) break;
        filled += static_cast<size_t>(count);
    }
    bytes.resize(filled);
    return bytes;
}

int OpenScriptClip(AVFormatContext* allocated, const char* scriptPath, AVDictionary** options,
                   InputFormatPtr& input) {
    const std::optional<std::string> script = ReadScriptFile(scriptPath);
    if (!script) {
        avformat_free_context(allocated);
        return AVERROR(ENOENT);
    }
    return OpenScriptBytes(allocated, *script, options, input);
}

int OpenScriptBytes(AVFormatContext* allocated, const std::string& scriptBytes, AVDictionary** options,
                    InputFormatPtr& input, ClipFallback fallback) {
    int result = AVERROR_UNKNOWN;
    // The caller's context serves the first open; FFmpeg frees it if that one fails.
    AVFormatContext* context = allocated;
    for (const ClipPlan& plan : ClipPlans(ScriptSourcePath(scriptBytes), fallback)) {
        result = OpenClip(context, plan, options, input);
        if (result >= 0) return result;
        context = nullptr;
    }
    if (context != nullptr) avformat_free_context(context);  // no plan to open at all
    return result;
}

}  // namespace tamo
