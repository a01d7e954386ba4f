#include "menu/segment_encoder.h"

#include <cstring>

extern "C" {
#include <libavutil/intreadwrite.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

namespace tamo {

namespace {

// The GOP time code of frame number frame, counted in whole frames at the
// rate rounded to an integer, without dropped frames, as the encoder counts
// it itself.
struct TimeCode {
    int hours = 0, minutes = 0, seconds = 0, pictures = 0;
};

bool TimeCodeOf(AVRational rate, int64_t frame, TimeCode& code) {
    if (rate.num <= 0 || rate.den <= 0 || frame < 0) return false;
    const int64_t perSecond = (static_cast<int64_t>(rate.num) + rate.den / 2) / rate.den;
    if (perSecond <= 0 || perSecond > 63) return false;
    const int64_t seconds = frame / perSecond;
    code.hours = static_cast<int>(seconds / 3600 % 24);
    code.minutes = static_cast<int>(seconds / 60 % 60);
    code.seconds = static_cast<int>(seconds % 60);
    code.pictures = static_cast<int>(frame % perSecond);
    return true;
}

// The bits in the decoder's buffer when a stretch after the first starts:
// whatever the last picture before it left (at least nothing), plus a
// frame's time at the most rate, up to the buffer's size.
int StartingOccupancy(const AVCodecContext& model) {
    const AVRational rate = model.framerate;
    if (model.rc_buffer_size <= 0 || model.rc_max_rate <= 0 || rate.num <= 0 || rate.den <= 0) {
        return model.rc_initial_buffer_occupancy;
    }
    const int64_t bitsPerFrame = av_rescale(model.rc_max_rate, rate.den, rate.num);
    const int64_t atLeast = bitsPerFrame >= model.rc_buffer_size ? model.rc_buffer_size : bitsPerFrame;
    return atLeast > model.rc_initial_buffer_occupancy ? static_cast<int>(atLeast) : model.rc_initial_buffer_occupancy;
}

// The code of an encoder that does not open: memory that ran out is the
// menu's own failure, anything else the encoding's.
ResultCode OpenFailure(int error) { return error == AVERROR(ENOMEM) ? code::kMakeOutOfMemory : code::kLoopEncode; }

// An encoder with the settings of model on one thread, not yet open.
CodecContextPtr StretchEncoderLike(const AVCodecContext& model, ResultCode& failure) {
    const AVCodec* codec = avcodec_find_encoder(model.codec_id);
    if (codec == nullptr) {
        failure = code::kLoopEncode;
        return nullptr;
    }
    CodecContextPtr encoder(avcodec_alloc_context3(codec));
    if (!encoder) {
        failure = code::kMakeOutOfMemory;
        return nullptr;
    }
    encoder->codec_type = model.codec_type;
    encoder->bit_rate = model.bit_rate;
    encoder->width = model.width;
    encoder->height = model.height;
    encoder->time_base = model.time_base;
    encoder->framerate = model.framerate;
    encoder->pix_fmt = model.pix_fmt;
    encoder->gop_size = model.gop_size;
    encoder->max_b_frames = model.max_b_frames;
    encoder->rc_max_rate = model.rc_max_rate;
    encoder->rc_min_rate = model.rc_min_rate;
    encoder->rc_buffer_size = model.rc_buffer_size;
    // The decoder's buffer is where the stretch before left it, not where a
    // stream starts: refilled at the most rate for a frame's time after the
    // last picture before it was taken out.
    encoder->rc_initial_buffer_occupancy = StartingOccupancy(model);
    encoder->sample_aspect_ratio = model.sample_aspect_ratio;
    encoder->flags = model.flags;
    encoder->thread_count = 1;
    return encoder;
}

// Opens encoder; an option the encoder left unused would leave the stream
// other than asked.
bool OpenWith(AVCodecContext& encoder, Options& options, ResultCode& failure) {
    const int opened = avcodec_open2(&encoder, encoder.codec, options.Get());
    if (opened < 0 || av_dict_count(*options.Get()) != 0) {
        failure = OpenFailure(opened);
        return false;
    }
    return true;
}

// Bits an intra picture needs per macroblock at the coarsest quantiser, at
// the least, for any picture with detail in it: a buffer that holds fewer
// per macroblock of the frame cannot take such a picture however it is coded.
constexpr int64_t kIntraBitsPerMacroblockAtCoarsest = 64;
constexpr int kCoarsestQuantiser = 31;

bool BufferTooSmallForIntraPictures(const AVCodecContext& model) {
    if (model.rc_buffer_size <= 0) return false;
    const int64_t macroblocks = static_cast<int64_t>((model.width + 15) / 16) * ((model.height + 15) / 16);
    return model.rc_buffer_size < macroblocks * kIntraBitsPerMacroblockAtCoarsest;
}

// The rate control learns how large pictures come out from the quantiser it
// chose, not from the one a picture was coded again at: from a fresh start,
// every picture coded again teaches it that pictures are smaller than they
// are, and it goes on choosing too fine a quantiser for a hundred pictures
// or more. Its first pictures (up to the first predicted one and the
// bidirectional ones that refer to it) are asked for the coarsest
// quantiser, which it lets them come only a few steps nearer to from its
// starting guess; it learns from pictures that need no second coding.
bool StartCoarse(AVCodecContext& encoder, int pictures) {
    encoder.rc_override = static_cast<RcOverride*>(av_mallocz(sizeof(RcOverride)));
    if (encoder.rc_override == nullptr) return false;
    encoder.rc_override_count = 1;
    encoder.rc_override[0].start_frame = 0;
    encoder.rc_override[0].end_frame = pictures;
    encoder.rc_override[0].qscale = FF_QP2LAMBDA * kCoarsestQuantiser;
    return true;
}

bool IsMpegVideo(AVCodecID codec) { return codec == AV_CODEC_ID_MPEG1VIDEO || codec == AV_CODEC_ID_MPEG2VIDEO; }

}  // namespace

bool JoinsEncodedStretches(AVCodecID codec) { return IsMpegVideo(codec) || codec == AV_CODEC_ID_MPEG4; }

bool KeepsEncodersAcrossStretches(AVCodecID codec) { return IsMpegVideo(codec); }

CodecContextPtr OpenStretchEncoder(const AVCodecContext& model, ResultCode& failure) {
    CodecContextPtr encoder = StretchEncoderLike(model, failure);
    if (!encoder) return nullptr;
    Options options;
    return OpenWith(*encoder, options, failure) ? std::move(encoder) : nullptr;
}

CodecContextPtr OpenLastingStretchEncoder(const AVCodecContext& model, bool startsStream, ResultCode& failure) {
    CodecContextPtr encoder = StretchEncoderLike(model, failure);
    if (!encoder) return nullptr;
    // The encoder's model of the decoder's buffer must be full before every
    // picture, as then whatever picture came before it in the stream (from
    // another encoder) leaves the real buffer at least as full. Where a
    // frame's time at the most rate brings fewer bits than the buffer holds,
    // the model is that many bits (the header declares a little more, in its
    // units of 16384 bits; a decoder with the buffer declared, or the
    // output's, only holds more).
    const AVRational rate = model.framerate;
    if (model.rc_max_rate > 0 && rate.num > 0 && rate.den > 0) {
        const int64_t bitsPerFrame = av_rescale(model.rc_max_rate, rate.den, rate.num);
        if (bitsPerFrame < encoder->rc_buffer_size) encoder->rc_buffer_size = static_cast<int>(bitsPerFrame);
    }
    encoder->rc_initial_buffer_occupancy = encoder->rc_buffer_size;
    if (startsStream && model.rc_initial_buffer_occupancy < encoder->rc_buffer_size) {
        encoder->rc_initial_buffer_occupancy = model.rc_initial_buffer_occupancy;
    }
    // GOPs that end where the stretches end: closed, and exactly gop_size
    // frames long (the encoder refuses closed GOPs with scene cuts).
    encoder->flags |= AV_CODEC_FLAG_CLOSED_GOP;
    // Where the buffer cannot take an intra picture, the encoder codes every
    // one again and again, a quantiser step coarser each time, until it
    // reaches the coarsest; a fresh encoder guesses the finest and takes
    // twenty steps or more. Such pictures start at the coarsest, where they
    // would end.
    if (BufferTooSmallForIntraPictures(model)) {
        encoder->i_quant_offset = static_cast<float>(FF_QP2LAMBDA * kCoarsestQuantiser);
        if (!StartCoarse(*encoder, model.max_b_frames + 1)) {
            failure = code::kMakeOutOfMemory;
            return nullptr;
        }
    }
    Options options;
    // A dictionary fails to take an entry only for want of memory.
    if (!options.Set("mpv_flags", "+strict_gop") || !options.Set("sc_threshold", "1000000000")) {
        failure = code::kMakeOutOfMemory;
        return nullptr;
    }
    return OpenWith(*encoder, options, failure) ? std::move(encoder) : nullptr;
}

ResultCode EncodeToPackets(AVCodecContext& encoder, const AVFrame* frame, std::vector<PacketPtr>& packets) {
    if (avcodec_send_frame(&encoder, frame) < 0) return code::kLoopEncode;
    for (;;) {
        PacketPtr packet(av_packet_alloc());
        if (!packet) return code::kLoopPacketAlloc;
        const int received = avcodec_receive_packet(&encoder, packet.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return 0;
        if (received < 0) return code::kLoopEncode;
        packets.push_back(std::move(packet));
    }
}

int64_t StretchPacketTime(int64_t firstFrame, int64_t coded, int reorderDelay) {
    return firstFrame + coded - reorderDelay;
}

bool SetGopTimeCode(AVPacket& packet, AVRational rate, int64_t frame) {
    // A GOP header: its start code, then 25 bits of time code (drop frame
    // flag, 5 bits of hours, 6 of minutes, a marker bit, 6 of seconds, 6 of
    // pictures), then the closed and broken link flags. It comes before the
    // picture's own header, at the front of the packet.
    static const uint8_t kGopStart[4] = {0x00, 0x00, 0x01, 0xB8};
    static const uint8_t kPictureStart[4] = {0x00, 0x00, 0x01, 0x00};
    int at = -1;
    for (int index = 0; index + 8 <= packet.size; ++index) {
        if (std::memcmp(packet.data + index, kPictureStart, 4) == 0) break;
        if (std::memcmp(packet.data + index, kGopStart, 4) == 0) {
            at = index + 4;
            break;
        }
    }
    if (at < 0) return true;
    TimeCode code;
    if (!TimeCodeOf(rate, frame, code) || av_packet_make_writable(&packet) < 0) return false;
    uint8_t* bytes = packet.data + at;
    // 32 bits from the time code on; the drop frame flag and what follows
    // the time code stay as they are.
    uint32_t bits = AV_RB32(bytes);
    const uint32_t timeBits = (static_cast<uint32_t>(code.hours) << 19) | (static_cast<uint32_t>(code.minutes) << 13) |
                              (1u << 12) | (static_cast<uint32_t>(code.seconds) << 6) |
                              static_cast<uint32_t>(code.pictures);
    bits = (bits & ~(0xFFFFFFu << 7)) | (timeBits << 7);
    AV_WB32(bytes, bits);
    return true;
}

}  // namespace tamo
