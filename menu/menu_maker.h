// CMakeMenu, the menu maker behind a TAMO_HANDLE: its settings, its inputs
// and the output it renders.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "base/result_codes.h"
#include "menu/video_rect.h"

struct AVFrame;
struct AVOutputFormat;

namespace tamo {

class CPictureDecoder;
class MediaInput;
class MenuVideo;
struct PlanarPicture;
class OutputContext;

constexpr unsigned kMaxVideos = 20;

class CMakeMenu {
public:
    CMakeMenu();
    virtual ~CMakeMenu();
    CMakeMenu(const CMakeMenu&) = delete;
    CMakeMenu& operator=(const CMakeMenu&) = delete;

    int SetBkPicture(const char* path);
    int AddVideo(const char* path, int32_t* videoNumber);
    // These four allocate nothing and cannot fail but by their arguments.
    int SetVideoPos(int32_t videoNumber, int32_t top, int32_t left, int32_t width, int32_t height) noexcept;
    int SetFrameSize(int32_t width, int32_t height) noexcept;
    int SetFrameRate(float fps) noexcept;
    int SetCutTime(int32_t ignored, int32_t seconds) noexcept;
    int SetOutputPath(const char* path);
    // For a name that no file can have: each fails as its call above fails
    // for a name it cannot open (menu/unusable_names.cpp).
    int RefuseBkPictureName();
    int RefuseVideoName();
    int RefuseOutputName();
    // Threads MakeMenu may use, the calling thread included, 0 to
    // kMaxThreadRequest; 0 (the default) leaves it to TAMOMAKEMENU_THREADS
    // (menu/thread_count.h). Other counts are refused.
    int SetThreads(int32_t threads) noexcept;
    // For tests: the encoder uses at most this many threads (0: as many as
    // MakeMenu has), so that a threaded menu can be compared byte for byte.
    void LimitEncoderThreads(int32_t threads) { m_encoderThreadLimit = threads; }
    // For tests: MakeMenu takes this many bytes as the memory there is (0:
    // what the system reports).
    void AssumeAvailableMemory(uint64_t bytes) { m_assumedMemory = bytes; }
    int MakeMenu();

    // Interface 1.1; unset, each leaves the menu as interface 1.0 makes it.
    int SetVideoStart(int32_t videoNumber, int32_t milliseconds) noexcept;
    int SetVideoLoop(int32_t videoNumber, int32_t on) noexcept;
    int SetAspectRatio(int32_t numerator, int32_t denominator) noexcept;

    // Safe to call from another thread while MakeMenu runs.
    int32_t Progress() const { return m_progress.load(std::memory_order_relaxed); }
    uint32_t LastError() const { return m_lastError.load(std::memory_order_relaxed); }
    void RequestStop() { m_stop.store(1, std::memory_order_relaxed); }

    // Host calls against a running Make (menu/make_exclusion.cpp). A host
    // may call anything from any thread; while TamoMakeMenu_Make runs, the
    // calls that would change the menu change nothing.
    //
    // Runs one call that changes the menu unless a Make runs; then it gives
    // busyResult, after storing kCalledDuringMake when busyResult is 0.
    template <typename Operation>
    int32_t UnlessMaking(int32_t busyResult, Operation operation) {
        std::lock_guard<std::mutex> lock(m_makeState);
        if (m_making) {
            if (busyResult == 0) Fail(code::kCalledDuringMake);
            return busyResult;
        }
        return operation();
    }
    // Before TamoMakeMenu_Make: false, with kMakeRepeated, when a Make runs
    // or an earlier one opened its output. Each true is followed by EndMake.
    bool BeginMake();
    void EndMake();
    // Before the object goes: asks a running Make to stop and waits until
    // it has returned.
    void StopAndWaitForMake();

    // Stores the code of a failure found outside the object's own steps: the
    // exports' out-of-memory codes.
    void RecordFailure(ResultCode code) noexcept { Fail(code); }

