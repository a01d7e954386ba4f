// How many frames the threaded pipeline may hold at once, by their bytes.
#pragma once

#include <cstdint>

#include "menu/render_pipeline.h"

namespace tamo {

// What the composed frames waiting for their encoders and the encoders beyond
// the first may hold together. At 720x576 it holds every queue and encoder
// count up to 16 threads; at larger frames the counts shrink so that the
// menu stays within a small multiple of one thread's memory.
constexpr uint64_t kPipelineBytes = uint64_t{144} << 20;

// An MPEG encoder's own pictures, in frames of the menu: the pictures it
// holds back for its B-frames, its references and the one it reconstructs,
// each with a border (8.7 measured at 3840x2160).
constexpr uint64_t kEncoderFrames = 9;

// What the pictures decoded and scaled ahead of their frame may hold, all
// videos together.
constexpr uint64_t kPicturesAheadBytes = uint64_t{64} << 20;

// Bytes of one planar 4:2:0 frame of this size.
uint64_t FrameBytes(int width, int height);

// The bytes the queue and the encoders beyond the first hold with these
// settings, frameBytes a frame.
uint64_t PipelineBytes(const RenderPipeline::Settings& settings, uint64_t frameBytes);

// settings, unchanged where they fit kPipelineBytes; otherwise with as many
// encoders as fit, each with a stretch's frames to wait for it, and at the
// least one encoder and one waiting frame.
RenderPipeline::Settings WithinPipelineBytes(RenderPipeline::Settings settings, uint64_t frameBytes);

// Whether two encoders, each with a stretch of this many frames waiting,
// fit kPipelineBytes: the least that coding in stretches gains by.
bool StretchesFitPipelineBytes(int64_t stretchFrames, uint64_t frameBytes);

// wanted pictures ahead, or as many as kPicturesAheadBytes holds when every
// video has one of pictureBytes in all ready; at least one.
unsigned PicturesAheadWithin(unsigned wanted, uint64_t pictureBytes);

}  // namespace tamo
