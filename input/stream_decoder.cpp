/*
 * Builds one stream's decoder from its codec parameters and hands it to the input only once it is
 * open, so a failed call leaves the input unchanged.
 */
#include "input/stream_decoder.h"

#include "input/picture_limit.h"

namespace tamo {

DecoderOpen OpenStreamDecoder(MediaInput& input, unsigned streamIndex, const AVCodec* codec) {
    const AVStream* stream = input.Format()->streams[streamIndex];
    if (codec == nullptr) codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) return DecoderOpen::NotFound;
    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) {
        return DecoderOpen::Failed;
    }
    decoder->pkt_timebase = stream->time_base;
    // Comes before avcodec_open2, so the limit is already in place when the codec initialises.
    LimitDecodedPixels(decoder.get());
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return DecoderOpen::Failed;
    input.SetDecoder(streamIndex, std::move(decoder));
    return DecoderOpen::Opened;
}

}  // namespace tamo