    // Read-only views of the settings, for hosts' tests and diagnostics.
    uint32_t VideoCount() const { return m_videoCount; }
    const VideoRect& Rect(unsigned videoNumber) const { return m_videoRects[videoNumber - 1]; }
    const MediaInput* Video(unsigned videoNumber) const { return m_videos[videoNumber - 1].get(); }
    const AVFrame* BkPicture() const { return m_bkPicture; }
    const CPictureDecoder* PictureDecoder() const { return m_picture.get(); }
    const std::string& OutputPath() const { return m_outputPath; }
    float FrameRate() const { return m_frameRate; }
    int32_t FrameWidth() const { return m_frameWidth; }
    int32_t FrameHeight() const { return m_frameHeight; }
    int32_t OutWidth() const { return m_outWidth; }
    int32_t OutHeight() const { return m_outHeight; }
    int32_t CutTime() const { return m_cutTime; }
    int32_t Threads() const { return m_threads; }
    bool Pal() const { return m_pal != 0; }
    bool ScriptRetried() const { return m_scriptRetried != 0; }
    const OutputContext* Output() const { return m_outContext.get(); }
    // The display aspect asked for; 0:0 when none was.
    int32_t AspectNumerator() const { return m_aspectNum; }
    int32_t AspectDenominator() const { return m_aspectDen; }

private:
    bool IsAddedVideo(int32_t videoNumber) const noexcept {
        return videoNumber != 0 && static_cast<uint32_t>(videoNumber) <= m_videoCount;
    }
    void Fail(ResultCode code) noexcept { m_lastError.store(code, std::memory_order_relaxed); }
    bool StopRequested() const { return m_stop.load(std::memory_order_relaxed) != 0; }

    // Output set-up (menu/output_setup.cpp).
    int SetUpOutput();
    int AddVideoStream(int codecId);

    // Helpers of the set-up and the rendering loop, each returning 1 on
    // success and 0 with the result code set.
    int CreateOutputContext(const AVOutputFormat* format);  // menu/output_setup.cpp
    int OpenEncoder();                                      // menu/output_setup.cpp
    int OpenOutputFile();                                   // menu/output_setup.cpp
    int WriteHeader();                                      // menu/output_setup.cpp
    int CreateOutputFrame();                                // menu/output_setup.cpp
    using MenuVideos = std::vector<std::unique_ptr<MenuVideo>>;
    int RenderFrames();                                     // menu/render_loop.cpp
    int RenderFramesInOrder(MenuVideos& videos);            // menu/render_loop.cpp
    int RenderFramesThreaded(MenuVideos& videos);           // menu/render_loop.cpp
    double MenuLength() const;                              // menu/render_loop.cpp
    PlanarPicture Background() const;                       // menu/render_loop.cpp
    uint64_t ScaledPictureBytes() const;                    // menu/render_loop.cpp
    void ReportProgress(int64_t framesWritten, double menuLength);   // menu/render_loop.cpp
    int FinishMenu();                                       // menu/render_loop.cpp
    int WriteTrailer();                                     // menu/render_loop.cpp
    // Whether threads code the menu in stretches of GOPs, each on an
    // encoder of its own (menu/render_loop.cpp).
    bool EncodesInStretches() const;
    // Fewer threads where the memory there is holds no more
    // (menu/threads_within_memory.cpp).
    void HoldThreadsToMemory();
    int FailWith(const MenuVideo& video);                   // menu/render_loop.cpp
    int EncodeFrame(int64_t frameNumber);                   // menu/encode_frame.cpp
    int CopyForEncoder(int64_t frameNumber);                // menu/encode_frame.cpp
    int SendToEncoder(const AVFrame* frame);                // menu/encode_frame.cpp

    std::atomic<uint32_t> m_lastError{0};
    std::atomic<int32_t> m_progress{0};
    uint32_t m_videoCount = 0;
    std::array<std::unique_ptr<MediaInput>, kMaxVideos> m_videos;
    std::array<VideoRect, kMaxVideos> m_videoRects{};
    AVFrame* m_bkPicture = nullptr;  // belongs to m_picture
    std::string m_outputPath;
    float m_frameRate = 25.0f;
    std::unique_ptr<CPictureDecoder> m_picture;
    int32_t m_frameWidth = 0;
    int32_t m_frameHeight = 0;
    int32_t m_outWidth = 0;
    int32_t m_outHeight = 0;
    int32_t m_pal = 1;
    int32_t m_scriptRetried = 0;
    std::unique_ptr<OutputContext> m_outContext;
    int32_t m_cutTime = 20;
    std::atomic<int32_t> m_stop{0};
    int32_t m_threads = 0;
    int m_threadCount = 1;  // resolved from m_threads when MakeMenu starts
    int32_t m_encoderThreadLimit = 0;
    uint64_t m_assumedMemory = 0;
    int32_t m_aspectNum = 0;  // 0:0, no aspect of the menu's own
    int32_t m_aspectDen = 0;

    std::mutex m_makeState;  // guards m_making, and every call that changes the menu
    std::condition_variable m_makeEnded;
    bool m_making = false;
    // Set once a Make has opened its output: from then on the file is that
    // Make's, and the handle makes no other menu.
    std::atomic<bool> m_outputOpened{false};
};

}  // namespace tamo
