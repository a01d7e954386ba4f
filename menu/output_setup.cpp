// Output set-up: the container from the file name, one video stream, the
// encoder with its fixed settings, the file and its header.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "base/debug_trace.h"
#include "base/host_file_name.h"
#include "input/file_url.h"
#include "input/picture_decoder.h"
#include "menu/frame_rate.h"
#include "menu/menu_maker.h"
#include "menu/output_context.h"
#include "menu/segment_encoder.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace tamo {

namespace {

// Fixed encoder settings of every menu, close to what DVD players accept.
constexpr int64_t kBitRate = 6000000;
constexpr int64_t kMaxBitRate = 9000000;
constexpr int kBufferSize = 0x50000;  // bits
constexpr int kGopSize = 15;
constexpr int kGopSize720x480 = 18;
constexpr int kMaxBFrames = 2;
constexpr const char* kPacketSize = "2048";
constexpr const char* kMuxRate = "10080000";

// Whether an encoder with model's settings opens on one thread.
bool OpensOnOneThread(const AVCodecContext& model) {
    ResultCode failure = 0;
    return OpenStretchEncoder(model, failure) != nullptr;
}

// The encoder's buffer and rate figures, which the program-stream muxer
// writes into the file, travel as side data of the stream.
bool CopyCodedSideData(const AVCodecContext& encoder, AVStream& stream) {
    for (int i = 0; i < encoder.nb_coded_side_data; ++i) {
        const AVPacketSideData& data = encoder.coded_side_data[i];
        uint8_t* copy = av_stream_new_side_data(&stream, data.type, data.size);
        if (copy == nullptr) return false;
        std::memcpy(copy, data.data, data.size);
    }
    return true;
}

}  // namespace

int CMakeMenu::SetUpOutput() {
    DebugTrace("CMakeMenu::MakeMenu....in");
    if (!m_picture) {
        Fail(code::kOutNoBackground);
        return 0;
    }
    // Video 1 paces the loop; without it there is no menu to write.
    if (m_videoCount == 0) {
        Fail(code::kOutNoVideo);
        return 0;
    }
    m_outWidth = m_picture->PictureWidth();
    m_outHeight = m_picture->PictureHeight();
    if (m_outWidth == 720 && m_outHeight == 480) m_pal = 0;

    const AVOutputFormat* format = av_guess_format(nullptr, m_outputPath.c_str(), nullptr);
    if (format == nullptr) {
        Fail(code::kOutNoFormat);
        return 0;
    }
    if (CreateOutputContext(format) == 0) return 0;
    if (AddVideoStream(format->video_codec) == 0) return 0;
    HoldThreadsToMemory();
    if (OpenEncoder() == 0) return 0;
    if (OpenOutputFile() == 0) return 0;
    if (WriteHeader() == 0) return 0;
    return CreateOutputFrame();
}

int CMakeMenu::CreateOutputContext(const AVOutputFormat* format) {
    // A second MakeMenu starts on a fresh output; the earlier one is closed.
    m_outContext = std::make_unique<OutputContext>();
    AVFormatContext*& context = m_outContext->format;
    if (avformat_alloc_output_context2(&context, format, nullptr, m_outputPath.c_str()) < 0 ||
        // Muxers that open files of their own may use the file protocol only.
        av_opt_set(context, "protocol_whitelist", kFileProtocolOnly, 0) < 0) {
        Fail(code::kOutFormatContext);
        return 0;
    }
    DebugTrace(context->url);
    return 1;
}

