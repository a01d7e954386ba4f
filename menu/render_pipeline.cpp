#include "menu/render_pipeline.h"

#include <climits>
#include <exception>
#include <utility>

#include "base/debug_trace.h"
#include "menu/segment_encoder.h"
#include "platform/floating_point_guard.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/macros.h>
}

namespace tamo {

RenderPipeline::RenderPipeline(const Settings& settings, std::vector<std::unique_ptr<MenuVideo>>& videos,
                               const PlanarPicture& background, OutputContext& output,
                               const std::atomic<int32_t>& stop, Progress progress)
    : m_settings(settings),
      m_videos(videos),
      m_background(background),
      m_output(output),
      m_stop(stop),
      m_progress(std::move(progress)),
      m_lanes(videos.size()),
      m_coders(settings.lastingEncoders) {
    for (Lane& lane : m_lanes) lane.slots.resize(settings.picturesAhead > 0 ? settings.picturesAhead : 1);
    // One buffer holds a frame's three planes, each line aligned as
    // av_frame_get_buffer would align it.
    const int width = background.width;
    const int height = background.height;
    if (av_image_fill_linesizes(m_frameLineSizes, AV_PIX_FMT_YUV420P, FFALIGN(width, 64)) >= 0) {
        const int chromaHeight = (height + 1) / 2;
        m_framePlaneOffsets[1] = static_cast<size_t>(m_frameLineSizes[0]) * height;
        m_framePlaneOffsets[2] = m_framePlaneOffsets[1] + static_cast<size_t>(m_frameLineSizes[1]) * chromaHeight;
        const size_t size = m_framePlaneOffsets[2] + static_cast<size_t>(m_frameLineSizes[2]) * chromaHeight + 64;
        if (size < static_cast<size_t>(INT_MAX)) {
            m_frameSize = static_cast<int>(size);
            m_framePool.reset(av_buffer_pool_init(static_cast<size_t>(m_frameSize), nullptr));
        }
    }
}

FramePtr RenderPipeline::NewFrame() {
    FramePtr frame(av_frame_alloc());
    if (!frame || !m_framePool) return nullptr;
    frame->buf[0] = av_buffer_pool_get(m_framePool.get());
    if (frame->buf[0] == nullptr) return nullptr;
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = m_background.width;
    frame->height = m_background.height;
    // The pool's buffers are aligned as av_malloc aligns.
    for (int plane = 0; plane < 3; ++plane) {
        frame->data[plane] = frame->buf[0]->data + m_framePlaneOffsets[plane];
        frame->linesize[plane] = m_frameLineSizes[plane];
    }
    return frame;
}

RenderPipeline::~RenderPipeline() {
    // Left early (an allocation in Run that threw): the workers stop.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_error == 0) m_error = code::kMakeOutOfMemory;
        m_wake.notify_all();
    }
    for (std::thread& thread : m_threads) {
        if (thread.joinable()) thread.join();
    }
}

ResultCode RenderPipeline::Run() {
    const unsigned workers = m_settings.threads > 1 ? m_settings.threads - 1 : 0;
    m_threads.reserve(workers);
    for (unsigned index = 0; index < workers; ++index) {
        // A thread the system refuses is done without; the others, and this
        // one, do its share.
        try {
            m_threads.emplace_back([this, index] {
                // A new thread's floating-point state is the system's, not the caller's guarded one.
                const platform::FloatingPointGuard floatingPoint;
                Loop(index + 1);
            });
        } catch (const std::exception&) {
            break;
        }
    }
    Loop(0);
    for (std::thread& thread : m_threads) thread.join();
    m_threads.clear();
    return m_error;
}

bool RenderPipeline::FinishedOrFailed() const {
    return m_error != 0 || (m_composed && !m_composing && !m_writing && m_stretches.empty());
}

void RenderPipeline::Fail(ResultCode code) {
    if (m_error == 0) m_error = code;
    m_wake.notify_all();
}

void RenderPipeline::Loop(unsigned worker) {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        const Job job = TakeJob(worker);
        if (job.work == Work::Exit) break;
        if (job.work == Work::Wait) {
            ++m_waiting;
            m_wake.wait(lock);
            --m_waiting;
            continue;
        }
        // Memory that runs out in a job ends the menu as it would on the
        // calling thread alone; nothing may leave a worker's thread.
        try {
            RunJob(lock, job);
        } catch (const std::exception&) {
            if (!lock.owns_lock()) lock.lock();
            Fail(code::kMakeOutOfMemory);
        }
        // What this job made ready is taken by this thread first; TakeJob
        // wakes another for what is left.
    }
    m_wake.notify_all();
}

