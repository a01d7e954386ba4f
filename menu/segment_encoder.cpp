#include "menu/segment_encoder.h"

#include <cstdio>

extern "C" {
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
}

namespace tamo {

namespace {

// The GOP time code of frame number frame as "HH:MM:SS:FF", counted in whole
// frames at the rate rounded to an integer, without dropped frames, as the
// encoder counts it itself.
bool TimeCodeText(AVRational rate, int64_t frame, char (&text)[32]) {
    if (rate.num <= 0 || rate.den <= 0) return false;
    const int64_t perSecond = (static_cast<int64_t>(rate.num) + rate.den / 2) / rate.den;
    if (perSecond <= 0) return false;
    const int64_t seconds = frame / perSecond;
    const int written = std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 24),
                                      static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60),
                                      static_cast<int>(frame % perSecond));
    return written > 0 && written < static_cast<int>(sizeof text);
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

}  // namespace

bool JoinsEncodedStretches(AVCodecID codec) {
    return codec == AV_CODEC_ID_MPEG1VIDEO || codec == AV_CODEC_ID_MPEG2VIDEO || codec == AV_CODEC_ID_MPEG4;
}

CodecContextPtr OpenStretchEncoder(const AVCodecContext& model, int64_t firstFrame) {
    const AVCodec* codec = avcodec_find_encoder(model.codec_id);
    if (codec == nullptr) return nullptr;
    CodecContextPtr encoder(avcodec_alloc_context3(codec));
    if (!encoder) return nullptr;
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
    Options options;
    char timeCode[32];
    if (firstFrame > 0 && (codec->id == AV_CODEC_ID_MPEG1VIDEO || codec->id == AV_CODEC_ID_MPEG2VIDEO) &&
        (!TimeCodeText(model.framerate, firstFrame, timeCode) || !options.Set("gop_timecode", timeCode))) {
        return nullptr;
    }
    // An option the encoder left unused would leave the time codes wrong.
    if (avcodec_open2(encoder.get(), codec, options.Get()) < 0 || av_dict_count(*options.Get()) != 0) return nullptr;
    return encoder;
}

bool EncodeToPackets(AVCodecContext& encoder, const AVFrame* frame, std::vector<PacketPtr>& packets) {
    if (avcodec_send_frame(&encoder, frame) < 0) return false;
    for (;;) {
        PacketPtr packet(av_packet_alloc());
        if (!packet) return false;
        const int received = avcodec_receive_packet(&encoder, packet.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
        if (received < 0) return false;
        packets.push_back(std::move(packet));
    }
}

}  // namespace tamo