int CMakeMenu::AddVideoStream(int codecId) {
    DebugTrace("AddVideoStream.......in");
    if (codecId == AV_CODEC_ID_NONE) {
        Fail(code::kOutNoVideoCodec);
        return 0;
    }
    AVStream* stream = avformat_new_stream(m_outContext->format, nullptr);
    if (stream == nullptr) {
        Fail(code::kOutNewStream);
        return 0;
    }
    stream->id = 0;
    m_outContext->stream = stream;

    AVRational rate;
    if (ParseMenuFrameRate(m_frameRate, &rate) < 0) {
        Fail(code::kOutFrameRateText);
        return 0;
    }
    const AVCodec* codec = avcodec_find_encoder(static_cast<AVCodecID>(codecId));
    if (codec == nullptr) {
        Fail(code::kOutNoEncoderForFormat);
        return 0;
    }
    CodecContextPtr encoder(avcodec_alloc_context3(codec));
    if (!encoder) {
        Fail(code::kOutEncoderContext);
        return 0;
    }
    encoder->codec_type = AVMEDIA_TYPE_VIDEO;
    encoder->bit_rate = kBitRate;
    encoder->width = m_outWidth;
    encoder->height = m_outHeight;
    encoder->time_base = av_inv_q(rate);
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->gop_size = m_pal != 0 ? kGopSize : kGopSize720x480;
    encoder->max_b_frames = kMaxBFrames;
    encoder->rc_max_rate = kMaxBitRate;
    encoder->rc_min_rate = 0;
    encoder->rc_buffer_size = kBufferSize;
    // A display aspect asked for: the pixels' shape that stretches the
    // picture to it. Without one the sample aspect stays unknown (0:1).
    if (m_aspectNum != 0) {
        av_reduce(&encoder->sample_aspect_ratio.num, &encoder->sample_aspect_ratio.den,
                  static_cast<int64_t>(m_aspectNum) * m_outHeight, static_cast<int64_t>(m_aspectDen) * m_outWidth,
                  std::numeric_limits<int>::max());
    }
    // Encoders with a fixed set of rates get the listed rate nearest to ours.
    AVRational listed;
    if (NearestListedRate(rate, codec->supported_framerates, &listed)) encoder->time_base = av_inv_q(listed);
    encoder->framerate = av_inv_q(encoder->time_base);
    // Containers that keep the codec's set-up in their own header (mp4) take
    // it from the encoder rather than from the first packet.
    if (m_outContext->format->oformat->flags & AVFMT_GLOBALHEADER) {
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    m_outContext->encoder = std::move(encoder);
    DebugTrace("AddVideoStream.......out");
    return 1;
}

int CMakeMenu::OpenEncoder() {
    AVCodecContext* encoder = m_outContext->encoder.get();
    const AVCodec* codec = avcodec_find_encoder(encoder->codec_id);
    if (codec == nullptr) {
        Fail(code::kOutNoEncoderForStream);
        return 0;
    }
    AVStream* stream = m_outContext->stream;
    // Every encoder is told its thread count, so that one thread is one:
    // left alone, some (x264) take one of their own per core and give other
    // bytes on every run. With worker threads an encoder that codes slices of
    // a picture at once, or runs threads of its own, gets the menu's count,
    // unless stretches of the menu get encoders of their own, each on one
    // thread; one that could only code whole pictures on threads (frame
    // threads) stays on one, as it always has.
    const int limit = m_encoderThreadLimit > 0 ? m_encoderThreadLimit : m_threadCount;
    const bool slices = (codec->capabilities & AV_CODEC_CAP_SLICE_THREADS) != 0;
    const bool threadsOfItsOwn = (codec->capabilities & AV_CODEC_CAP_OTHER_THREADS) != 0;
    encoder->thread_count =
        (slices || threadsOfItsOwn) && !EncodesInStretches() ? std::min(m_threadCount, limit) : 1;
    if (encoder->thread_count > 1 && slices) encoder->thread_type = FF_THREAD_SLICE;
    if (avcodec_open2(encoder, codec, nullptr) < 0) {
        // An encoder that runs threads of its own fails to open when the
        // system gives it none: a resource that ran out, as the same
        // encoder opening on one thread shows, not a fault of the encoder.
        const bool threadsRefused = encoder->thread_count > 1 && OpensOnOneThread(*encoder);
        Fail(threadsRefused ? code::kMakeOutOfMemory : code::kOutEncoderOpen);
        return 0;
    }
    if (avcodec_parameters_from_context(stream->codecpar, encoder) < 0 || !CopyCodedSideData(*encoder, *stream)) {
        Fail(code::kOutEncoderOpen);
        return 0;
    }
    stream->time_base = encoder->time_base;  // the muxer may choose another
    // Containers with an aspect field of their own (mp4, mkv) take it from here.
    if (m_aspectNum != 0) stream->sample_aspect_ratio = encoder->sample_aspect_ratio;
    stream->avg_frame_rate = encoder->framerate;
    return 1;
}

int CMakeMenu::OpenOutputFile() {
    AVFormatContext* context = m_outContext->format;
    if (context->oformat->flags & AVFMT_NOFILE) {
        m_outputOpened.store(true, std::memory_order_relaxed);
        return 1;
    }
    // The name is always a file's: the prefix keeps a name with a colon from
    // being read as a protocol, the white list refuses every other one.
    Options options;
    if (!AllowFileProtocolOnly(options) ||
        avio_open2(&context->pb, FileUrl(m_outputPath).c_str(), AVIO_FLAG_WRITE, nullptr, options.Get()) < 0) {
        Fail(code::kOutFileOpen);
        return 0;
    }
    m_outputOpened.store(true, std::memory_order_relaxed);
    return 1;
}

int CMakeMenu::WriteHeader() {
    AVFormatContext* context = m_outContext->format;
    // Muxers without these options leave them unused.
    Options options;
    // FFmpeg's lines show the name as a narrow call gave it, as they always did.
    av_dump_format(context, 0, NarrowCallForm(m_outputPath).value_or(m_outputPath).c_str(), 1);
    // A refused header leaves a file no frame can be added to.
    if (!options.Set("packetsize", kPacketSize) || !options.Set("muxrate", kMuxRate) ||
        avformat_write_header(context, options.Get()) < 0) {
        Fail(code::kOutParameters);
        return 0;
    }
    return 1;
}

int CMakeMenu::CreateOutputFrame() {
    FramePtr frame(av_frame_alloc());
    if (!frame) {
        Fail(code::kOutFrameAlloc);
        return 0;
    }
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = m_outWidth;
    frame->height = m_outHeight;
    if (av_frame_get_buffer(frame.get(), 0) != 0) {
        Fail(code::kOutPictureAlloc);
        return 0;
    }
    m_outContext->frame = std::move(frame);
    return 1;
}

}  // namespace tamo