void RenderPipeline::RunJob(std::unique_lock<std::mutex>& lock, const Job& job) {
    switch (job.work) {
    case Work::Write:
        Write(lock);
        break;
    case Work::Compose:
        Compose(lock);
        break;
    case Work::Encode:
        if (m_coders.empty()) {
            Encode(lock, job.index);
        } else {
            EncodeLasting(lock, job.index);
        }
        break;
    case Work::Prepare:
        Prepare(lock, job.index);
        break;
    case Work::Scale:
        Scale(lock, job.index, job.slot);
        break;
    default:
        break;
    }
}

bool RenderPipeline::CanCompose() const {
    if (m_composing || m_composed || m_queued >= m_settings.queuedFrames) return false;
    for (const Lane& lane : m_lanes) {
        if (lane.produced == lane.consumed) return false;
        const size_t next = static_cast<size_t>(lane.consumed % static_cast<int64_t>(lane.slots.size()));
        if (lane.slots[next].state != SlotState::Ready) return false;
    }
    const bool newStretch = m_stretches.empty() ||
                            (m_settings.stretchFrames > 0 &&
                             m_nextFrame >= m_stretches.back()->firstFrame + m_settings.stretchFrames);
    return !newStretch || m_openEncoders < m_settings.openEncoders;
}

bool RenderPipeline::CanEncode(const Stretch& stretch) const {
    return !stretch.busy && !stretch.drained && (!stretch.frames.empty() || stretch.inputEnded);
}

bool RenderPipeline::CanPrepare(const Lane& lane) const {
    return !lane.busy && !lane.done && !m_composed && lane.produced < m_settings.frameLimit &&
           lane.produced - lane.consumed < static_cast<int64_t>(lane.slots.size());
}

size_t RenderPipeline::SlotToScale(const Lane& lane) const {
    const auto size = static_cast<int64_t>(lane.slots.size());
    if (m_composed) return lane.slots.size();
    for (int64_t picture = lane.consumed; picture < lane.produced; ++picture) {
        const size_t slot = static_cast<size_t>(picture % size);
        if (lane.slots[slot].state == SlotState::Decoded) return slot;
    }
    return lane.slots.size();
}

RenderPipeline::Prepared& RenderPipeline::SlotOf(Lane& lane, int64_t picture) const {
    return lane.slots[static_cast<size_t>(picture % static_cast<int64_t>(lane.slots.size()))];
}

RenderPipeline::Job RenderPipeline::PickJob(unsigned worker) const {
    if (FinishedOrFailed()) return {Work::Exit, 0};
    // Writing first: it frees memory and moves the progress on; composing
    // next, since every later step waits for it.
    if (!m_writing && !m_stretches.empty() && !m_stretches.front()->packets.empty()) return {Work::Write, 0};
    if (CanCompose()) return {Work::Compose, 0};
    // A picture the next frame waits for to be scaled.
    for (size_t index = 0; index < m_lanes.size(); ++index) {
        const Lane& lane = m_lanes[index];
        const size_t slot = SlotToScale(lane);
        if (slot < lane.slots.size() && static_cast<int64_t>(slot) == lane.consumed % static_cast<int64_t>(lane.slots.size())) {
            return {Work::Scale, index, slot};
        }
    }
    // A picture the next frame waits for; then the earliest stretch's
    // frames; then the video with the fewest pictures ready.
    // Of equally needed videos, one this thread decoded last: its decoder
    // is still in this processor's cache.
    size_t best = m_lanes.size();
    bool blocking = false;
    const auto need = [this, worker](const Lane& lane) {
        return (lane.produced - lane.consumed) * 2 + (lane.lastWorker == worker ? 0 : 1);
    };
    for (size_t index = 0; index < m_lanes.size(); ++index) {
        const Lane& lane = m_lanes[index];
        if (!CanPrepare(lane)) continue;
        if (best == m_lanes.size() || need(lane) < need(m_lanes[best])) best = index;
        if (lane.produced == lane.consumed) blocking = true;
    }
    size_t stretch = m_stretches.size();
    const bool lasting = !m_coders.empty();
    for (size_t index = 0; index < m_stretches.size(); ++index) {
        if (lasting ? CanEncodeLasting(index) : CanEncode(*m_stretches[index])) {
            stretch = index;
            break;
        }
    }
    if (best < m_lanes.size() && blocking) return {Work::Prepare, best};
    if (stretch < m_stretches.size()) return {Work::Encode, stretch};
    // Pictures further ahead: scaled before more are decoded.
    for (size_t index = 0; index < m_lanes.size(); ++index) {
        const size_t slot = SlotToScale(m_lanes[index]);
        if (slot < m_lanes[index].slots.size()) return {Work::Scale, index, slot};
    }
    if (best < m_lanes.size()) return {Work::Prepare, best};
    return {Work::Wait, 0};
}

