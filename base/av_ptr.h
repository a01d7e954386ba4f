// Owning pointers for FFmpeg objects, each released with its own free function.
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace tamo {

struct InputFormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
// An output's format context, with the file it opened for writing.
struct OutputFormatCloser {
    void operator()(AVFormatContext* context) const {
        if (context != nullptr && context->oformat != nullptr && !(context->oformat->flags & AVFMT_NOFILE)) {
            avio_closep(&context->pb);
        }
        avformat_free_context(context);
    }
};
struct CodecContextFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerFreer {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};
struct IoContextCloser {
    void operator()(AVIOContext* io) const { avio_closep(&io); }
};

using InputFormatPtr = std::unique_ptr<AVFormatContext, InputFormatCloser>;
using OutputFormatPtr = std::unique_ptr<AVFormatContext, OutputFormatCloser>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFreer>;
// An I/O context opened with avio_open2 (not one a demuxer opened itself).
using IoContextPtr = std::unique_ptr<AVIOContext, IoContextCloser>;

// An options dictionary that frees itself; Get() is handed to FFmpeg calls
// that consume entries and leave the rest. Set and CopyFrom report whether
// the entry went in: under memory pressure av_dict_set can fail, and an open
// whose options are not all set must not go ahead.
class Options {
public:
    Options() = default;
    ~Options() { av_dict_free(&m_dictionary); }
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;
    [[nodiscard]] bool Set(const char* key, const char* value) {
        return av_dict_set(&m_dictionary, key, value, 0) >= 0;
    }
    // Adds the entries of another dictionary (none when it is null).
    [[nodiscard]] bool CopyFrom(const AVDictionary* other) {
        return other == nullptr || av_dict_copy(&m_dictionary, other, 0) >= 0;
    }
    AVDictionary** Get() { return &m_dictionary; }

private:
    AVDictionary* m_dictionary = nullptr;
};

}  // namespace tamo
