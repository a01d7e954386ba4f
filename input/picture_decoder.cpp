/*
 * Turns the first picture of a media file into one packed YUV 4:2:0 frame. ffmpeg_setinputpath has
 * to succeed before ffmpeg_decode: it opens the file, through a script for some extensions, opens
 * the decoders and keeps the input in m_input. ffmpeg_decode then reads packets until a decoder
 * yields a picture and scales it into m_frame. The int steps return 1 on success and 0 on failure,
 * with the reason left in m_lastError.
 */
#include "input/picture_decoder.h"

#include <cinttypes>

#include "base/debug_trace.h"
#include "base/device_name.h"
#include "input/extension.h"
#include "input/held_script.h"
#include "input/input_file_open.h"
#include "input/media_input.h"
#include "input/open_parameters.h"
#include "input/picture_limit.h"
#include "input/script_file.h"
#include "input/stream_decoder.h"
#include "input/ten_second_rule.h"
#include "platform/platform.h"

namespace tamo {

namespace {


void TracePictureAddress(const char* format, const AVFrame* picture) {
    DebugTraceFormat(format, reinterpret_cast<uintptr_t>(picture->data[0]));
}

}  // namespace

CPictureDecoder::CPictureDecoder() = default;
CPictureDecoder::~CPictureDecoder() = default;

int32_t CPictureDecoder::PictureWidth() const {
    // Both target sides must be non-zero to count; with a target of 640x0 and a source of
    // 1920x1080 the result is 1920x1080. PictureHeight applies the same test, so width and height
    // always come from the same pair.
    return m_targetWidth != 0 && m_targetHeight != 0 ? static_cast<int32_t>(m_targetWidth) : m_width;
}

int32_t CPictureDecoder::PictureHeight() const {
    return m_targetWidth != 0 && m_targetHeight != 0 ? static_cast<int32_t>(m_targetHeight) : m_height;
}

// Only records the size. ScalePicture reads it, so a call made after ffmpeg_decode leaves the
// frame already in m_frame unchanged.
int CPictureDecoder::SetTargetSize(uint32_t width, uint32_t height) {
    m_targetWidth = width;
    m_targetHeight = height;
    return 1;
}

int CPictureDecoder::ffmpeg_setinputpath(const char* path) {
    if (path == nullptr) {
        m_lastError = code::kBkDecoderPathNull;
        return 0;
    }
    DebugTrace("ffmpeg_setinputpath...in");
    DebugTrace(path);
    // Runs at most twice: the second pass starts with m_scriptRetried set, so another ten-second
    // result ends in an error instead of a further wait.
    for (;;) {
        std::unique_ptr<MediaInput> input;
        if (OpenAttempt(path, input) == 0) return 0;
        const std::optional<std::string> extension = ExtensionText(path);
        if (input->Format()->duration == kFailedScriptDuration && extension && IsReadThroughScript(*extension)) {
            if (m_scriptRetried != 0) {
                DebugTrace("SetInputPath......avs....fail....two");
                m_lastError = code::kBkTenSecondSource;
                return 0;
            }
            DebugTrace("SetInputPath......avs....fail....one");
            m_scriptRetried = 1;
            // Closing the input also removes the script it holds, so the pause passes with neither
            // in use and the next attempt starts afresh.
            input.reset();
            platform::SleepMilliseconds(kScriptRetryPauseMilliseconds);
            continue;
        }
        if (m_hasVideo == 0) {
            m_lastError = code::kBkNoVideoStream;
            return 0;
        }
        // Until here the input is local: a failing return closes it and leaves m_input as it was.
        m_input = std::move(input);
        DebugTrace("ffmpeg_setinputpath...out");
        return 1;
    }
}

int CPictureDecoder::OpenAttempt(const std::string& path, std::unique_ptr<MediaInput>& input) {
    const std::optional<std::string> extension = ExtensionText(path);
    if (!extension) {
        m_lastError = code::kBkNoExtension;
        return 0;
    }
    DebugTrace(extension->c_str());
    // A device (a serial port, the console) is no picture, and reading it
    // could wait for ever: it is refused as a file that does not open.
    if (NamesDevice(path)) {
        m_lastError = code::kBkOpenInput;
        return 0;
    }

    std::string currentPath = path;
    // A script is the picture's own from its writing until its input is
    // closed, and no other handle's script is written or opened in between.
    HeldScript script;
    std::unique_lock<std::mutex> scriptWriting;
    if (IsReadThroughScript(*extension)) scriptWriting = LockScriptWriting();
    // The fragment is searched anywhere in the extension. currentPath is what gets opened below;
    // for other extensions it stays the given path.
    if (ExtensionHas(*extension, ".pmp") || ExtensionHas(*extension, ".rmvb") ||
        ExtensionHas(*extension, ".rm")) {
        switch (GetScriptPath(path, currentPath, script)) {
        case ScriptWrite::Written: break;
        case ScriptWrite::UnsafePath: m_lastError = code::kBkPathUnsafeForScript; return 0;
        case ScriptWrite::NotWritten: m_lastError = code::kBkScriptNotWritten; return 0;
        }
    }

    // No context: memory ran out, which the export's own code says.
    AVFormatContext* allocated = avformat_alloc_context();
    if (allocated == nullptr) {
        m_lastError = code::kBkPictureOutOfMemory;
        return 0;
    }
    Options options;
    // The context still belongs to this method here and must be freed by hand. Once passed to
    // OpenInputFile it must not be, because a failed open frees it.
    if (!SetOpenParameters(options, true)) {
        avformat_free_context(allocated);
        m_lastError = code::kBkOpenInput;
        return 0;
    }
    InputFormatPtr format;
    if (OpenInputFile(allocated, currentPath.c_str(), nullptr, options.Get(), format) < 0) {
        m_lastError = code::kBkOpenInput;
        return 0;
    }
    input = std::make_unique<MediaInput>(std::move(format));
    // Handed over before anything else can fail, so that the script lives as long as the input
    // that reads it, whichever way this method returns.
    input->KeepScript(std::move(script));
    if (FindStreamInfoWithinLimit(input->Format()) < 0) {
        m_lastError = code::kBkStreamInfo;
        return 0;
    }
    return OpenDecoders(*input);
}

// An audio stream without a working decoder fails the open just as a video stream does. With
// several video streams the size of the last one stays: 1920x1080 followed by 640x360 records
// 640x360.
int CPictureDecoder::OpenDecoders(MediaInput& input) {
    for (unsigned index = 0; index < input.StreamCount(); ++index) {
        const AVMediaType type = input.StreamType(index);
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) continue;
        switch (OpenStreamDecoder(input, index)) {
        case DecoderOpen::Opened: break;
        case DecoderOpen::NotFound: m_lastError = code::kBkNoDecoder; return 0;
        case DecoderOpen::Failed: m_lastError = code::kBkDecoderOpen; return 0;
        }
        if (type == AVMEDIA_TYPE_VIDEO) {
            m_hasVideo = 1;
            m_width = input.Decoder(index)->width;
            m_height = input.Decoder(index)->height;
            DebugTraceFormat("m_width=%d....m_height=%d", m_width, m_height);
        }
    }
    return 1;
}