void RenderPipeline::ApplyStop() {
    // The file ends where the frames handed to encoders stop following each
    // other from the first, which is what the progress has counted: those
    // stretches are finished, frames still waiting in them are not coded,
    // and every later stretch is left out. So it ends soon, without a gap.
    m_stopApplied = true;
    if (!m_composing) EndComposing();
    bool kept = true;
    for (const std::unique_ptr<Stretch>& stretch : m_stretches) {
        if (!kept) {
            stretch->discarded = true;
            stretch->packets.clear();
        }
        // Every frame of it taken by an encoder, the last perhaps still in hand.
        kept = kept && stretch->inputEnded && stretch->frames.empty();
        m_queued -= static_cast<unsigned>(stretch->frames.size());
        stretch->frames.clear();
        stretch->inputEnded = true;
    }
    ReportFramesSent();
    if (!m_coders.empty()) EndCompleteStretches();
}

RenderPipeline::Job RenderPipeline::TakeJob(unsigned worker) {
    if (!m_stopApplied && m_stop.load(std::memory_order_relaxed) != 0) ApplyStop();
    const Job job = PickJob(worker);
    switch (job.work) {
    case Work::Write:
        m_writing = true;
        break;
    case Work::Compose:
        m_composing = true;
        break;
    case Work::Encode:
        m_stretches[job.index]->busy = true;
        if (!m_coders.empty()) m_coders[m_stretches[job.index]->coder].busy = true;
        break;
    case Work::Prepare:
        m_lanes[job.index].busy = true;
        m_lanes[job.index].lastWorker = worker;
        break;
    case Work::Scale:
        m_lanes[job.index].slots[job.slot].state = SlotState::Scaling;
        break;
    default:
        return job;
    }
    WakeForMoreWork();
    return job;
}

void RenderPipeline::WakeForMoreWork() {
    // A waiting thread is woken only for work that is there for it.
    if (m_waiting > 0 && PickJob(kAnyWorker).work != Work::Wait) m_wake.notify_one();
}

void RenderPipeline::Write(std::unique_lock<std::mutex>& lock) {
    std::vector<PacketPtr> packets = std::move(m_stretches.front()->packets);
    m_stretches.front()->packets.clear();
    lock.unlock();
    const AVRational encoderBase = m_output.encoder->time_base;
    bool written = true;
    for (PacketPtr& packet : packets) {
        av_packet_rescale_ts(packet.get(), encoderBase, m_output.stream->time_base);
        packet->stream_index = m_output.stream->index;
        if (av_interleaved_write_frame(m_output.format, packet.get()) < 0) {
            written = false;
            break;
        }
    }
    lock.lock();
    m_writing = false;
    if (!written) {
        DebugTrace("av_write_frame....err");
        Fail(code::kLoopWriteFrame);
        return;
    }
    DropWrittenStretches();
}

void RenderPipeline::DropWrittenStretches() {
    // A stretch whose encoder gave no packet at all goes here too. One left
    // out after a stop wrote nothing, so its frames count for nothing.
    while (!m_stretches.empty() && m_stretches.front()->drained && m_stretches.front()->packets.empty()) {
        if (!m_stretches.front()->discarded) m_framesBeforeFront += m_stretches.front()->sent;
        m_stretches.pop_front();
    }
}

void RenderPipeline::ReportFramesSent() {
    // Progress counts the frames handed to an encoder, as on one thread, but
    // only those that follow each other from the first: a later stretch's
    // count once every frame before it is in.
    int64_t frames = m_framesBeforeFront;
    for (const std::unique_ptr<Stretch>& stretch : m_stretches) {
        if (stretch->discarded) break;
        frames += stretch->sent;
        if (!stretch->inputEnded || stretch->sent < stretch->composed) break;
    }
    if (frames > m_framesReported) {
        m_framesReported = frames;
        m_progress(frames);
    }
}

