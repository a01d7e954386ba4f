#include "cli/disc/title_video.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "base/av_ptr.h"
#include "cli/dvd/program_stream.h"
#include "cli/media/local_media_file.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace tamomakemenu {

namespace {

using tamo::CodecContextPtr;
using tamo::FramePtr;
using tamo::PacketPtr;

// A DVD's video: at most 9 Mbit/s through its 224 KiB buffer.
constexpr int64_t kMaxBitRate = 9000000;
constexpr int kBufferBits = 224 * 1024 * 8;
constexpr int kMaxBFrames = 2;
// How much shorter than it says a clip may decode: time stamps and declared
// lengths differ by a frame or two, never by a second and a twentieth.
constexpr double kShortfallSeconds = 1.0;
constexpr double kShortfallShare = 0.05;

class Transcode {
public:
    Transcode(const TitleVideoJob& job, const std::function<bool()>& stopRequested)
        : m_job(job), m_stopRequested(stopRequested) {}
    int64_t Run();

private:
    [[noreturn]] void Fail(const std::string& what) const { throw std::runtime_error(m_job.clipName + ": " + what); }
    void Check(bool ok, const std::string& what) const {
        if (!ok) Fail(what);
    }
    void OpenClip();
    void OpenEncoder();
    void OpenOutput();
    void Take(const AVFrame& decoded);
    void CheckWhole(double decodedSeconds) const;
    void EmitUntil(double end);
    void Encode(AVFrame* frame);

