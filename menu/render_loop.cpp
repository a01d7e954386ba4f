// CMakeMenu::MakeMenu: composes, encodes and writes every output frame.
#include "api/debug_trace.h"
#include "input/media_input.h"
#include "menu/make_menu.h"
#include "menu/output_context.h"
#include "menu/progress.h"
#include "menu/thread_count.h"

namespace tamo {

int CMakeMenu::MakeMenu() {
    m_threadCount = ResolveThreadCount(m_threads);
    const int result = SetUpOutput() != 0 ? RenderFrames() : 0;
    // The output frame belongs to this call; the output itself stays open
    // until the object goes.
    if (m_outContext) m_outContext->frame.reset();
    return result;
}

int CMakeMenu::RenderFrames() {
    // A pass runs while frames written <= cut time x rate, so a menu that
    // runs its full length has floor(cut time x rate) + 1 frames.
    const double menuLength = static_cast<double>(m_cutTime) * static_cast<double>(m_frameRate);
    FramePtr picture(av_frame_alloc());
    if (!picture) {
        Fail(code::kLoopPictureFrameAlloc);
        return 0;
    }
    MediaInput& master = *m_videos[0];
    int64_t framesWritten = 0;
    while (static_cast<double>(framesWritten) <= menuLength && !StopRequested()) {
        // One step of video 1 per pass; only a completed picture makes a frame.
        const MediaInput::Step step = master.NextVideoStep(picture.get());
        if (step == MediaInput::Step::EndOfInput) break;
        if (step != MediaInput::Step::Picture) continue;
        const int painted = PaintPicture(1, picture.get());
        av_frame_unref(picture.get());
        if (painted == 0 || PaintOtherVideos(picture.get()) == 0) return 0;
        if (EncodeFrame(framesWritten) == 0) return 0;
        ++framesWritten;
        ReportProgress(framesWritten, menuLength);
    }
    return FinishMenu();
}

int CMakeMenu::PaintOtherVideos(AVFrame* picture) {
    for (unsigned videoNumber = 2; videoNumber <= m_videoCount; ++videoNumber) {
        if (PaintNextPictureOf(videoNumber, picture) == 0) return 0;
    }
    return 1;
}

int CMakeMenu::PaintNextPictureOf(unsigned videoNumber, AVFrame* picture) {
    MediaInput& video = *m_videos[videoNumber - 1];
    // A video that has ended keeps its last picture in its rectangle; a stop
    // request leaves the rest of this frame's videos as they are.
    while (!StopRequested()) {
        const MediaInput::Step step = video.NextVideoStep(picture);
        if (step == MediaInput::Step::EndOfInput) return 1;
        if (step != MediaInput::Step::Picture) continue;
        const int painted = PaintPicture(videoNumber, picture);
        av_frame_unref(picture);
        return painted;
    }
    return 1;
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