void RenderPipeline::EndComposing() {
    m_composed = true;
    if (!m_stretches.empty()) m_stretches.back()->inputEnded = true;
    ReportFramesSent();
    // Stretches waiting for a next one of their encoder wait no more.
    if (!m_coders.empty()) EndCompleteStretches();
}

RenderPipeline::Stretch& RenderPipeline::StretchOf(int64_t frame) {
    const int64_t length = m_settings.stretchFrames;
    if (m_stretches.empty() || (length > 0 && frame >= m_stretches.back()->firstFrame + length)) {
        auto stretch = std::make_unique<Stretch>();
        stretch->firstFrame = frame;
        if (!m_coders.empty()) {
            // Every n-th stretch to the same lasting encoder.
            stretch->coder = static_cast<size_t>(frame / length % static_cast<int64_t>(m_coders.size()));
        } else if (frame == 0) {
            // The output's encoder, opened with the file, codes the first stretch.
            stretch->encoder = m_output.encoder.get();
        }
        m_stretches.push_back(std::move(stretch));
        ++m_openEncoders;
    }
    return *m_stretches.back();
}

void RenderPipeline::Compose(std::unique_lock<std::mutex>& lock) {
    const int64_t frameNumber = m_nextFrame;
    const size_t slot = static_cast<size_t>(frameNumber % static_cast<int64_t>(m_lanes[0].slots.size()));
    lock.unlock();
    // The pictures of this frame are this thread's until it hands them back.
    // A video that cannot go on fails the menu, video 1's first.
    const Prepared& first = m_lanes[0].slots[slot];
    const bool stopped = m_stop.load(std::memory_order_relaxed) != 0;
    ResultCode failure = !stopped && first.next == MenuVideo::Next::Failed ? first.error : 0;
    bool ends = stopped || first.next != MenuVideo::Next::Picture;
    FramePtr frame;
    for (size_t index = 0; !ends && index < m_lanes.size(); ++index) {
        const Prepared& picture = m_lanes[index].slots[slot];
        if (picture.next == MenuVideo::Next::Failed) {
            failure = picture.error;
            break;
        }
        if (picture.next != MenuVideo::Next::Picture) continue;
        if (!picture.scaled) {
            failure = picture.error;
            break;
        }
        m_videos[index]->PasteScaledPicture(*picture.picture, m_background);
    }
    if (!ends && failure == 0) {
        // A picture of its own for the encoder, which may keep it while the
        // background is painted again.
        frame = NewFrame();
        if (!frame) {
            failure = code::kLoopOutputCopy;
        } else {
            const uint8_t* planes[4] = {m_background.planes[0], m_background.planes[1], m_background.planes[2],
                                        nullptr};
            av_image_copy(frame->data, frame->linesize, planes, m_background.lineSizes, AV_PIX_FMT_YUV420P,
                          m_background.width, m_background.height);
            // Constant frame rate: frame k is shown at k in the encoder's time base.
            frame->pts = frameNumber;
        }
    }
    lock.lock();
    m_composing = false;
    if (failure != 0) {
        Fail(failure);
        return;
    }
    if (ends || m_stopApplied) {
        EndComposing();
        return;
    }
    for (Lane& lane : m_lanes) {
        SlotOf(lane, lane.consumed).state = SlotState::Empty;
        ++lane.consumed;
    }
    Stretch& stretch = StretchOf(frameNumber);
    stretch.frames.push_back(std::move(frame));
    ++stretch.composed;
    ++m_queued;
    ++m_nextFrame;
    if (m_settings.stretchFrames > 0 && m_nextFrame == stretch.firstFrame + m_settings.stretchFrames) {
        stretch.inputEnded = true;
    }
    if (m_nextFrame >= m_settings.frameLimit) EndComposing();
}

