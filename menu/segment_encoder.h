// Encoders of their own for stretches of a menu's frames: each stretch of
// whole GOPs is coded by a fresh encoder with the settings of the output's
// encoder, starting with a closed GOP, so that the stretches, written one
// after the other, make one stream.
#pragma once

#include <cstdint>
#include <vector>

#include "base/av_ptr.h"

namespace tamo {

// Whether streams of this codec can be coded in stretches by separate
// encoders and joined: codecs with a closed GOP at an encoder's start and
// time stamps taken from the frames.
bool JoinsEncodedStretches(AVCodecID codec);

// A new encoder with the settings of model, on one thread, whose first
// frame is frame number firstFrame of the stream (its GOP headers' time code
// continues from there). Null when it does not open.
CodecContextPtr OpenStretchEncoder(const AVCodecContext& model, int64_t firstFrame);

// Sends frame to encoder (null drains it) and appends every packet it
// returns. False when the encoder fails or no packet can be allocated.
bool EncodeToPackets(AVCodecContext& encoder, const AVFrame* frame, std::vector<PacketPtr>& packets);

}  // namespace tamo
