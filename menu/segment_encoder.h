// Encoders of their own for stretches of a menu's frames: each stretch of
// whole GOPs is coded by an encoder with the settings of the output's
// encoder, starting with a closed GOP, so that the stretches, written one
// after the other, make one stream.
//
// An encoder either codes one stretch and ends, or (MPEG-1, MPEG-2) goes on
// from one stretch to a later one (every n-th stretch of the menu): its rate
// control then keeps what it has learnt of the pictures and of the bits
// spent, as the encoder of one thread does, instead of starting cold at
// every stretch.
#pragma once

#include <cstdint>
#include <vector>

#include "base/av_ptr.h"
#include "base/result_codes.h"

namespace tamo {

// Whether streams of this codec can be coded in stretches by separate
// encoders and joined: codecs with a closed GOP at an encoder's start and
// time stamps taken from the frames.
bool JoinsEncodedStretches(AVCodecID codec);

// Whether one encoder may code stretches that do not follow each other:
// MPEG-1 and MPEG-2, whose GOP headers' time codes can be written after
// coding. Stretches of other codecs get a fresh encoder each.
bool KeepsEncodersAcrossStretches(AVCodecID codec);

// A new encoder with the settings of model, on one thread, for one stretch
// after the first, taking the frames' times from the stream. Null when it
// does not open, with failure set: the menu's out-of-memory code where
// memory ran out, else the code of a failed encode.
CodecContextPtr OpenStretchEncoder(const AVCodecContext& model, ResultCode& failure);

// A new encoder with the settings of model, on one thread, for stretches of
// GOPs one after another in its own time: every GOP closed, one every
// gop_size frames exactly, its model of the decoder's buffer full before
// every picture (no larger than a frame's time at the most rate brings).
// Its first stretch starts the stream (startsStream), with the buffer as the
// model's encoder starts it, or comes later, with the buffer full. Null when
// it does not open, with failure set as OpenStretchEncoder sets it.
CodecContextPtr OpenLastingStretchEncoder(const AVCodecContext& model, bool startsStream, ResultCode& failure);

// Sends frame to encoder (null drains it) and appends every packet it
// returns: 0, or the code of what failed, as on one thread (the encoder, or
// a packet that could not be allocated).
ResultCode EncodeToPackets(AVCodecContext& encoder, const AVFrame* frame, std::vector<PacketPtr>& packets);

// The decoding time, in frames, of the packet that an encoder gave back
// coded-th (from 0) for a stretch that starts at firstFrame: one frame's
// time apart, in coding order, the first reorderDelay frames before the
// stretch's first frame (1 where pictures are reordered, else 0), as one
// encoder of the whole menu times them, however few frames the stretch has.
int64_t StretchPacketTime(int64_t firstFrame, int64_t coded, int reorderDelay);

// Writes the time code of frame number frame at rate into the GOP header of
// an MPEG-1 or MPEG-2 picture packet. True when the packet has none, or it
// is written.
bool SetGopTimeCode(AVPacket& packet, AVRational rate, int64_t frame);

}  // namespace tamo
