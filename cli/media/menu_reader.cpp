/*
 * Reads media files back, either by decoding them or by looking at their packets alone. The
 * decoding functions open a file and its best video stream, send that stream's packets to the
 * decoder and let FrameCounter collect what comes out, throwing on failure. The packet functions
 * go through OpenMediaFile, skip the decoder and report failure in their return value. Wherever
 * frames are decoded, Drain follows each accepted packet, and a null packet brings out the last
 * frames.
 */
#include "cli/media/menu_reader.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "base/av_ptr.h"
#include "cli/media/local_media_file.h"
#include "cli/media/media_writer.h"

namespace tamomakemenu {

namespace {

using tamo::CodecContextPtr;
using tamo::FramePtr;
using tamo::InputFormatPtr;
using tamo::PacketPtr;

void Check(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what);
}

InputFormatPtr OpenInput(const std::string& path) {
    AVFormatContext* raw = nullptr;
    Check(avformat_open_input(&raw, path.c_str(), nullptr, nullptr) >= 0,
          "cannot open " + path);
    // On failure avformat_open_input frees the context itself, so taking ownership after the check
    // is enough.
    InputFormatPtr input(raw);
    // Some containers, MPEG program streams among them, have no header listing their streams, so
    // packets must be read to find them and their sizes.
    Check(avformat_find_stream_info(input.get(), nullptr) >= 0, "cannot analyse " + path);
    return input;
}

CodecContextPtr OpenDecoder(const AVStream& stream) {
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    Check(codec != nullptr, "no decoder for the menu's video");
    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    Check(decoder != nullptr, "out of memory");
    // The parameters carry the codec's set-up data, which the decoder needs before it is opened.
    Check(avcodec_parameters_to_context(decoder.get(), stream.codecpar) >= 0, "bad stream parameters");
    Check(avcodec_open2(decoder.get(), codec, nullptr) >= 0, "cannot open the menu's decoder");
    return decoder;
}

// Collects decoded frames: counts them and keeps the wanted one (or the
// latest, until the wanted one comes).
class FrameCounter {
public:
    explicit FrameCounter(int keepFrame) : m_keepFrame(keepFrame), m_frame(av_frame_alloc()) {
        Check(m_frame != nullptr, "out of memory");
    }
    // Takes frames until the decoder wants more input or has ended. Left undrained, it would in
    // time refuse further packets.
    void Drain(AVCodecContext& decoder) {
        while (avcodec_receive_frame(&decoder, m_frame.get()) >= 0) {
            // With m_keepFrame 3, frames 0 to 3 each replace the one before and later ones are
            // only counted; a menu of two frames leaves frame 1. The clone holds its own reference
            // to the pixels, so it outlives the unref below.
            if (m_count <= m_keepFrame) m_kept.reset(av_frame_clone(m_frame.get()));
            ++m_count;
            av_frame_unref(m_frame.get());
        }
    }
    int Count() const { return m_count; }
    const AVFrame* Kept() const { return m_kept.get(); }

private:
    int m_keepFrame;
    int m_count = 0;
    FramePtr m_frame;
    FramePtr m_kept;
};

}  // namespace

MenuSummary ReadMenuBack(const std::string& path, int keepFrame, const std::string& pngPath) {
    InputFormatPtr input = OpenInput(path);
    const int streamIndex = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    Check(streamIndex >= 0, path + " holds no video");
    CodecContextPtr decoder = OpenDecoder(*input->streams[streamIndex]);

    FrameCounter counter(keepFrame);
    PacketPtr packet(av_packet_alloc());
    Check(packet != nullptr, "out of memory");
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        // Packets of other streams, and those the decoder refuses, are passed over without ending
        // the reading.
        if (packet->stream_index == streamIndex && avcodec_send_packet(decoder.get(), packet.get()) >= 0) {
            counter.Drain(*decoder);
        }
        av_packet_unref(packet.get());
    }
    // Decoders hold frames back to put them in display order. Without this flush the last ones
    // would be missing from the count, and a very short menu might seem empty.
    avcodec_send_packet(decoder.get(), nullptr);
    counter.Drain(*decoder);

    Check(counter.Kept() != nullptr, path + " holds no frame");
    WritePng(*counter.Kept(), pngPath);
    return MenuSummary{counter.Count(), decoder->width, decoder->height};
}

std::vector<uint8_t> ReadFirstPictureRgb(const std::string& path, int width, int height) {
    InputFormatPtr input = OpenInput(path);
    const int streamIndex = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    Check(streamIndex >= 0, path + " holds no picture");
    CodecContextPtr decoder = OpenDecoder(*input->streams[streamIndex]);
    FrameCounter counter(0);
    PacketPtr packet(av_packet_alloc());
    Check(packet != nullptr, "out of memory");
    // Stops at the first decoded picture, so a long video is not read to its end.
    while (counter.Count() == 0 && av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == streamIndex && avcodec_send_packet(decoder.get(), packet.get()) >= 0) {
            counter.Drain(*decoder);
        }
        av_packet_unref(packet.get());
    }
    // A still picture or very short video can run out of packets before the decoder releases
    // anything, so the flush is needed only then.
    if (counter.Count() == 0) {
        avcodec_send_packet(decoder.get(), nullptr);
        counter.Drain(*decoder);
    }
    const AVFrame* picture = counter.Kept();
    Check(picture != nullptr, path + " holds no picture");
    tamo::ScalerPtr scaler(sws_getContext(picture->width, picture->height, static_cast<AVPixelFormat>(picture->format),
                                          width, height, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr));
    Check(scaler != nullptr, "no conversion of " + path + " to RGB");
    // Rows follow each other without padding, three bytes a pixel: 640 x 360 takes 691200 bytes,
    // with a line size of 1920.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    uint8_t* planes[4] = {rgb.data(), nullptr, nullptr, nullptr};
    int lineSizes[4] = {width * 3, 0, 0, 0};
    Check(sws_scale(scaler.get(), picture->data, picture->linesize, 0, picture->height, planes, lineSizes) > 0,
          "conversion of " + path + " to RGB failed");
    return rgb;
}

bool HoldsAFrame(const std::string& path) {
    const AVOutputFormat* container = av_guess_format(nullptr, path.c_str(), nullptr);
    if (container != nullptr && std::string(container->name) == "rawvideo") {
        std::error_code error;
        // The overload with an error code does not throw, so a missing file simply gives false.
        const auto size = std::filesystem::file_size(path, error);
        return !error && size > 0;
    }
    const InputFormatPtr input = OpenMediaFile(path);
    if (!input) return false;
    PacketPtr packet(av_packet_alloc());
    if (!packet) return false;
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        // As unsigned, a negative index becomes a huge number, so the single comparison below
        // rules out both ends.
        const unsigned index = static_cast<unsigned>(packet->stream_index);
        const bool video = index < input->nb_streams &&
                           input->streams[index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        av_packet_unref(packet.get());
        // The first video packet settles the answer; nothing is decoded.
        if (video) return true;
    }
    return false;
}

// Counts packets without decoding, which is cheaper than ReadMenuBack's count of decoded frames. A
// video stream without packets gives 0, distinct from -1 for no video stream.
int64_t CountVideoFrames(const std::string& path) {
    const InputFormatPtr input = OpenMediaFile(path);
    PacketPtr packet(av_packet_alloc());
    if (!input || !packet) return -1;
    const int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) return -1;
    int64_t frames = 0;
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == stream) ++frames;
        av_packet_unref(packet.get());
    }
    return frames;
}

}  // namespace tamomakemenu
