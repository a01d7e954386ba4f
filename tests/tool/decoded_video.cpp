/*
 * Decodes a whole video in the constructor, so that the accessors only read stored results. The
 * file is opened, its best video stream gets a decoder, and packets are fed in one by one, with
 * the finished frames counted after each. One frame is kept for At, and the demuxer and decoder
 * are released when the constructor ends. A failure while opening leaves the object unopened, with
 * zero counts.
 */
#include "decoded_video.h"

namespace tamo::test {

namespace {

InputFormatPtr Open(const std::string& path) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return nullptr;
    // Owned from here on, so the early return below closes the input.
    InputFormatPtr input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) return nullptr;
    return input;
}

CodecContextPtr OpenDecoder(const AVStream& stream) {
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (codec == nullptr) return nullptr;
    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream.codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        return nullptr;
    }
    return decoder;
}

}  // namespace

DecodedVideo::DecodedVideo(const std::string& path, int keepFrame) {
    InputFormatPtr input = Open(path);
    if (!input) return;
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) return;
    CodecContextPtr decoder = OpenDecoder(*input->streams[index]);
    if (!decoder) return;
    m_opened = true;

    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    const auto drain = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            // Each frame up to keepFrame replaces the one before, so a shorter video ends with its
            // last frame kept. With keepFrame 2, frames 0, 1 and 2 are kept in turn and 3 is not.
            if (m_frames <= keepFrame) m_kept.reset(av_frame_clone(frame.get()));
            ++m_frames;
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(decoder.get(), packet.get()) >= 0) drain();
        av_packet_unref(packet.get());
    }
    // A null packet marks the end of input: the decoder then hands out the frames it held back for
    // reordering.
    avcodec_send_packet(decoder.get(), nullptr);
    drain();
    m_width = decoder->width;
    m_height = decoder->height;
}

Colour DecodedVideo::At(int x, int y) const {
    // No sample is negative, so -1 cannot be mistaken for a colour.
    if (!m_kept || x < 0 || y < 0 || x >= m_kept->width || y >= m_kept->height) return Colour{-1, -1, -1};
    const AVFrame& f = *m_kept;
    // Rows are linesize bytes apart, which can exceed the width. Each chroma sample covers two
    // columns and two rows: pixel (5, 3) reads chroma at (2, 1).
    return Colour{f.data[0][y * f.linesize[0] + x], f.data[1][(y / 2) * f.linesize[1] + x / 2],
                  f.data[2][(y / 2) * f.linesize[2] + x / 2]};
}

}  // namespace tamo::test