void RenderPipeline::Encode(std::unique_lock<std::mutex>& lock, size_t index) {
    Stretch& stretch = *m_stretches[index];
    // A frame at a time: the packets reach the file, and a stop reaches the
    // encoder, a frame after they could.
    std::deque<FramePtr> frames;
    if (!stretch.frames.empty()) {
        frames.push_back(std::move(stretch.frames.front()));
        stretch.frames.pop_front();
    }
    const bool drain = stretch.inputEnded && stretch.frames.empty();
    const bool discarded = stretch.discarded;
    const auto taken = static_cast<unsigned>(frames.size());
    lock.unlock();
    // A stretch is this thread's while it is busy.
    ResultCode failure = 0;
    if (stretch.encoder == nullptr && !frames.empty()) {
        stretch.own = OpenStretchEncoder(*m_output.encoder, failure);
        stretch.encoder = stretch.own.get();
    }
    std::vector<PacketPtr> packets;
    for (FramePtr& frame : frames) {
        if (failure != 0) break;
        failure = EncodeToPackets(*stretch.encoder, frame.get(), packets);
        frame.reset();
    }
    // A fresh encoder gives its first packet the time of a picture before
    // the stretch only once it has seen a second frame: alone, that packet
    // would come a frame's time late. Its packets get their times as one
    // encoder of the whole menu gives them instead.
    const int reorderDelay = stretch.own && stretch.own->has_b_frames > 0 ? 1 : 0;
    const bool restamp = static_cast<bool>(stretch.own);
    if (failure == 0 && drain && stretch.encoder != nullptr) {
        if (!discarded) failure = EncodeToPackets(*stretch.encoder, nullptr, packets);
        stretch.own.reset();
        stretch.encoder = nullptr;
    }
    frames.clear();
    lock.lock();
    stretch.busy = false;
    m_queued -= taken;
    if (failure != 0) {
        Fail(failure);
        return;
    }
    // A stretch left out after a stop keeps nothing it coded.
    if (!stretch.discarded) {
        for (PacketPtr& packet : packets) {
            if (restamp) packet->dts = StretchPacketTime(stretch.firstFrame, stretch.packetsBack, reorderDelay);
            ++stretch.packetsBack;
            stretch.packets.push_back(std::move(packet));
        }
    }
    stretch.sent += taken;
    ReportFramesSent();
    if (drain) {
        stretch.drained = true;
        --m_openEncoders;
        DropWrittenStretches();
    }
}

bool RenderPipeline::IsLastOfCoder(size_t index) const {
    // Once no stretch is to come, the last that its encoder has frames of:
    // a later one left out after a stop, with none sent, does not count.
    if (!m_composed) return false;
    for (size_t later = index + 1; later < m_stretches.size(); ++later) {
        const Stretch& after = *m_stretches[later];
        if (after.coder == m_stretches[index]->coder && (after.sent > 0 || !after.frames.empty())) return false;
    }
    return true;
}

bool RenderPipeline::CanEncodeLasting(size_t index) const {
    const Stretch& stretch = *m_stretches[index];
    if (stretch.busy || stretch.drained || m_coders[stretch.coder].busy) return false;
    // An encoder's stretches go in one after the other.
    for (size_t earlier = 0; earlier < index; ++earlier) {
        const Stretch& before = *m_stretches[earlier];
        if (before.coder == stretch.coder && (!before.inputEnded || !before.frames.empty())) return false;
    }
    if (!stretch.frames.empty()) return true;
    // Drained after the last frame it will ever have.
    return stretch.inputEnded && m_coders[stretch.coder].open && IsLastOfCoder(index);
}

void RenderPipeline::EncodeLasting(std::unique_lock<std::mutex>& lock, size_t index) {
    Stretch& stretch = *m_stretches[index];
    Coder& coder = m_coders[stretch.coder];
    FramePtr frame;
    if (!stretch.frames.empty()) {
        frame = std::move(stretch.frames.front());
        stretch.frames.pop_front();
    }
    const bool drain = stretch.frames.empty() && stretch.inputEnded && IsLastOfCoder(index);
    const unsigned taken = frame ? 1 : 0;
    if (taken != 0 && stretch.sent == 0) stretch.coderStart = coder.framesIn;
    const int64_t encoderTime = coder.framesIn;
    coder.framesIn += taken;
    lock.unlock();
    // The encoder is this thread's while its coder is busy.
    ResultCode failure = 0;
    if (!coder.encoder && frame) {
        coder.encoder = OpenLastingStretchEncoder(*m_output.encoder, stretch.firstFrame == 0, failure);
    }
    std::vector<PacketPtr> packets;
    if (failure == 0 && frame) {
        frame->pts = encoderTime;
        failure = EncodeToPackets(*coder.encoder, frame.get(), packets);
        frame.reset();
    }
    if (drain && coder.encoder) {
        if (failure == 0) failure = EncodeToPackets(*coder.encoder, nullptr, packets);
        coder.encoder.reset();
    }
    lock.lock();
    stretch.busy = false;
    coder.busy = false;
    coder.open = coder.encoder != nullptr;
    m_queued -= taken;
    stretch.sent += taken;
    if (failure == 0 && !TakeBackPackets(stretch.coder, packets)) failure = code::kLoopEncode;
    if (failure != 0) {
        Fail(failure);
        return;
    }
    ReportFramesSent();
    EndCompleteStretches();
}

