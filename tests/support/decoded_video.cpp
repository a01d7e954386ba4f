/*
 * Runs a file's video stream through FFmpeg and turns each decoded picture into a plain
 * DecodedFrame that can be measured without FFmpeg. DecodeVideoFile alternates between sending a
 * packet and letting ReceiveFrames empty the decoder. Describe then copies what is wanted out of
 * the one AVFrame they share before it is reused. Frames and the error count gather in a single
 * DecodedVideo. Mean and Psnr work on the stored planes, so they need frames decoded with
 * Pixels::Keep.
 */
#include "support/decoded_video.h"

#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "base/av_ptr.h"
#include "support/opened_stream.h"

namespace tamo::test {

namespace {

// Needs the width and height already set in decoded, as the plane sizes come from them. Chroma
// rounds up, so a picture 5 pixels wide gets chroma rows of 3 bytes.
void KeepPixels(const AVFrame& frame, DecodedFrame& decoded) {
    for (int p = 0; p < 3; ++p)
        decoded.planes[p].resize(static_cast<size_t>(decoded.PlaneWidth(p)) * decoded.PlaneHeight(p));
    uint8_t* planes[4] = {decoded.planes[0].data(), decoded.planes[1].data(), decoded.planes[2].data(), nullptr};
    int lineSizes[4] = {decoded.PlaneWidth(0), decoded.PlaneWidth(1), decoded.PlaneWidth(2), 0};
    // Source and target have the same size, so only the pixel format changes. Without a scaler the
    // planes stay zero-filled.
    ScalerPtr scaler(sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
                                    frame.width, frame.height, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr,
                                    nullptr, nullptr));
    if (scaler) sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, lineSizes);
}

DecodedFrame Describe(const AVFrame& frame, Pixels pixels) {
    DecodedFrame decoded;
    decoded.key = frame.key_frame != 0;
    decoded.pictureType = av_get_picture_type_char(frame.pict_type);
    decoded.pts = frame.best_effort_timestamp;
    decoded.width = frame.width;
    decoded.height = frame.height;
    if (pixels == Pixels::Keep) KeepPixels(frame, decoded);
    return decoded;
}

void ReceiveFrames(AVCodecContext* decoder, AVFrame* frame, Pixels pixels, DecodedVideo& video) {
    for (;;) {
        const int received = avcodec_receive_frame(decoder, frame);
        // EAGAIN means the decoder wants another packet, EOF that it is drained; neither is an
        // error.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
        if (received < 0) {
            ++video.decodeErrors;
            return;
        }
        video.frames.push_back(Describe(*frame, pixels));
    }
}

}  // namespace

// The block must lie inside the picture, as At checks no bounds. For chroma both edges are halved
// downwards: left 3 and width 4 cover columns 1 and 2. An empty block gives -1, which no mean of
// bytes can be.
double DecodedFrame::Mean(int plane, int left, int top, int blockWidth, int blockHeight) const {
    const int divisor = plane == 0 ? 1 : 2;
    double sum = 0;
    int count = 0;
    for (int y = top / divisor; y < (top + blockHeight) / divisor; ++y)
        for (int x = left / divisor; x < (left + blockWidth) / divisor; ++x) {
            sum += At(plane, x, y);
            ++count;
        }
    return count > 0 ? sum / count : -1.0;
}

std::vector<int> DecodedVideo::KeyFrames() const {
    std::vector<int> keys;
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].key) keys.push_back(static_cast<int>(i));
    return keys;
}

DecodedVideo DecodeVideoFile(const std::string& path, Pixels pixels) {
    DecodedVideo video;
    std::optional<OpenedStream> opened = OpenBestStream(path, AVMEDIA_TYPE_VIDEO);
    if (!opened) return video;
    const InputFormatPtr& input = opened->input;
    const CodecContextPtr& decoder = opened->decoder;
    const AVCodec* codec = opened->codec;
    const int index = opened->index;
    AVStream* stream = opened->Stream();

    video.opened = true;
    video.formatName = input->iformat->name;
    video.codecName = codec->name;
    video.timeBaseNum = stream->time_base.num;
    video.timeBaseDen = stream->time_base.den;
    video.frameRateNum = stream->r_frame_rate.num;
    video.frameRateDen = stream->r_frame_rate.den;
    video.width = stream->codecpar->width;
    video.height = stream->codecpar->height;
    if (input->duration != AV_NOPTS_VALUE) video.duration = input->duration;

    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(decoder.get(), packet.get()) < 0)
            ++video.decodeErrors;
        av_packet_unref(packet.get());
        ReceiveFrames(decoder.get(), frame.get(), pixels, video);
    }
    // A null packet starts draining; without it the frames the decoder still holds back for
    // reordering would be lost.
    avcodec_send_packet(decoder.get(), nullptr);
    ReceiveFrames(decoder.get(), frame.get(), pixels, video);
    return video;
}

double Psnr(const DecodedFrame& a, const DecodedFrame& b) {
    double squares = 0;
    size_t count = 0;
    for (int plane = 0; plane < 3; ++plane) {
        for (size_t i = 0; i < a.planes[plane].size(); ++i) {
            const double difference = double(a.planes[plane][i]) - double(b.planes[plane][i]);
            squares += difference * difference;
        }
        count += a.planes[plane].size();
    }
    // Equal pictures would divide by zero below. For scale, a difference of 1 in every byte gives
    // about 48.1 dB.
    if (squares == 0) return INFINITY;
    return 10.0 * std::log10(255.0 * 255.0 / (squares / static_cast<double>(count)));
}

}  // namespace tamo::test
