/*
 * Fills one OpenedStream step by step, from container to stream to decoder, so a failure at any
 * step returns nothing and drops what was already opened.
 */
#include "support/opened_stream.h"

namespace tamo::test {

std::optional<OpenedStream> OpenBestStream(const std::string& path, AVMediaType kind) {
    OpenedStream opened;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
    opened.input.reset(input);
    if (avformat_find_stream_info(input, nullptr) < 0) return std::nullopt;
    opened.index = av_find_best_stream(input, kind, -1, -1, &opened.codec, 0);
    if (opened.index < 0 || opened.codec == nullptr) return std::nullopt;
    opened.decoder.reset(avcodec_alloc_context3(opened.codec));
    // The stream's parameters, such as dimensions and extradata, must be copied in before
    // avcodec_open2, which initialises the decoder from them.
    if (!opened.decoder || avcodec_parameters_to_context(opened.decoder.get(), opened.Stream()->codecpar) < 0 ||
        avcodec_open2(opened.decoder.get(), opened.codec, nullptr) < 0) {
        return std::nullopt;
    }
    return opened;
}

}  // namespace tamo::test
