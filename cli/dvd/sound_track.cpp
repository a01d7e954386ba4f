/*
 * Produces an encoded stereo track of a given length from a media file's sound, or from silence.
 * EncodeUpTo pulls the data through: ReadSourceUntil decodes packets, Resample converts them to
 * the encoder's format and queues them, and full frames taken from the queue go through Send to
 * the caller's callback. State holds both ends of this chain. Its encoder must be open before
 * anything is decoded, since the queue and the resampler take their format from it.
 */
#include "cli/dvd/sound_track.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "base/av_ptr.h"
#include "cli/media/local_media_file.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace tamomakemenu {

namespace {

using tamo::CodecContextPtr;
using tamo::FramePtr;
using tamo::PacketPtr;

// DVD bit rates: MP2 up to 384 kbit/s, AC-3 up to 448 kbit/s.
constexpr int64_t kMp2BitRate = 224000;
constexpr int64_t kAc3BitRate = 192000;

// Failures become a SoundError whose text does not name the sound; MuxWithSound puts the name in
// front.
void Check(bool ok, const std::string& what) {
    if (!ok) throw SoundError(what);
}

struct FifoFreer {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
struct ResamplerFreer {
    // swr_free wants the address of a pointer and clears it; here that is the parameter, a local
    // copy.
    void operator()(SwrContext* resampler) const { swr_free(&resampler); }
};
using FifoPtr = std::unique_ptr<AVAudioFifo, FifoFreer>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerFreer>;

CodecContextPtr OpenEncoder(AudioCodec codec, bool globalHeader) {
    const AVCodecID id = codec == AudioCodec::Mp2 ? AV_CODEC_ID_MP2 : AV_CODEC_ID_AC3;
    const AVCodec* encoder = avcodec_find_encoder(id);
    Check(encoder != nullptr && encoder->sample_fmts != nullptr,
          std::string("this FFmpeg has no ") + avcodec_get_name(id) + " encoder");
    CodecContextPtr context(avcodec_alloc_context3(encoder));
    Check(context != nullptr, "out of memory");
    // The encoder's first listed format will do, because the resampler converts whatever is
    // decoded into it.
    context->sample_fmt = encoder->sample_fmts[0];
    context->sample_rate = kSoundRate;
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    Check(av_channel_layout_copy(&context->ch_layout, &stereo) >= 0, "out of memory");
    context->bit_rate = SoundBitRate(codec);
    // One tick per sample, so a frame's time is simply its sample number.
    context->time_base = AVRational{1, kSoundRate};
    // Has to be set before the encoder opens, which is when the headers are made.
    if (globalHeader) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(context.get(), encoder, nullptr) >= 0,
          std::string("the ") + encoder->name + " encoder does not open");
    return context;
}

}  // namespace

// The source being decoded (none for silence) and the encoder's side.
struct SoundTrack::State {
    CodecContextPtr encoder;
    FifoPtr fifo;
    int64_t totalSamples = 0;
    // Counts whole frames, silence included, so it may end beyond totalSamples.
    int64_t encodedSamples = 0;
    // Set once the encoder has been told that no more frames come.
    bool drained = false;

    // Stays null for a silent track, and ReadSourceUntil then does nothing.
    tamo::InputFormatPtr source;
    int sourceStream = -1;
    CodecContextPtr decoder;
    ResamplerPtr resampler;
    // What the resampler was set up for: the decoded sound may change its
    // layout, rate or sample format midway (a new programme in a stream).
    AVChannelLayout resamplerLayout{};
    int resamplerRate = 0;
    int resamplerFormat = -1;
    // Set after the decoder and the resampler have given up what they held; nothing is read from
    // then on.
    bool sourceEnded = false;

    ~State() { av_channel_layout_uninit(&resamplerLayout); }

    void OpenSource(const std::string& path);
    void Resample(const AVFrame* frame);
    void SetUpResampler(const AVFrame& frame);
    bool ResamplerFits(const AVFrame& frame) const;
    void ReadSourceUntil(int samples);
    void Drain(const std::function<void(AVPacket&)>& take);
    void Send(const AVFrame* frame, const std::function<void(AVPacket&)>& take);
};

void SoundTrack::State::OpenSource(const std::string& path) {
    source = OpenMediaFile(path);
    Check(source != nullptr, "the file cannot be read as media");
    // The first sound stream in the file's order is taken, whatever others follow.
    for (unsigned index = 0; index < source->nb_streams; ++index) {
        if (source->streams[index]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            sourceStream = static_cast<int>(index);
            break;
        }
    }
    Check(sourceStream >= 0, "the file holds no sound");
    const AVCodecParameters& parameters = *source->streams[sourceStream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters.codec_id);
    Check(codec != nullptr, std::string("no decoder for its sound (") + avcodec_get_name(parameters.codec_id) + ")");
    decoder.reset(avcodec_alloc_context3(codec));
    Check(decoder != nullptr, "out of memory");
    Check(avcodec_parameters_to_context(decoder.get(), &parameters) >= 0, "its sound has unusable parameters");
    Check(avcodec_open2(decoder.get(), codec, nullptr) >= 0, "its sound cannot be decoded");
}

