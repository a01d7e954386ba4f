// A menu rendered by several threads at once. Every thread takes whatever
// work is ready, in this order: writing the packets that are next in the
// file, composing the next frame, encoding, and decoding and scaling a
// video's next picture. Pictures are made a few frames ahead of the frame
// that paints them, and composed frames wait in a short queue for their
// encoder, so no step waits for all the others at every frame. Frames are
// still composed one at a time and in order, so they are the frames that the
// calling thread alone would compose.
//
// The encode is either one encoder for the whole menu, or stretches of whole
// GOPs coded several at once and their packets written in order: each by a
// fresh encoder of its own, or by one of a few lasting encoders, each of
// which codes every n-th stretch.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/av_ptr.h"
#include "menu/kept_scaler.h"
#include "menu/menu_video.h"
#include "menu/output_context.h"
#include "menu/paste.h"
#include "base/result_codes.h"

namespace tamo {

class RenderPipeline {
public:
    struct Settings {
        unsigned threads = 1;        // in all, the calling thread included
        int64_t frameLimit = 0;      // the most frames the menu has
        int64_t stretchFrames = 0;   // frames per encoder; 0: the output's encoder for all
        unsigned queuedFrames = 1;   // composed frames that may wait for an encoder
        unsigned openEncoders = 1;   // stretch encoders open at once
        unsigned picturesAhead = 1;  // pictures a video may have ready ahead
        unsigned lastingEncoders = 0;  // encoders for every n-th stretch each; 0: one per stretch
    };
    using Progress = std::function<void(int64_t framesWritten)>;

    RenderPipeline(const Settings& settings, std::vector<std::unique_ptr<MenuVideo>>& videos,
                   const PlanarPicture& background, OutputContext& output, const std::atomic<int32_t>& stop,
                   Progress progress);
    ~RenderPipeline();
    RenderPipeline(const RenderPipeline&) = delete;
    RenderPipeline& operator=(const RenderPipeline&) = delete;

    // Renders on this thread and the workers until every frame is written or
    // something fails: 0, or the code of the first failure in frame and
    // video order. Afterwards no worker runs.
    ResultCode Run();

private:
    // A picture is decoded on its video's lane, one after the other, then
    // scaled on any thread: pictures of one video are scaled several at once,
    // each slot with a scaler of its own.
    enum class SlotState { Empty, Decoded, Scaling, Ready };
    struct Prepared {
        MenuVideo::Next next = MenuVideo::Next::Stopped;
        bool scaled = false;
        ResultCode error = 0;
        FramePtr picture;
        SlotState state = SlotState::Empty;
        FramePtr decoded;    // while Decoded or Scaling
        KeptScaler scaler;
    };
    struct Lane {
        std::vector<Prepared> slots;  // a ring, picture n in slot n % size
        int64_t produced = 0;         // pictures decoded
        int64_t consumed = 0;
        bool busy = false;
        bool done = false;  // no picture after the last one made
        unsigned lastWorker = 0;
    };
    struct Stretch {
        int64_t firstFrame = 0;
        CodecContextPtr own;              // a fresh encoder's; null for the output's encoder
        AVCodecContext* encoder = nullptr;
        size_t coder = 0;                 // the lasting encoder that codes it
        int64_t coderStart = 0;           // its first frame's time on that encoder
        int64_t packetsBack = 0;          // packets its encoder has given back
        std::deque<FramePtr> frames;      // composed, not yet sent
        bool busy = false;
        bool inputEnded = false;          // its last frame is composed
        bool drained = false;
        bool discarded = false;           // left out after a stop
        int64_t composed = 0;             // frames composed for it
        int64_t sent = 0;                 // frames handed to its encoder
        std::vector<PacketPtr> packets;   // encoded, not yet written
    };
    // A lasting encoder: it codes its stretches one after the other, on a
    // time line of its own, and gives a stretch's last packets back only when
    // the frames of its next stretch go in, or when it is drained.
    struct Coder {
        CodecContextPtr encoder;
        bool busy = false;
        bool open = false;     // opened and not yet drained
        int64_t framesIn = 0;  // frames sent to it: its own time
    };
    enum class Work { Exit, Wait, Write, Compose, Encode, Prepare, Scale };
    struct Job {
        Work work = Work::Wait;
        size_t index = 0;
        size_t slot = 0;  // Scale: which of the lane's slots
    };

    void Loop(unsigned worker);  // 0 is the calling thread
    void RunJob(std::unique_lock<std::mutex>& lock, const Job& job);
    static constexpr unsigned kAnyWorker = ~0u;
    Job PickJob(unsigned worker) const;
    Job TakeJob(unsigned worker);
    void WakeForMoreWork();
    bool FinishedOrFailed() const;
    void Fail(ResultCode code);
    bool CanCompose() const;
    bool CanEncode(const Stretch& stretch) const;
    bool CanPrepare(const Lane& lane) const;
    // The first of the lane's slots, from the next frame's on, that waits to
    // be scaled; the slots' count when none does.
    size_t SlotToScale(const Lane& lane) const;
    Prepared& SlotOf(Lane& lane, int64_t picture) const;
    void Write(std::unique_lock<std::mutex>& lock);
    void DropWrittenStretches();
    void ReportFramesSent();
    void Compose(std::unique_lock<std::mutex>& lock);
    void EndComposing();
    void ApplyStop();
    FramePtr NewFrame();
    void Encode(std::unique_lock<std::mutex>& lock, size_t index);
    bool CanEncodeLasting(size_t index) const;
    bool IsLastOfCoder(size_t index) const;
    void EncodeLasting(std::unique_lock<std::mutex>& lock, size_t index);
    bool TakeBackPackets(size_t coder, std::vector<PacketPtr>& packets);
    void EndCompleteStretches();
    void Prepare(std::unique_lock<std::mutex>& lock, size_t index);
    void Scale(std::unique_lock<std::mutex>& lock, size_t index, size_t slot);
    Stretch& StretchOf(int64_t frame);

    const Settings m_settings;
    std::vector<std::unique_ptr<MenuVideo>>& m_videos;
    const PlanarPicture m_background;
    OutputContext& m_output;
    const std::atomic<int32_t>& m_stop;
    Progress m_progress;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    unsigned m_waiting = 0;
    std::vector<Lane> m_lanes;
    std::deque<std::unique_ptr<Stretch>> m_stretches;  // from the one being written on
    std::vector<Coder> m_coders;
    int64_t m_nextFrame = 0;       // the next frame to compose
    bool m_composing = false;
    bool m_composed = false;       // no frame after the last one composed
    bool m_stopApplied = false;
    unsigned m_queued = 0;         // composed frames not yet encoded
    unsigned m_openEncoders = 0;
    bool m_writing = false;
    int64_t m_framesBeforeFront = 0;  // frames of the stretches written and gone
    int64_t m_framesReported = 0;
    ResultCode m_error = 0;
    std::vector<std::thread> m_threads;
    // Planes of composed frames, used again once their encoder is done.
    struct PoolFreer {
        void operator()(AVBufferPool* pool) const { av_buffer_pool_uninit(&pool); }
    };
    std::unique_ptr<AVBufferPool, PoolFreer> m_framePool;
    int m_frameLineSizes[4] = {0, 0, 0, 0};
    size_t m_framePlaneOffsets[3] = {0, 0, 0};
    int m_frameSize = 0;
};

}  // namespace tamo