    const TitleVideoJob& m_job;
    const std::function<bool()>& m_stopRequested;
    tamo::InputFormatPtr m_clip;
    int m_stream = -1;
    CodecContextPtr m_decoder;
    CodecContextPtr m_encoder;
    tamo::OutputFormatPtr m_output;
    AVStream* m_outStream = nullptr;
    tamo::ScalerPtr m_scaler;
    // The last picture decoded, in the title's shape, and when it began
    // (seconds from the clip's first picture).
    FramePtr m_shown;
    double m_shownAt = 0;
    double m_shownLength = 0;
    int64_t m_firstStamp = AV_NOPTS_VALUE;
    int64_t m_written = 0;
};

void Transcode::OpenClip() {
    m_clip = OpenMediaFile(m_job.clipPath);
    Check(m_clip != nullptr, "the file cannot be read as a video");
    m_stream = av_find_best_stream(m_clip.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    Check(m_stream >= 0, "the file holds no video");
    const AVCodecParameters& parameters = *m_clip->streams[m_stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters.codec_id);
    Check(codec != nullptr, std::string("no decoder for its video (") + avcodec_get_name(parameters.codec_id) + ")");
    m_decoder.reset(avcodec_alloc_context3(codec));
    Check(m_decoder != nullptr, "out of memory");
    Check(avcodec_parameters_to_context(m_decoder.get(), &parameters) >= 0, "its video has unusable parameters");
    m_decoder->thread_count = m_job.threads;
    m_decoder->pkt_timebase = m_clip->streams[m_stream]->time_base;
    Check(avcodec_open2(m_decoder.get(), codec, nullptr) >= 0, "its video cannot be decoded");
}

void Transcode::OpenEncoder() {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
    Check(codec != nullptr, "this FFmpeg has no MPEG-2 video encoder");
    m_encoder.reset(avcodec_alloc_context3(codec));
    Check(m_encoder != nullptr, "out of memory");
    AVCodecContext& encoder = *m_encoder;
    encoder.width = m_job.format.picture.width;
    encoder.height = m_job.format.picture.height;
    encoder.pix_fmt = AV_PIX_FMT_YUV420P;
    encoder.framerate = AVRational{static_cast<int>(m_job.format.rate.num), static_cast<int>(m_job.format.rate.den)};
    encoder.time_base = av_inv_q(encoder.framerate);
    av_reduce(&encoder.sample_aspect_ratio.num, &encoder.sample_aspect_ratio.den, m_job.shape.pixelAspect.num,
              m_job.shape.pixelAspect.den, std::numeric_limits<int>::max());
    encoder.bit_rate = m_job.bitRate;
    encoder.rc_max_rate = kMaxBitRate;
    encoder.rc_min_rate = 0;
    encoder.rc_buffer_size = kBufferBits;
    encoder.gop_size = m_job.format.groupOfPictures;
    encoder.max_b_frames = kMaxBFrames;
    encoder.thread_count = m_job.threads;
    Check(avcodec_open2(m_encoder.get(), codec, nullptr) >= 0, "the MPEG-2 video encoder does not open");
}

void Transcode::OpenOutput() {
    AVFormatContext* context = nullptr;
    Check(avformat_alloc_output_context2(&context, nullptr, "dvd", nullptr) >= 0 && context != nullptr,
          "this FFmpeg has no DVD program stream");
    m_output.reset(context);
    m_outStream = avformat_new_stream(context, nullptr);
    Check(m_outStream != nullptr, "out of memory");
    Check(avcodec_parameters_from_context(m_outStream->codecpar, m_encoder.get()) >= 0, "out of memory");
    m_outStream->time_base = m_encoder->time_base;
    m_outStream->sample_aspect_ratio = m_encoder->sample_aspect_ratio;
    tamo::Options openOptions;
    Check(AllowFilesOnly(openOptions) && avio_open2(&context->pb, LocalFileUrl(m_job.writePath).c_str(),
                                                    AVIO_FLAG_WRITE, nullptr, openOptions.Get()) >= 0,
          "its title cannot be created");
    tamo::Options muxOptions;
    Check(muxOptions.Set("packetsize", kDvdPacketSize) && muxOptions.Set("muxrate", kDvdMuxRate), "out of memory");
    Check(avformat_write_header(context, muxOptions.Get()) >= 0, "its title's video cannot be written");
}

void Transcode::Encode(AVFrame* frame) {
    Check(avcodec_send_frame(m_encoder.get(), frame) >= 0, "its title's video cannot be encoded");
    PacketPtr packet(av_packet_alloc());
    Check(packet != nullptr, "out of memory");
    while (avcodec_receive_packet(m_encoder.get(), packet.get()) >= 0) {
        packet->stream_index = m_outStream->index;
        av_packet_rescale_ts(packet.get(), m_encoder->time_base, m_outStream->time_base);
        Check(av_interleaved_write_frame(m_output.get(), packet.get()) >= 0,
              "its title cannot be written (the disk may be full)");
    }
}

// Writes the title's frames whose middle lies before `end` (seconds), each
// showing the picture decoded last.
void Transcode::EmitUntil(double end) {
    if (m_shown == nullptr) return;
    const double frameLength = 1.0 / m_job.format.rate.Value();
    while ((static_cast<double>(m_written) + 0.5) * frameLength < end) {
        // The picture is never drawn on again: each frame refers to it.
        FramePtr frame(av_frame_clone(m_shown.get()));
        Check(frame != nullptr, "out of memory");
        frame->pts = m_written++;
        Encode(frame.get());
    }
}

// A decoded picture: the frames before it show the one before; it is
// scaled into its place on a black picture of the title's size.
void Transcode::Take(const AVFrame& decoded) {
    const AVRational timeBase = m_clip->streams[m_stream]->time_base;
    int64_t stamp = decoded.best_effort_timestamp;
    if (stamp == AV_NOPTS_VALUE) stamp = m_firstStamp == AV_NOPTS_VALUE ? 0 : m_firstStamp;
    if (m_firstStamp == AV_NOPTS_VALUE) m_firstStamp = stamp;
    const double at = av_q2d(timeBase) * static_cast<double>(stamp - m_firstStamp);
    // A picture stamped before the one shown (a damaged stream) follows it.
    const double startsAt = m_shown != nullptr && at <= m_shownAt ? m_shownAt + m_shownLength : at;
    EmitUntil(startsAt);

    const Rect& area = m_job.shape.area;
    m_scaler.reset(sws_getCachedContext(m_scaler.release(), decoded.width, decoded.height,
                                        static_cast<AVPixelFormat>(decoded.format), area.width, area.height,
                                        AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    Check(m_scaler != nullptr, "its pictures cannot be scaled to the DVD's size");
    FramePtr shown(av_frame_alloc());
    Check(shown != nullptr, "out of memory");
    shown->width = m_job.format.picture.width;
    shown->height = m_job.format.picture.height;
    shown->format = AV_PIX_FMT_YUV420P;
    shown->sample_aspect_ratio = m_encoder->sample_aspect_ratio;
    Check(av_frame_get_buffer(shown.get(), 0) >= 0, "out of memory");
    const ptrdiff_t lines[4] = {shown->linesize[0], shown->linesize[1], shown->linesize[2], 0};
    Check(av_image_fill_black(shown->data, lines, AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, shown->width,
                              shown->height) >= 0,
          "out of memory");
    // The place's corner is on even pixels: the chroma planes start at half.
    uint8_t* into[4] = {shown->data[0] + area.top * shown->linesize[0] + area.left,
                        shown->data[1] + area.top / 2 * shown->linesize[1] + area.left / 2,
                        shown->data[2] + area.top / 2 * shown->linesize[2] + area.left / 2, nullptr};
    sws_scale(m_scaler.get(), decoded.data, decoded.linesize, 0, decoded.height, into, shown->linesize);
    m_shown = std::move(shown);
    m_shownAt = startsAt;
    const int64_t duration = decoded.pkt_duration;
    m_shownLength = duration > 0 ? av_q2d(timeBase) * static_cast<double>(duration) : 0;
}

// A clip whose pictures end well before the length it declares (a file cut
// short, a stream that breaks off) would make a title that ends early
// without a word: it is refused, saying where it stopped.
void Transcode::CheckWhole(double decodedSeconds) const {
    const AVStream& stream = *m_clip->streams[m_stream];
    // The video's own length only: the file's may be its sound's.
    if (stream.duration == AV_NOPTS_VALUE || stream.duration <= 0) return;
    const double declared = av_q2d(stream.time_base) * static_cast<double>(stream.duration);
    if (declared - decodedSeconds <= std::max(kShortfallSeconds, kShortfallShare * declared)) return;
    char words[96];
    std::snprintf(words, sizeof words, "its pictures stop at %.1f s of its %.1f s; the file may be cut short",
                  decodedSeconds, declared);
    Fail(words);
}

int64_t Transcode::Run() {
    OpenClip();
    OpenEncoder();
    OpenOutput();
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    Check(packet != nullptr && frame != nullptr, "out of memory");
    // A source without a length of its own for its last picture shows it
    // for the time of one frame at its own rate.
    const AVRational sourceRate = av_guess_frame_rate(m_clip.get(), m_clip->streams[m_stream], nullptr);
    bool ended = false;
    while (!ended) {
        if (m_stopRequested()) Fail("stopped while its title was being made");
        const int read = av_read_frame(m_clip.get(), packet.get());
        if (read < 0 && read != AVERROR_EOF) Fail("it cannot be read to its end");
        ended = read < 0;
        if (!ended && packet->stream_index != m_stream) {
            av_packet_unref(packet.get());
            continue;
        }
        // A damaged packet is passed over, as a player does; the end flushes.
        avcodec_send_packet(m_decoder.get(), ended ? nullptr : packet.get());
        av_packet_unref(packet.get());
        while (avcodec_receive_frame(m_decoder.get(), frame.get()) >= 0) {
            Take(*frame);
            av_frame_unref(frame.get());
        }
    }
    Check(m_shown != nullptr, "no picture of it decodes");
    if (m_shownLength <= 0) m_shownLength = sourceRate.num > 0 ? av_q2d(av_inv_q(sourceRate)) : 0;
    CheckWhole(m_shownAt + m_shownLength);
    EmitUntil(m_shownAt + m_shownLength);
    // A clip shorter than half a frame still gives its title a picture.
    if (m_written == 0) EmitUntil(1.0 / m_job.format.rate.Value());
    Encode(nullptr);
    Check(av_write_trailer(m_output.get()) >= 0, "its title cannot be written (the disk may be full)");
    return m_written;
}

}  // namespace

int64_t EncodeTitleVideo(const TitleVideoJob& job, const std::function<bool()>& stopRequested) {
    Transcode transcode(job, stopRequested);
    return transcode.Run();
}

}  // namespace tamomakemenu
