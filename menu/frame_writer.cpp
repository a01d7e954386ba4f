#include "menu/frame_writer.h"

namespace tamo {

namespace {

WriteResult WritePendingPackets(OutputContext& output, AVPacket* packet) {
    AVCodecContext* encoder = output.encoder.get();
    for (;;) {
        const int received = avcodec_receive_packet(encoder, packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return WriteResult::Written;
        if (received < 0) return WriteResult::EncodeFailed;
        av_packet_rescale_ts(packet, encoder->time_base, output.stream->time_base);
        packet->stream_index = output.stream->index;
        // Takes the packet's data in every case.
        if (av_interleaved_write_frame(output.format, packet) < 0) return WriteResult::WriteFailed;
    }
}

}  // namespace

WriteResult EncodeAndWrite(OutputContext& output, const AVFrame* frame) {
    if (!output.packet) output.packet.reset(av_packet_alloc());
    if (!output.packet) return WriteResult::NoPacket;
    // The encoder copies or references what it keeps of frame; frame's
    // planes stay the caller's.
    if (avcodec_send_frame(output.encoder.get(), frame) < 0) return WriteResult::EncodeFailed;
    return WritePendingPackets(output, output.packet.get());
}

}  // namespace tamo