bool RenderPipeline::TakeBackPackets(size_t coder, std::vector<PacketPtr>& packets) {
    // A packet belongs to the stretch whose frames took its time on the
    // encoder; its times go back to the stream's, and a GOP's header gets the
    // time code of the frame that starts it.
    for (PacketPtr& packet : packets) {
        Stretch* owner = nullptr;
        for (const std::unique_ptr<Stretch>& stretch : m_stretches) {
            if (stretch->coder == coder && !stretch->drained && packet->pts >= stretch->coderStart &&
                packet->pts < stretch->coderStart + stretch->sent) {
                owner = stretch.get();
                break;
            }
        }
        if (owner == nullptr) return false;
        const int64_t coded = owner->packetsBack++;
        if (owner->discarded) continue;
        packet->pts = owner->firstFrame + (packet->pts - owner->coderStart);
        // In coding order, one picture's time apart, the first a picture
        // before the stretch's first frame, as one encoder has them. The
        // stream's first keeps the time its encoder gave it, which is its
        // own time when no second frame follows.
        const bool streamStart = owner->firstFrame == 0 && coded == 0 && packet->dts != AV_NOPTS_VALUE;
        if (!streamStart) packet->dts = StretchPacketTime(owner->firstFrame, coded, 1);
        if (!SetGopTimeCode(*packet, m_output.encoder->framerate, packet->pts)) return false;
        owner->packets.push_back(std::move(packet));
    }
    return true;
}

void RenderPipeline::EndCompleteStretches() {
    // A stretch is done when all its frames went in and came back as
    // packets.
    for (const std::unique_ptr<Stretch>& each : m_stretches) {
        Stretch& stretch = *each;
        if (stretch.drained || stretch.busy || !stretch.inputEnded || !stretch.frames.empty() ||
            stretch.packetsBack != stretch.sent) {
            continue;
        }
        stretch.drained = true;
        --m_openEncoders;
    }
    DropWrittenStretches();
}

void RenderPipeline::Prepare(std::unique_lock<std::mutex>& lock, size_t index) {
    Lane& lane = m_lanes[index];
    MenuVideo& video = *m_videos[index];
    // The pictures of one video are made a few at a time while its decoder
    // is in this thread's cache, as long as there is room for them.
    for (;;) {
        Prepared& picture = SlotOf(lane, lane.produced);
        lock.unlock();
        picture.next = video.DecodeNext(m_stop);
        picture.error = video.Error();
        picture.scaled = false;
        // The slot takes the decoded picture over; the decoder goes on.
        const bool decoded = picture.next == MenuVideo::Next::Picture;
        if (decoded) {
            if (!picture.decoded) picture.decoded.reset(av_frame_alloc());
            if (picture.decoded) {
                av_frame_move_ref(picture.decoded.get(), video.DecodedPicture());
            } else {
                picture.error = code::kMakeOutOfMemory;
            }
        }
        video.ReleaseDecoded();
        lock.lock();
        ++lane.produced;
        const bool scalable = decoded && picture.decoded;
        picture.state = scalable ? SlotState::Decoded : SlotState::Ready;
        // After the end of video 1, or a picture that failed, nothing more
        // is needed of this video.
        const bool picture1Ended = index == 0 && picture.next != MenuVideo::Next::Picture;
        const bool failed = picture.next == MenuVideo::Next::Failed || (decoded && !scalable);
        if (picture1Ended || failed) lane.done = true;
        lane.busy = false;
        if (FinishedOrFailed()) return;
        if (!CanPrepare(lane)) {
            WakeForMoreWork();
            return;
        }
        lane.busy = true;
        WakeForMoreWork();
    }
}

void RenderPipeline::Scale(std::unique_lock<std::mutex>& lock, size_t index, size_t slot) {
    Lane& lane = m_lanes[index];
    Prepared& picture = lane.slots[slot];
    lock.unlock();
    // The slot is this thread's while it is Scaling.
    const ResultCode failure = m_videos[index]->ScalePicture(*picture.decoded, picture.scaler, picture.picture);
    av_frame_unref(picture.decoded.get());
    lock.lock();
    picture.scaled = failure == 0;
    if (failure != 0) {
        picture.error = failure;
        lane.done = true;
    }
    picture.state = SlotState::Ready;
}

}  // namespace tamo
