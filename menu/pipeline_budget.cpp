/*
 * Estimates the memory that a pipeline's queued frames and encoders hold, and lowers its settings
 * to bring that within kPipelineBytes. WithinPipelineBytes gives up encoders one at a time,
 * shortening the queue to match, and cuts the queue further only when a single encoder is left.
 * Pictures made ahead are held to a limit of their own, kPicturesAheadBytes.
 */
#include "menu/pipeline_budget.h"

#include <algorithm>

namespace tamo {

namespace {

bool LastingEncoders(const RenderPipeline::Settings& settings) { return settings.lastingEncoders > 0; }

// The encoders that hold pictures of their own at once: the lasting ones,
// or one per open stretch, or the output's one.
uint64_t Encoders(const RenderPipeline::Settings& settings) {
    if (LastingEncoders(settings)) return settings.lastingEncoders;
    return settings.stretchFrames > 0 ? settings.openEncoders : 1;
}

// Writes the field that Encoders reads; with neither lasting encoders nor stretches the count is a
// fixed 1 and nothing is stored.
void SetEncoders(RenderPipeline::Settings& settings, unsigned encoders) {
    if (LastingEncoders(settings)) {
        settings.lastingEncoders = encoders;
    } else if (settings.stretchFrames > 0) {
        settings.openEncoders = encoders;
    }
}

// The first encoder's own frames are not counted. encoders must be at least 1, as the unsigned
// subtraction would wrap at 0.
uint64_t BytesOf(uint64_t queuedFrames, uint64_t encoders, uint64_t frameBytes) {
    return (queuedFrames + (encoders - 1) * kEncoderFrames) * frameBytes;
}

}  // namespace

uint64_t FrameBytes(int width, int height) {
    // Widened before multiplying to avoid int overflow; 720 x 480 gives 345600 + 172800 = 518400
    // bytes.
    const uint64_t lumaBytes = static_cast<uint64_t>(std::max(width, 1)) * static_cast<uint64_t>(std::max(height, 1));
    return lumaBytes + lumaBytes / 2;
}

uint64_t PipelineBytes(const RenderPipeline::Settings& settings, uint64_t frameBytes) {
    return BytesOf(settings.queuedFrames, Encoders(settings), frameBytes);
}

RenderPipeline::Settings WithinPipelineBytes(RenderPipeline::Settings settings, uint64_t frameBytes) {
    if (PipelineBytes(settings, frameBytes) <= kPipelineBytes) return settings;
    // Each encoder kept wants a stretch's frames waiting for it, or what the
    // one encoder of the menu was given.
    const uint64_t framesPerEncoder = settings.stretchFrames > 0 ? static_cast<uint64_t>(settings.stretchFrames)
                                                                 : settings.queuedFrames;
    // With 60 queued frames, stretches of 15 and 4 encoders, this tries queues of 60, 45 and 30
    // for 4, 3 and 2 encoders.
    for (uint64_t encoders = Encoders(settings); encoders > 1; --encoders) {
        const uint64_t queued = std::min<uint64_t>(settings.queuedFrames, framesPerEncoder * encoders);
        if (BytesOf(queued, encoders, frameBytes) <= kPipelineBytes) {
            SetEncoders(settings, static_cast<unsigned>(encoders));
            settings.queuedFrames = static_cast<unsigned>(queued);
            return settings;
        }
    }
    SetEncoders(settings, 1);
    // One encoder adds nothing to the sum, so the whole limit goes to frames; one frame is allowed
    // even if it alone exceeds the limit.
    const uint64_t fitting = std::max<uint64_t>(kPipelineBytes / std::max<uint64_t>(frameBytes, 1), 1);
    settings.queuedFrames = static_cast<unsigned>(
        std::min<uint64_t>({settings.queuedFrames, framesPerEncoder, fitting}));
    return settings;
}

bool StretchesFitPipelineBytes(int64_t stretchFrames, uint64_t frameBytes) {
    constexpr uint64_t kEncoders = 2;
    return BytesOf(kEncoders * static_cast<uint64_t>(std::max<int64_t>(stretchFrames, 1)), kEncoders, frameBytes) <=
           kPipelineBytes;
}

unsigned PicturesAheadWithin(unsigned wanted, uint64_t pictureBytes) {
    const uint64_t fitting = kPicturesAheadBytes / std::max<uint64_t>(pictureBytes, 1);
    // Raising wanted to 1 keeps the clamp's bounds in order, so the answer is at least 1 even for
    // a wanted of 0.
    return static_cast<unsigned>(std::clamp<uint64_t>(fitting, 1, std::max(wanted, 1u)));
}

}  // namespace tamo
