// CMakeMenu::MakeMenu: composes, encodes and writes every output frame.
#include "base/debug_trace.h"
#include "input/media_input.h"
#include "menu/menu_maker.h"
#include "menu/menu_video.h"
#include "menu/output_context.h"
#include "menu/progress.h"
#include "menu/task_pool.h"
#include "menu/thread_count.h"

namespace tamo {

namespace {

constexpr PaintCodes kMasterCodes = {code::kLoopMasterScalerCreate, code::kLoopMasterFrameAlloc,
                                     code::kLoopMasterPictureAlloc, code::kLoopMasterScale};
constexpr PaintCodes kOtherCodes = {code::kLoopOtherScalerCreate, code::kLoopOtherFrameAlloc,
                                    code::kLoopOtherPictureAlloc, code::kLoopOtherScale};

// What a worker made of one video for the next frame.
struct PreparedPicture {
    MenuVideo::Next next = MenuVideo::Next::Stopped;
    bool scaled = false;
};

}  // namespace

int CMakeMenu::MakeMenu() {
    m_threadCount = ResolveThreadCount(m_threads);
    const int result = SetUpOutput() != 0 ? RenderFrames() : 0;
    // The output frame belongs to this call; the output itself stays open
    // until the object goes.
    if (m_outContext) m_outContext->frame.reset();
    return result;
}

int CMakeMenu::RenderFrames() {
    MenuVideos videos;
    for (unsigned index = 0; index < m_videoCount; ++index) {
        videos.push_back(std::make_unique<MenuVideo>(m_videos[index].get(), m_videoRects[index],
                                                     index == 0 ? kMasterCodes : kOtherCodes));
        if (!videos.back()->Ready()) {
            Fail(code::kLoopPictureFrameAlloc);
            return 0;
        }
    }
    if (m_threadCount > 1) return RenderFramesThreaded(videos);
    return RenderFramesInOrder(videos);
}

double CMakeMenu::MenuLength() const {
    // A pass runs while frames written <= cut time x rate, so a menu that
    // runs its full length has floor(cut time x rate) + 1 frames.
    return static_cast<double>(m_cutTime) * static_cast<double>(m_frameRate);
}

PlanarPicture CMakeMenu::Background() const { return PlanesOf(*m_bkPicture, m_outWidth, m_outHeight); }

int CMakeMenu::RenderFramesInOrder(MenuVideos& videos) {
    const double menuLength = MenuLength();
    const PlanarPicture background = Background();
    int64_t framesWritten = 0;
    while (static_cast<double>(framesWritten) <= menuLength && !StopRequested()) {
        // Only a completed picture of video 1 makes a frame; a video that
        // has ended keeps its last picture in its rectangle, and a stop
        // request leaves the rest of this frame's videos as they are.
        const MenuVideo::Next first = videos[0]->DecodeNext(m_stop);
        if (first == MenuVideo::Next::Failed) return FailWith(*videos[0]);
        if (first != MenuVideo::Next::Picture) break;
        for (const std::unique_ptr<MenuVideo>& video : videos) {
            if (video != videos[0]) {
                const MenuVideo::Next next = video->DecodeNext(m_stop);
                if (next == MenuVideo::Next::Failed) return FailWith(*video);
                if (next != MenuVideo::Next::Picture) continue;
            }
            const int painted = video->PaintDecoded(background);
            video->ReleaseDecoded();
            if (painted == 0) {
                Fail(video->Error());
                return 0;
            }
        }
        if (EncodeFrame(framesWritten) == 0) return 0;
        ++framesWritten;
        ReportProgress(framesWritten, menuLength);
    }
    return FinishMenu();
}

int CMakeMenu::RenderFramesThreaded(MenuVideos& videos) {
    // Each video's next picture is decoded and scaled by a task of its own
    // while the frame before it is encoded; the pictures are painted here,
    // in video order, so the frames are the same as without workers.
    std::vector<PreparedPicture> prepared(videos.size());
    const unsigned workers = std::min<unsigned>(static_cast<unsigned>(m_threadCount) - 1, m_videoCount);
    TaskPool pool(workers, [this, &videos, &prepared](unsigned index) {
        MenuVideo& video = *videos[index];
        PreparedPicture& picture = prepared[index];
        picture.next = video.DecodeNext(m_stop);
        picture.scaled = picture.next == MenuVideo::Next::Picture && video.ScaleDecoded() != 0;
        video.ReleaseDecoded();
    });
    const double menuLength = MenuLength();
    const PlanarPicture background = Background();
    int64_t framesWritten = 0;
    bool more = menuLength >= 0.0 && !StopRequested();
    if (more) {
        pool.Start(m_videoCount);
        pool.Finish();
    }
    while (more && prepared[0].next == MenuVideo::Next::Picture) {
        for (unsigned index = 0; index < m_videoCount; ++index) {
            if (prepared[index].next == MenuVideo::Next::Failed) return FailWith(*videos[index]);
            if (prepared[index].next != MenuVideo::Next::Picture) continue;
            if (!prepared[index].scaled) {
                Fail(videos[index]->Error());
                return 0;
            }
            videos[index]->PasteScaled(background);
        }
        if (CopyForEncoder(framesWritten) == 0) return 0;
        // The background is free once copied: the next pictures are made
        // while this frame is encoded.
        more = static_cast<double>(framesWritten + 1) <= menuLength && !StopRequested();
        if (more) pool.Start(m_videoCount);
        if (SendToEncoder(m_outContext->frame.get()) == 0) return 0;
        ++framesWritten;
        ReportProgress(framesWritten, menuLength);
        if (more) pool.Finish();
    }
    if (more && prepared[0].next == MenuVideo::Next::Failed) return FailWith(*videos[0]);
    return FinishMenu();
}

int CMakeMenu::FailWith(const MenuVideo& video) {
    Fail(video.Error());
    return 0;
}

void CMakeMenu::ReportProgress(int64_t framesWritten, double menuLength) {
    m_progress.store(ProgressAfter(framesWritten, menuLength), std::memory_order_relaxed);
}

int CMakeMenu::FinishMenu() {
    // Pictures the encoder still holds go into the file before the trailer.
    if (SendToEncoder(nullptr) == 0) return 0;
    if (av_write_trailer(m_outContext->format) < 0) {
        DebugTrace("av_write_frame....err");
        Fail(code::kLoopWriteFrame);
        return 0;
    }
    m_progress.store(100, std::memory_order_relaxed);
    DebugTrace("CMakeMenu::MakeMenu....out");
    return 1;
}

}  // namespace tamo