int CPictureDecoder::ffmpeg_decode() {
    DebugTrace("ffmpeg_decode......in");
    PacketPtr packet(av_packet_alloc());
    FramePtr picture(av_frame_alloc());
    if (!m_input || !packet || !picture) {
        m_lastError = code::kBkFirstRead;
        return 0;
    }
    if (DecodeFirstPicture(packet.get(), picture.get()) == 0) return 0;
    DebugTrace("ffmpeg_decode......1....");
    if (ScalePicture(picture.get()) == 0) return 0;
    DebugTrace("ffmpeg_decode......out");
    return 1;
}

// Failures on the first packet have their own codes, apart from those of later packets. The first
// packet may belong to audio, in which case the loop below goes on reading.
int CPictureDecoder::DecodeFirstPicture(AVPacket* packet, AVFrame* picture) {
    if (m_input->ReadPacket(packet) < 0) {
        m_lastError = code::kBkFirstRead;
        return 0;
    }
    av_frame_unref(picture);
    TracePictureAddress("picture.data[0] ..........1.........address=0x%" PRIxPTR, picture);
    bool complete = false;
    if (m_input->IsDecodableVideo(packet)) {
        const int decoded = m_input->DecodePacket(packet, picture);
        if (decoded < 0) {
            m_lastError = code::kBkFirstDecode;
            return 0;
        }
        TracePictureAddress("picture.data[0] ..........2.........address=0x%" PRIxPTR, picture);
        complete = decoded > 0;
    }
    while (!complete) {
        // Each round releases the previous packet before the next read fills it again, including
        // after a packet that was skipped as not decodable.
        av_packet_unref(packet);
        // A decoder may hold a further picture of a packet it was given before.
        if (m_input->TakeWaitingPicture(picture)) break;
        DebugTrace("while.........test");
        av_frame_unref(picture);
        if (m_input->ReadPacket(packet) < 0) {
            // A decoder may give its first picture only once told the input ended.
            if (m_input->DrainDecoders() && m_input->TakeWaitingPicture(picture)) break;
            m_lastError = code::kBkNextRead;
            return 0;
        }
        if (!m_input->IsDecodableVideo(packet)) continue;
        const int decoded = m_input->DecodePacket(packet, picture);
        if (decoded < 0) {
            m_lastError = code::kBkNextDecode;
            return 0;
        }
        complete = decoded > 0;
    }
    av_packet_unref(packet);
    return 1;
}

