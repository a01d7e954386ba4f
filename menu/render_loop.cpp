// CMakeMenu::MakeMenu: composes, encodes and writes every output frame.
#include <cmath>

#include "base/debug_trace.h"
#include "input/media_input.h"
#include "menu/menu_maker.h"
#include "menu/menu_video.h"
#include "menu/output_context.h"
#include "menu/pipeline_budget.h"
#include "menu/progress.h"
#include "menu/render_pipeline.h"
#include "menu/segment_encoder.h"
#include "menu/thread_count.h"

namespace tamo {

namespace {

constexpr PaintCodes kMasterCodes = {code::kLoopMasterScalerCreate, code::kLoopMasterFrameAlloc,
                                     code::kLoopMasterPictureAlloc, code::kLoopMasterScale};
constexpr PaintCodes kOtherCodes = {code::kLoopOtherScalerCreate, code::kLoopOtherFrameAlloc,
                                    code::kLoopOtherPictureAlloc, code::kLoopOtherScale};

// With threads, every encoder codes this many GOPs; the first frame of each
// stretch starts a closed GOP.
constexpr int kGopsPerStretch = 1;
// Pictures of a video decoded and scaled ahead of the frame that paints them.
constexpr unsigned kPicturesAhead = 4;

}  // namespace

int CMakeMenu::MakeMenu() {
    m_threadCount = ResolveThreadCount(m_threads);
    const int result = SetUpOutput() != 0 ? RenderFrames() : 0;
    // The output frame belongs to this call; the output itself stays open
    // until the object goes.
    if (m_outContext) m_outContext->frame.reset();
    return result;
}

bool CMakeMenu::EncodesInStretches() const {
    // A limit of one encoder thread asks for the stream of one thread. Frames
    // too big for two encoders and their stretches' frames in the budget go
    // to the one encoder, on its threads.
    const AVCodecContext& encoder = *m_outContext->encoder;
    return m_threadCount > 1 && m_encoderThreadLimit != 1 && JoinsEncodedStretches(encoder.codec_id) &&
           StretchesFitPipelineBytes(static_cast<int64_t>(encoder.gop_size) * kGopsPerStretch,
                                     FrameBytes(m_outWidth, m_outHeight));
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
    RenderPipeline::Settings settings;
    settings.threads = static_cast<unsigned>(m_threadCount);
    const double menuLength = MenuLength();
    // Frames 0, 1, ... while the number is at most the length.
    settings.frameLimit = menuLength >= 0.0 ? static_cast<int64_t>(std::floor(menuLength)) + 1 : 0;
    // Several stretches are coded at once, the newest ones from frames that
    // wait in the queue; more queue than this buys little speed for the
    // memory of its frames and encoders.
    if (EncodesInStretches()) {
        settings.stretchFrames = static_cast<int64_t>(m_outContext->encoder->gop_size) * kGopsPerStretch;
        settings.queuedFrames = static_cast<unsigned>(settings.stretchFrames) * (settings.threads / 2 + 1);
        settings.openEncoders = settings.threads + 1;
        // An encoder that goes on from stretch to stretch keeps its rate
        // control warm, the more so the more stretches it codes: a quarter
        // of the threads are left to decoding and composing. A stretch is
        // done only once its encoder has the next one's first frame, so one
        // stretch more than there are encoders may be open.
        if (KeepsEncodersAcrossStretches(m_outContext->encoder->codec_id)) {
            settings.lastingEncoders = settings.threads - settings.threads / 4;
        }
    } else {
        settings.queuedFrames = 2 * settings.threads + 2;
        settings.openEncoders = 1;
    }
    // Held to a budget of bytes, so that big frames keep fewer of them.
    settings = WithinPipelineBytes(settings, FrameBytes(m_outWidth, m_outHeight));
    settings.picturesAhead = PicturesAheadWithin(kPicturesAhead, ScaledPictureBytes());
    RenderPipeline pipeline(settings, videos, Background(), *m_outContext, m_stop,
                            [this, menuLength](int64_t written) { ReportProgress(written, menuLength); });
    const ResultCode failure = pipeline.Run();
    if (failure != 0) {
        Fail(failure);
        return 0;
    }
    return WriteTrailer();
}

uint64_t CMakeMenu::ScaledPictureBytes() const {
    // One picture of every video, scaled to its rectangle.
    uint64_t bytes = 0;
    for (unsigned index = 0; index < m_videoCount; ++index) {
        bytes += FrameBytes(m_videoRects[index].width, m_videoRects[index].height);
    }
    return bytes;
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
    return SendToEncoder(nullptr) != 0 ? WriteTrailer() : 0;
}

int CMakeMenu::WriteTrailer() {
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
