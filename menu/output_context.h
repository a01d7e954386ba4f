// The output side of one menu: the muxer context with its file, the video
// stream and the encoder feeding it.
#pragma once

#include "base/av_ptr.h"

namespace tamo {

class OutputContext {
public:
    OutputContext() = default;
    ~OutputContext();
    OutputContext(const OutputContext&) = delete;
    OutputContext& operator=(const OutputContext&) = delete;

    AVFormatContext* format = nullptr;  // owned
    AVStream* stream = nullptr;         // owned by format
    CodecContextPtr encoder;
    // The picture handed to the encoder, a copy of the composed background;
    // it exists only while MakeMenu runs.
    FramePtr frame;
    // The packet every encoded picture passes through, made at the first.
    PacketPtr packet;
};

}  // namespace tamo
