/*
 * Turns pictures into encoded files through one shared path: sources become an AVFrame,
 * OpenEncoder sets up a codec, and Encode hands the packets to a callback that stores them. For
 * PNG the callback writes the packet bytes straight to a file, while for a clip it passes them to
 * a muxer. An encoder is used in a fixed order: open, send frames, then send null to flush.
 * Failures leave through Check as exceptions.
 */
#include "cli/media/media_writer.h"

#include <fstream>
#include <stdexcept>

#include "base/av_ptr.h"
#include "cli/file_path.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace tamomakemenu {

namespace {

using tamo::CodecContextPtr;
using tamo::FramePtr;
using tamo::PacketPtr;
using tamo::ScalerPtr;

void Check(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what);
}

// An output file to mux, its container chosen by its name.
tamo::OutputFormatPtr NewOutputFile(const std::string& path) {
    AVFormatContext* context = nullptr;
    Check(avformat_alloc_output_context2(&context, nullptr, nullptr, path.c_str()) >= 0 && context,
          "no container for " + path);
    return tamo::OutputFormatPtr(context);
}

// Size and format have to be set before av_frame_get_buffer, which works out the planes from them.
// It may pad the rows, so linesize can be larger than the picture's row, and pixels must be copied
// row by row. The new pixels are not initialised.
FramePtr NewFrame(int width, int height, AVPixelFormat format) {
    FramePtr frame(av_frame_alloc());
    Check(frame != nullptr, "out of memory");
    frame->width = width;
    frame->height = height;
    frame->format = format;
    Check(av_frame_get_buffer(frame.get(), 0) >= 0, "out of memory for a picture");
    return frame;
}

FramePtr FrameFromImage(const YuvImage& image) {
    FramePtr frame = NewFrame(image.Width(), image.Height(), AV_PIX_FMT_YUV420P);
    for (int plane = 0; plane < 3; ++plane) {
        // In 4:2:0 the two chroma planes have half the rows of the luma plane: a height of 480
        // gives 480, 240 and 240.
        const int rows = plane == 0 ? image.Height() : image.Height() / 2;
        av_image_copy_plane(frame->data[plane], frame->linesize[plane], image.Plane(plane), image.LineSize(plane),
                            image.LineSize(plane), rows);
    }
    return frame;
}

// The size stays the same and only the pixel format changes, because the PNG encoder takes packed
// RGB but no YUV.
FramePtr ToRgb(const AVFrame& picture) {
    FramePtr rgb = NewFrame(picture.width, picture.height, AV_PIX_FMT_RGB24);
    ScalerPtr scaler(sws_getContext(picture.width, picture.height, static_cast<AVPixelFormat>(picture.format),
                                    picture.width, picture.height, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr,
                                    nullptr));
    Check(scaler != nullptr, "no conversion to RGB");
    Check(sws_scale(scaler.get(), picture.data, picture.linesize, 0, picture.height, rgb->data, rgb->linesize) > 0,
          "conversion to RGB failed");
    return rgb;
}

CodecContextPtr OpenEncoder(AVCodecID id, int width, int height, AVPixelFormat format, AVRational timeBase,
                            bool globalHeader) {
    const AVCodec* codec = avcodec_find_encoder(id);
    Check(codec != nullptr, std::string("no encoder for ") + avcodec_get_name(id));
    CodecContextPtr encoder(avcodec_alloc_context3(codec));
    Check(encoder != nullptr, "out of memory");
    encoder->width = width;
    encoder->height = height;
    encoder->pix_fmt = format;
    encoder->time_base = timeBase;
    // The frame rate is the inverse of the time base, so 1/25 gives 25/1.
    encoder->framerate = av_inv_q(timeBase);
    encoder->gop_size = 12;
    encoder->bit_rate = 1000000;
    // Containers such as MP4 keep the codec's set-up data in their own header instead of in the
    // stream. The flag works only when set before avcodec_open2.
    if (globalHeader) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(encoder.get(), codec, nullptr) >= 0, std::string("cannot open ") + codec->name);
    return encoder;
}

// Sends one frame (or the end, for null) and hands every packet on.
void Encode(AVCodecContext& encoder, const AVFrame* frame, const std::function<void(AVPacket&)>& take) {
    Check(avcodec_send_frame(&encoder, frame) >= 0, "encoding failed");
    PacketPtr packet(av_packet_alloc());
    Check(packet != nullptr, "out of memory");
    // One frame need not give one packet: the encoder may hold frames back and hand over several
    // later, so it is emptied after each send.
    while (avcodec_receive_packet(&encoder, packet.get()) >= 0) {
        take(*packet);
        av_packet_unref(packet.get());
    }
}