// The frame's layout, or the default one for its number of channels when
// the decoder does not tell their order.
AVChannelLayout LayoutOf(const AVFrame& frame) {
    // The caller owns the layout returned and must uninitialise it.
    AVChannelLayout layout{};
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame.ch_layout.nb_channels == 0) {
        av_channel_layout_default(&layout, std::max(1, frame.ch_layout.nb_channels));
    } else {
        Check(av_channel_layout_copy(&layout, &frame.ch_layout) >= 0, "out of memory");
    }
    return layout;
}

// False as well when there is no resampler yet, so the first frame sets one up.
bool SoundTrack::State::ResamplerFits(const AVFrame& frame) const {
    if (resampler == nullptr) return false;
    AVChannelLayout layout = LayoutOf(frame);
    const bool same = av_channel_layout_compare(&layout, &resamplerLayout) == 0;
    av_channel_layout_uninit(&layout);
    return same && frame.sample_rate == resamplerRate && frame.format == resamplerFormat;
}

// Resample calls this for a frame that does not fit, and this calls Resample back with null. A
// null frame skips the fit check, so the two do not call each other without end.
void SoundTrack::State::SetUpResampler(const AVFrame& frame) {
    // What the old resampler still holds belongs before the new sound.
    if (resampler != nullptr) Resample(nullptr);
    resampler.reset();
    av_channel_layout_uninit(&resamplerLayout);
    // The member takes over the layout, to be released at the next change or by the destructor.
    resamplerLayout = LayoutOf(frame);
    resamplerRate = frame.sample_rate;
    resamplerFormat = frame.format;
    SwrContext* raw = nullptr;
    const int made = swr_alloc_set_opts2(&raw, &encoder->ch_layout, encoder->sample_fmt, kSoundRate, &resamplerLayout,
                                         static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
    // Owned before the check, so that a resampler that fails to start is freed when the check
    // throws.
    resampler.reset(raw);
    Check(made >= 0 && swr_init(resampler.get()) >= 0, "its sound cannot be converted to 48 kHz stereo");
}

// Converts one decoded frame (or, for null, what the resampler still holds)
// into the encoder's format and queues it.
void SoundTrack::State::Resample(const AVFrame* frame) {
    if (frame != nullptr && !ResamplerFits(*frame)) SetUpResampler(*frame);
    // Reached with null when the source ended without giving a single frame.
    if (resampler == nullptr) return;
    const int inSamples = frame != nullptr ? frame->nb_samples : 0;
    // An upper bound that includes samples held back from earlier calls; swr_convert tells how
    // many really came.
    const int room = swr_get_out_samples(resampler.get(), inSamples);
    if (room <= 0) return;
    uint8_t** planes = nullptr;
    Check(av_samples_alloc_array_and_samples(&planes, nullptr, encoder->ch_layout.nb_channels, room,
                                             encoder->sample_fmt, 0) >= 0,
          "out of memory");
    const int converted = swr_convert(resampler.get(), planes, room,
                                      frame != nullptr ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                                      inSamples);
    if (converted > 0) av_audio_fifo_write(fifo.get(), reinterpret_cast<void**>(planes), converted);
    // The planes share one block, which the first pointer frees; the second call frees the array
    // of pointers. Both come before the check so that a throw leaks nothing.
    av_freep(&planes[0]);
    av_freep(&planes);
    Check(converted >= 0, "its sound cannot be converted to 48 kHz stereo");
}

// Decodes until the queue holds `samples` or the source ends.
void SoundTrack::State::ReadSourceUntil(int samples) {
    if (source == nullptr) return;
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    Check(packet != nullptr && frame != nullptr, "out of memory");
    // One packet may bring more than was asked for; the surplus stays queued for the next frame.
    while (!sourceEnded && av_audio_fifo_size(fifo.get()) < samples) {
        const bool read = av_read_frame(source.get(), packet.get()) >= 0;
        if (read && packet->stream_index != sourceStream) {
            av_packet_unref(packet.get());
            continue;
        }
        // A damaged packet is skipped; the end sends the decoder's flush.
        avcodec_send_packet(decoder.get(), read ? packet.get() : nullptr);
        av_packet_unref(packet.get());
        // Empties the decoder after each packet, so that it has room to accept the next one.
        while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            Resample(frame.get());
            av_frame_unref(frame.get());
        }
        // A read error counts as the end too. The loop above has by now taken the decoder's last
        // frames, so the resampler's remainder comes after them in the queue.
        if (!read) {
            sourceEnded = true;
            Resample(nullptr);
        }
    }
}