int CPictureDecoder::ScalePicture(const AVFrame* picture) {
    // The picture is stretched to this size without regard to its proportions.
    const int width = PictureWidth();
    const int height = PictureHeight();
    // The scaler reads the picture at its own size, which may differ from the
    // size recorded when the source has video streams of several sizes.
    ScalerPtr scaler(sws_getContext(picture->width, picture->height,
                                    static_cast<AVPixelFormat>(picture->format), width, height,
                                    AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler) {
        m_lastError = code::kBkScalerCreate;
        return 0;
    }
    FramePtr scaled(av_frame_alloc());
    if (!scaled) {
        m_lastError = code::kBkFrameAlloc;
        return 0;
    }
    // Packed planes: alignment 1 makes the luma line exactly the width and
    // each chroma line half of it (rounded up for an odd width).
    scaled->format = AV_PIX_FMT_YUV420P;
    // av_frame_get_buffer sizes the planes from format, width and height, so all three are set
    // first. For 721x481 the luma plane is 721x481 and each chroma plane 361x241.
    scaled->width = width;
    scaled->height = height;
    if (av_frame_get_buffer(scaled.get(), 1) != 0) {
        m_lastError = code::kBkPictureAlloc;
        return 0;
    }
    DebugTrace("ffmpeg_decode......2....");
    DebugTrace("sws_scale................1");
    const int scaledRows = sws_scale(scaler.get(), picture->data, picture->linesize, 0, picture->height,
                                     scaled->data, scaled->linesize);
    DebugTrace("sws_scale................2");
    if (scaledRows < 0) {
        m_lastError = code::kBkScale;
        return 0;
    }
    TracePictureAddress("picture.data[0] .............3...........address=0x%" PRIxPTR, picture);
    // Replaced only after scaling succeeded; a failure above leaves the earlier frame in place.
    m_frame = std::move(scaled);
    DebugTrace("ffmpeg_decode......3....");
    return 1;
}

}  // namespace tamo