// A frame of packed RGB or RGBA as a PNG file.
void EncodePng(const AVFrame& packed, const std::string& path) {
    CodecContextPtr encoder = OpenEncoder(AV_CODEC_ID_PNG, packed.width, packed.height,
                                          static_cast<AVPixelFormat>(packed.format), AVRational{1, 25}, false);
    std::ofstream file(FilePath(path), std::ios::binary | std::ios::trunc);
    Check(file.good(), "cannot create " + path);
    const auto write = [&file](AVPacket& packet) {
        file.write(reinterpret_cast<const char*>(packet.data), packet.size);
    };
    Encode(*encoder, &packed, write);
    // The null frame ends the stream and brings out a packet the encoder may still hold.
    Encode(*encoder, nullptr, write);
    // A failed write leaves its mark on the stream, so one test here covers both Encode calls.
    Check(file.good(), "cannot write " + path);
}

}  // namespace

void WritePng(const AVFrame& picture, const std::string& path) { EncodePng(*ToRgb(picture), path); }

void WriteRgbaPng(int width, int height, const std::vector<uint8_t>& rgba, const std::string& path) {
    // The copy below trusts this size: a 2 x 2 picture needs exactly 16 bytes. The cast comes
    // first so that the product is computed as size_t, not int.
    Check(rgba.size() == static_cast<size_t>(width) * height * 4, "a picture of the wrong size");
    FramePtr frame = NewFrame(width, height, AV_PIX_FMT_RGBA);
    av_image_copy_plane(frame->data[0], frame->linesize[0], rgba.data(), width * 4, width * 4, height);
    EncodePng(*frame, path);
}

void WritePng(const YuvImage& picture, const std::string& path) { WritePng(*FrameFromImage(picture), path); }

void WriteClip(const std::string& path, int width, int height, int fps, int frameCount,
               const std::function<void(YuvImage&, int)>& paint) {
    const tamo::OutputFormatPtr output = NewOutputFile(path);
    AVFormatContext* context = output.get();
    CodecContextPtr encoder = OpenEncoder(AV_CODEC_ID_MPEG4, width, height, AV_PIX_FMT_YUV420P, AVRational{1, fps},
                                          (context->oformat->flags & AVFMT_GLOBALHEADER) != 0);
    AVStream* stream = avformat_new_stream(context, nullptr);
    Check(stream != nullptr, "out of memory");
    // The parameters are copied only after the encoder is open, since opening is what fills in the
    // set-up data the container's header needs.
    Check(avcodec_parameters_from_context(stream->codecpar, encoder.get()) >= 0, "stream set-up failed");
    stream->time_base = encoder->time_base;
    Check(avio_open(&context->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0,
          "cannot create " + path);
    Check(avformat_write_header(context, nullptr) >= 0, "cannot write the header of " + path);

    const auto write = [&](AVPacket& packet) {
        // Each frame lasts one tick; without a duration the MP4 muxer's edit
        // list would cut the last frame off.
        if (packet.duration == 0) packet.duration = 1;
        // Writing the header may replace the stream's time base, so times are converted from the
        // encoder's. If the muxer chose 1/12800 for a 25 fps clip, frame 3 moves from 3 to 1536.
        av_packet_rescale_ts(&packet, encoder->time_base, stream->time_base);
        packet.stream_index = stream->index;
        Check(av_interleaved_write_frame(context, &packet) >= 0, "cannot write " + path);
    };
    // One image serves the whole clip, so paint finds the previous frame's pixels in it.
    // FrameFromImage copies them, which leaves the encoder's frames untouched by later painting.
    YuvImage image(width, height);
    for (int index = 0; index < frameCount; ++index) {
        paint(image, index);
        FramePtr frame = FrameFromImage(image);
        // Times count in ticks of 1/fps: at 25 fps, index 50 is shown at two seconds.
        frame->pts = index;
        Encode(*encoder, frame.get(), write);
    }
    // Delayed packets must reach the muxer before the trailer closes the file.
    Encode(*encoder, nullptr, write);
    Check(av_write_trailer(context) >= 0, "cannot finish " + path);
}

}  // namespace tamomakemenu