// The packet is only lent to `take`, which may move its reference out; releasing a blank packet
// afterwards does no harm. A null frame starts the encoder's flush.
void SoundTrack::State::Send(const AVFrame* frame, const std::function<void(AVPacket&)>& take) {
    Check(avcodec_send_frame(encoder.get(), frame) >= 0, "the sound cannot be encoded");
    PacketPtr packet(av_packet_alloc());
    Check(packet != nullptr, "out of memory");
    while (avcodec_receive_packet(encoder.get(), packet.get()) >= 0) {
        take(*packet);
        av_packet_unref(packet.get());
    }
}

void SoundTrack::State::Drain(const std::function<void(AVPacket&)>& take) {
    if (drained) return;
    // An encoder refuses a second flush, which Send would report as a failure, so this flag lets
    // later calls of EncodeUpTo pass quietly.
    drained = true;
    Send(nullptr, take);
}

int64_t SoundBitRate(AudioCodec codec) { return codec == AudioCodec::Mp2 ? kMp2BitRate : kAc3BitRate; }

SoundTrack::SoundTrack(const std::string& sourcePath, AudioCodec codec, int64_t totalSamples, bool globalHeader)
    : m_state(std::make_unique<State>()) {
    State& state = *m_state;
    state.encoder = OpenEncoder(codec, globalHeader);
    state.totalSamples = totalSamples;
    // Room for one frame is only a start: the queue grows when more is written.
    state.fifo.reset(av_audio_fifo_alloc(state.encoder->sample_fmt, state.encoder->ch_layout.nb_channels,
                                         state.encoder->frame_size));
    Check(state.fifo != nullptr, "out of memory");
    if (!sourcePath.empty()) state.OpenSource(sourcePath);
}

SoundTrack::~SoundTrack() = default;

std::string SoundTrack::SourceProblem(const std::string& sourcePath) {
    // A FIFO or a device gives its sound once: reading it here would take
    // what the track needs, so it is judged when the track reads it.
    std::error_code error;
    const auto status = std::filesystem::status(sourcePath, error);
    // A missing file does not return here but goes on to OpenSource, whose error describes the
    // problem.
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return "";
    try {
        // A throwaway State with no encoder is enough, because OpenSource only opens the file and
        // its decoder and converts nothing.
        State state;
        state.OpenSource(sourcePath);
    } catch (const SoundError& error) {
        return error.what();
    }
    return "";
}

const AVCodecContext& SoundTrack::Encoder() const { return *m_state->encoder; }

bool SoundTrack::Done() const { return m_state->drained; }

int64_t SoundTrack::EncodedSamples() const { return m_state->encodedSamples; }

// Works in whole encoder frames, so it may pass `untilSample` by part of a frame. AC-3 frames hold
// 1536 samples: a track of 480000 needs 313 frames, 480768 samples in all.
void SoundTrack::EncodeUpTo(int64_t untilSample, const std::function<void(AVPacket&)>& take) {
    State& state = *m_state;
    const int frameSize = state.encoder->frame_size;
    const int channels = state.encoder->ch_layout.nb_channels;
    // A position already passed encodes nothing, and one beyond the track's end is cut to it.
    while (state.encodedSamples < std::min(untilSample, state.totalSamples)) {
        state.ReadSourceUntil(frameSize);
        FramePtr frame(av_frame_alloc());
        Check(frame != nullptr, "out of memory");
        frame->nb_samples = frameSize;
        frame->format = state.encoder->sample_fmt;
        frame->sample_rate = kSoundRate;
        Check(av_channel_layout_copy(&frame->ch_layout, &state.encoder->ch_layout) >= 0, "out of memory");
        // The buffer's size follows from the sample count, format and layout, so these are set
        // first.
        Check(av_frame_get_buffer(frame.get(), 0) >= 0, "out of memory");
        // Past the source's end, and past the menu's end in the last frame,
        // the track is silent.
        const int64_t wanted = std::min<int64_t>(frameSize, state.totalSamples - state.encodedSamples);
        // In that last frame 480000 - 312 * 1536 = 768 samples are wanted, and the other 768
        // become silence.
        const int got = av_audio_fifo_read(state.fifo.get(), reinterpret_cast<void**>(frame->extended_data),
                                           static_cast<int>(wanted));
        // A failed read returns a negative number and counts as no samples, leaving a silent
        // frame.
        const int filled = std::max(0, got);
        av_samples_set_silence(frame->extended_data, filled, frameSize - filled, channels, state.encoder->sample_fmt);
        frame->pts = state.encodedSamples;
        state.encodedSamples += frameSize;
        state.Send(frame.get(), take);
    }
    // Reaching the end also brings out the packets the encoder holds back; a track of zero samples
    // comes straight here.
    if (state.encodedSamples >= state.totalSamples) state.Drain(take);
}

}  // namespace tamomakemenu
