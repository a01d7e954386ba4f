// A file opened for reading, with a decoder open for its best stream of one
// kind.
#pragma once

#include <optional>
#include <string>

#include "base/av_ptr.h"

namespace tamo::test {

struct OpenedStream {
    InputFormatPtr input;
    CodecContextPtr decoder;
    const AVCodec* codec = nullptr;
    int index = -1;

    AVStream* Stream() const { return input->streams[index]; }
};

// Nothing when the file cannot be read or holds no such stream to decode.
std::optional<OpenedStream> OpenBestStream(const std::string& path, AVMediaType kind);

}  // namespace tamo::test
