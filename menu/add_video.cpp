// CMakeMenu::AddVideo: opens one menu video and stores it in the next slot.
#include <cinttypes>
#include <optional>
#include <string>

#include "base/debug_trace.h"
#include "base/device_name.h"
#include "input/amv_input.h"
#include "input/extension.h"
#include "input/input_file_open.h"
#include "input/media_input.h"
#include "input/open_parameters.h"
#include "input/picture_limit.h"
#include "input/script_file.h"
#include "input/script_host.h"
#include "input/stream_decoder.h"
#include "input/ten_second_rule.h"
#include "menu/menu_maker.h"
#include "platform/platform.h"

namespace tamo {

namespace {


// A failure that leaves the object's last result code as it was.
constexpr ResultCode kKeepLastError = 0xFFFFFFFF;

// How one attempt at opening the current path ended.
struct AttemptEnd {
    enum Kind { Opened, SwitchedToScript, Failed } kind;
    ResultCode failure = 0;
};

AttemptEnd Failure(ResultCode failure) { return {AttemptEnd::Failed, failure}; }

ResultCode ScriptFailure(ScriptWrite result) {
    return result == ScriptWrite::UnsafePath ? code::kVideoPathUnsafeForScript : code::kVideoScriptNotWritten;
}

// The script for an .rm file; a name that cannot be created is traced with
// the object's latest result code.
ScriptWrite WriteRealMediaScript(const std::string& path, ResultCode lastError, std::string& scriptPath,
                                 HeldScript& held) {
    return WriteScriptFile(
        path,
        [lastError](int /*systemError*/, const std::string& name) {
            DebugTraceFormat("err=%d strInputPathNew=%s", static_cast<int>(lastError), name.c_str());
        },
        scriptPath, held);
}

bool HasVideoStream(const MediaInput& input) {
    for (unsigned index = 0; index < input.StreamCount(); ++index) {
        if (input.StreamType(index) == AVMEDIA_TYPE_VIDEO) return true;
    }
    return false;
}

// Streams that know no length of their own take the input's, as it stands.
void GiveStreamsTheInputDuration(AVFormatContext* format) {
    for (unsigned index = 0; index < format->nb_streams; ++index) {
        if (format->streams[index]->duration == 0) format->streams[index]->duration = format->duration;
    }
}

// A decoder for every audio and video stream; streams of other types get none.
ResultCode OpenVideoDecoders(MediaInput& input) {
    for (unsigned index = 0; index < input.StreamCount(); ++index) {
        const AVMediaType type = input.StreamType(index);
        const AVCodecID codecId = input.Format()->streams[index]->codecpar->codec_id;
        if (type == AVMEDIA_TYPE_VIDEO) {
            if (codecId == AV_CODEC_ID_AMV) {
                switch (SetUpAmvVideoDecoder(input, index)) {
                case AmvDecoderSetUp::Opened: break;
                case AmvDecoderSetUp::NoDecoder: return kKeepLastError;
                // A stream without an open decoder could not be decoded later.
                case AmvDecoderSetUp::OpenFailed: return code::kAmvVideoDecoderOpen;
                }
                continue;
            }
            switch (OpenStreamDecoder(input, index)) {
            case DecoderOpen::Opened: break;
            case DecoderOpen::NotFound: return code::kVideoNoVideoDecoder;
            case DecoderOpen::Failed: return code::kVideoVideoDecoderOpen;
            }
        } else if (type == AVMEDIA_TYPE_AUDIO) {
            if (codecId == AV_CODEC_ID_ADPCM_IMA_AMV) {
                SetUpAmvAudioDecoder(input, index);
                continue;
            }
            switch (OpenStreamDecoder(input, index)) {
            case DecoderOpen::Opened: break;
            case DecoderOpen::NotFound: return code::kVideoNoAudioDecoder;
            case DecoderOpen::Failed: return code::kVideoAudioDecoderOpen;
            }
        }
    }
    return 0;
}

enum class PathTrace { On, Off };

// Opens the current path: an AMV file with the AVI demuxer forced and its
// header's length, every other file as FFmpeg probes it.
ResultCode OpenCurrentPath(const std::string& currentPath, bool isAmv, std::unique_ptr<MediaInput>& input,
                           PathTrace trace = PathTrace::On) {
    AVFormatContext* allocated = avformat_alloc_context();
    if (allocated == nullptr) return code::kVideoFormatContext;
    Options options;
    if (!SetOpenParameters(options, false)) {
        avformat_free_context(allocated);
        return isAmv ? code::kAmvOpenFile : code::kVideoOpenInput;
    }
    if (trace == PathTrace::On) DebugTrace(currentPath.c_str());
    if (isAmv) {
        const ResultCode failure = OpenAmvInput(allocated, currentPath.c_str(), options.Get(), input);
        if (failure == 0) ApplyAmvDuration(input->Format(), currentPath.c_str());
        return failure;
    }
    InputFormatPtr format;
    if (OpenInputFile(allocated, currentPath.c_str(), nullptr, options.Get(), format) < 0) {
        return code::kVideoOpenInput;
    }
    input = std::make_unique<MediaInput>(std::move(format));
    return 0;
}

// What opening a video once more needs, kept from its first open: its path
// and kind, its length, and the text of its script where the script host
// played it (the script's file may be written over by then).
struct ReopenPlan {
    std::string path;
    bool isAmv = false;
    int64_t duration = AV_NOPTS_VALUE;
    std::optional<std::string> scriptBytes;
};

// Opens the file of an input once more from the file it has open, or for a
// script from its text, or else by its path.
int OpenOnceMore(const ReopenPlan& plan, IoContextPtr& openFile, std::unique_ptr<MediaInput>& input) {
    AVFormatContext* allocated = avformat_alloc_context();
    if (allocated == nullptr) return AVERROR(ENOMEM);
    Options options;
    if (!SetOpenParameters(options, false)) {
        avformat_free_context(allocated);
        return AVERROR(ENOMEM);
    }
    InputFormatPtr format;
    int result = 0;
    if (plan.scriptBytes) {
        result = OpenScriptBytes(allocated, *plan.scriptBytes, options.Get(), format, ClipFallback::SourceOnly);
    } else {
        // An open that fails leaves a file it was given open: it stays the caller's.
        allocated->pb = openFile.get();
        const AVInputFormat* forced = plan.isAmv ? av_find_input_format("avi") : nullptr;
        result = OpenInputFile(allocated, plan.path.c_str(), forced, options.Get(), format);
    }
    if (result < 0) return result;
    input = openFile ? std::make_unique<MediaInput>(std::move(format), std::move(openFile))
                     : std::make_unique<MediaInput>(std::move(format));
    return 0;
}

// Opens an input that was opened before once more, with its decoders, as a
// loop does where the input cannot seek back. Quiet: no trace, no code.
std::unique_ptr<MediaInput> ReopenVideo(const ReopenPlan& plan, IoContextPtr& openFile) {
    std::unique_ptr<MediaInput> input;
    if (OpenOnceMore(plan, openFile, input) != 0) return nullptr;
    AVFormatContext* format = input->Format();
    if (plan.isAmv) format->duration = plan.duration;
    GiveStreamsTheInputDuration(format);
    bool ready = avformat_find_stream_info(format, nullptr) >= 0;
    if (ready && plan.isAmv) {
        // The header's length, read when the file was added.
        format->duration = plan.duration;
        if (format->pb != nullptr) format->pb->eof_reached = 0;
    }
    ready = ready && OpenVideoDecoders(*input) == 0;
    if (ready) return input;
    openFile = input->CloseKeepingFile();  // the caller's again
    return nullptr;
}

// Opens the current path by its extension, gathers the stream information
// and opens the decoders. An .rm file is only probed for a video stream and
// then handed over to its script: currentPath becomes the script's path. A
// script written here stays held in script.
AttemptEnd OpenVideoAttempt(std::string& currentPath, ResultCode lastError, std::unique_ptr<MediaInput>& input,
                            HeldScript& script) {
    const std::optional<std::string> extension = ExtensionText(currentPath);
    if (!extension) return Failure(code::kVideoNoExtension);
    DebugTrace(extension->c_str());
    const bool isAmv = ExtensionHas(*extension, ".amv");

    if (ExtensionHas(*extension, ".pmp")) {
        std::string scriptPath;
        const ScriptWrite written = GetScriptPath(currentPath, scriptPath, script);
        if (written != ScriptWrite::Written) return Failure(ScriptFailure(written));
        currentPath = scriptPath;
    }
    if (const ResultCode failure = OpenCurrentPath(currentPath, isAmv, input); failure != 0) {
        return Failure(failure);
    }

    AVFormatContext* format = input->Format();
    GiveStreamsTheInputDuration(format);
    if (FindStreamInfoWithinLimit(format) < 0) {
        DebugTraceFormat("%s: could not find codec parameters\n", currentPath.c_str());
        return Failure(code::kVideoStreamInfo);
    }
    if (isAmv) ApplyAmvDuration(format, currentPath.c_str());

    if (ExtensionHas(*extension, ".rm")) {
        std::string scriptPath;
        const ScriptWrite written = WriteRealMediaScript(currentPath, lastError, scriptPath, script);
        if (written != ScriptWrite::Written) return Failure(ScriptFailure(written));
        if (!HasVideoStream(*input)) return Failure(code::kVideoRealMediaNoVideo);
        input.reset();
        currentPath = scriptPath;
        return {AttemptEnd::SwitchedToScript};
    }

    DebugTraceFormat("ic->nb_streams = %d", static_cast<int>(format->nb_streams));
    if (const ResultCode failure = OpenVideoDecoders(*input); failure != 0) return Failure(failure);
    // An AMV file's index is not to be trusted: its start is reached by decoding.
    if (isAmv) input->DecodeWithoutSeeking();
    ReopenPlan plan{currentPath, isAmv, format->duration, std::nullopt};
    if (IsServedByScriptHost(currentPath.c_str())) plan.scriptBytes = ReadScriptFile(currentPath.c_str());
    input->SetReopener([plan = std::move(plan)](IoContextPtr& openFile) { return ReopenVideo(plan, openFile); });
    return {AttemptEnd::Opened};
}

// Whether the path being opened is a script, written for a .pmp or .rm file
// or given by the host.
bool ReadsThroughScript(const std::string& currentPath) {
    const std::optional<std::string> extension = ExtensionText(currentPath);
    return extension && IsReadThroughScript(*extension);
}

void TraceLength(int64_t duration) {
    const int32_t seconds = static_cast<int32_t>(duration / 1000000);
    const int32_t micros = static_cast<int32_t>(duration % 1000000);
    DebugTraceFormat("SetInputPath...........during --%" PRId64 " ---    %02d:%02d:%02d.%01d", duration,
                     seconds / 3600, (seconds / 60) % 60, seconds % 60, (micros * 10) / 1000000);
}

}  // namespace

int CMakeMenu::AddVideo(const char* path, int32_t* videoNumber) {
    if (path == nullptr) {
        Fail(code::kVideoPathNull);
        return 0;
    }
    DebugTrace(path);
    if (m_videoCount >= kMaxVideos) {
        Fail(code::kVideoTooMany);
        return 0;
    }
    // A device (a serial port, the console) is no file: reading it could
    // wait for ever.
    if (NamesDevice(path) || platform::GetPathFileSize(path) <= 0) {
        Fail(code::kVideoMissingOrEmpty);
        return 0;
    }

    std::string currentPath = path;
    std::unique_ptr<MediaInput> input;
    // A script is the input's own from its writing until the input is closed,
    // and no other handle's script is written or opened in between.
    HeldScript script;
    std::unique_lock<std::mutex> scriptWriting;
    if (ReadsThroughScript(currentPath)) scriptWriting = LockScriptWriting();
    for (;;) {
        input.reset();
        const AttemptEnd end = OpenVideoAttempt(currentPath, LastError(), input, script);
        if (end.kind == AttemptEnd::Failed) {
            if (end.failure != kKeepLastError) Fail(end.failure);
            return 0;
        }
        if (end.kind == AttemptEnd::SwitchedToScript) continue;

        const int64_t duration = input->Format()->duration;
        if (duration == AV_NOPTS_VALUE) break;
        TraceLength(duration);
        if (duration != kFailedScriptDuration || !ReadsThroughScript(currentPath)) break;
        if (m_scriptRetried != 0) {
            Fail(code::kVideoTenSecondSource);
            DebugTrace("SetInputPath......avs....fail....two");
            m_progress.store(100, std::memory_order_relaxed);
            return 0;
        }
        DebugTrace("SetInputPath......avs....fail....one");
        m_scriptRetried = 1;
        input.reset();
        if (scriptWriting.owns_lock()) scriptWriting.unlock();  // others need not wait out the pause
        platform::SleepMilliseconds(kScriptRetryPauseMilliseconds);
        if (scriptWriting.mutex() != nullptr) scriptWriting.lock();
    }
    input->KeepScript(std::move(script));

    m_videos[m_videoCount] = std::move(input);
    ++m_videoCount;
    if (videoNumber != nullptr) *videoNumber = static_cast<int32_t>(m_videoCount);
    DebugTrace("AddVideo..............out");
    return 1;
}

}  // namespace tamo
