// Allocations failing at the Nth call during an export, and at every call
// from the Nth on: an export that fails must leave a code, and nothing may
// crash. Each run goes in a child process of its own, so that a crash, a
// leak (under LeakSanitizer) or a broken heap stays there and is seen. A
// crash inside FFmpeg's own libraries is reported, not failed: it is not
// ours to mend (see crash_site.h).
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "api/TamoMakeMenu.h"
#include "base/debug_trace.h"
#include "crash_site.h"
#include "failing_allocator.h"
#include "base/av_ptr.h"
#include "base/result_codes.h"
#include "menu/segment_encoder.h"
#include "refused_threads.h"
#include "support/decoded_video.h"
#include "support/test_support.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace tamo::test {
namespace {

// How a child's run ended, as its exit status tells.
enum RunEnd : int {
    kHeld = 0,             // the call succeeded, or failed with a code
    kFailedWithoutCode = 10,
    kSetUpFailed = 11,
    kCountOnly = 12,       // the counting run reports through its pipe
    kHeldWithOwnCode = 13, // the call failed with its export's out-of-memory code
    kForeignCode = 14,     // the call failed with a code that another export sets
};

enum class Export { SetBkPicture, AddVideo, SetOutputPath, Make, MakeOnThreads };

const char* Name(Export call) {
    switch (call) {
    case Export::SetBkPicture: return "SetBkPicture";
    case Export::AddVideo: return "AddVideo";
    case Export::SetOutputPath: return "SetOutputPath";
    case Export::Make: return "Make";
    case Export::MakeOnThreads: return "MakeOnThreads";
    }
    return "";
}

void PrintTo(Export call, std::ostream* out) { *out << Name(call); }

// The out-of-memory code of each export, and the codes of the FFmpeg calls
// it makes, which fail when FFmpeg's allocations do.
ResultCode OwnOutOfMemoryCode(Export call) {
    switch (call) {
    case Export::SetBkPicture: return code::kBkPictureOutOfMemory;
    case Export::AddVideo: return code::kAddVideoOutOfMemory;
    case Export::SetOutputPath: return code::kOutputPathOutOfMemory;
    case Export::Make:
    case Export::MakeOnThreads: return code::kMakeOutOfMemory;
    }
    return 0;
}

bool IsCodeOf(Export call, ResultCode result) {
    using namespace code;
    static const std::set<ResultCode> background{
        kBkPictureOutOfMemory, kBkOpenInput, kBkStreamInfo, kBkNoDecoder, kBkDecoderOpen, kBkScriptNotWritten,
        kBkNoVideoStream, kBkFirstRead, kBkFirstDecode, kBkNextRead, kBkNextDecode, kBkScalerCreate,
        kBkFrameAlloc, kBkPictureAlloc, kBkScale};
    static const std::set<ResultCode> video{
        kAddVideoOutOfMemory, kVideoFormatContext, kVideoOpenInput, kVideoStreamInfo, kVideoNoAudioDecoder,
        kVideoAudioDecoderOpen, kVideoNoVideoDecoder, kVideoVideoDecoderOpen, kVideoScriptNotWritten};
    static const std::set<ResultCode> make{
        kMakeOutOfMemory, kOutNoVideoCodec, kOutNewStream, kOutEncoderContext, kOutFrameRateText,
        kOutNoEncoderForFormat, kOutNoFormat, kOutFormatContext, kOutNoEncoderForStream, kOutEncoderOpen,
        kOutFileOpen, kOutParameters, kOutFrameAlloc, kOutPictureAlloc, kLoopMasterScalerCreate,
        kLoopMasterFrameAlloc, kLoopMasterPictureAlloc, kLoopMasterScale, kLoopOtherScalerCreate,
        kLoopOtherFrameAlloc, kLoopOtherPictureAlloc, kLoopOtherScale, kLoopEncode, kLoopPacketAlloc,
        kLoopPictureFrameAlloc, kLoopOutputCopy, kLoopWriteFrame};
    switch (call) {
    case Export::SetBkPicture: return background.count(result) != 0;
    case Export::AddVideo: return video.count(result) != 0;
    case Export::SetOutputPath: return result == kOutputPathOutOfMemory;
    case Export::Make:
    case Export::MakeOnThreads: return make.count(result) != 0;
    }
    return false;
}

class OutOfMemory : public ::testing::TestWithParam<Export> {
protected:
    void SetUp() override {
        ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=blue:s=96x64 -frames:v 1 " + m_background));
        ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=48x32:r=25 -frames:v 4 -c:v mpeg4 " + m_video1));
        ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=s=40x24:r=25 -frames:v 4 -c:v mpeg4 " + m_video2));
    }

    // The exports up to the one under test, then that one with the
    // allocator armed; the child's exit status is its RunEnd.
    [[noreturn]] void RunInChild(FailureMode mode, uint64_t n, int reportFd) {
        ReportCrashSite();
        av_log_set_level(AV_LOG_QUIET);
        TAMO_HANDLE menu = TamoMakeMenu_Open();
        if (menu == nullptr) _exit(kSetUpFailed);
        const Export call = GetParam();
        auto underTest = [&](const std::function<int32_t()>& function) {
            if (TamoMakeMenu_GetLastError(menu) != 0) _exit(kSetUpFailed);
            ArmAllocationFailure(mode, n);
            const int32_t result = function();
            DisarmAllocationFailure();
            if (reportFd >= 0) {
                const uint64_t seen = AllocationsSeen();
                if (write(reportFd, &seen, sizeof seen) != sizeof seen) _exit(kSetUpFailed);
            }
            if (result == 0) {
                const ResultCode left = TamoMakeMenu_GetLastError(menu);
                if (left == 0) _exit(kFailedWithoutCode);
                if (!IsCodeOf(call, left)) {
                    fprintf(stderr, "%s left 0x%08X\n", Name(call), static_cast<unsigned>(left));
                    _exit(kForeignCode);
                }
                if (left == OwnOutOfMemoryCode(call)) _exit(kHeldWithOwnCode);
            }
            return result;
        };
        TamoMakeMenu_SetFrameSize(menu, 96, 64);
        if (call == Export::SetBkPicture) {
            underTest([&] { return TamoMakeMenu_SetBkPicture(menu, m_background.c_str()); });
        } else {
            if (TamoMakeMenu_SetBkPicture(menu, m_background.c_str()) == 0) _exit(kSetUpFailed);
            int32_t number = 0;
            if (call == Export::AddVideo) {
                underTest([&] { return TamoMakeMenu_AddVideo(menu, m_video1.c_str(), &number); });
            } else {
                if (TamoMakeMenu_AddVideo(menu, m_video1.c_str(), &number) == 0 ||
                    TamoMakeMenu_AddVideo(menu, m_video2.c_str(), &number) == 0) {
                    _exit(kSetUpFailed);
                }
                TamoMakeMenu_SetVideoPos(menu, 1, 0, 0, 48, 32);
                TamoMakeMenu_SetVideoPos(menu, 2, 32, 48, 40, 24);
                TamoMakeMenu_SetCutTime(menu, 0, 1);
                if (call == Export::SetOutputPath) {
                    underTest([&] { return TamoMakeMenu_SetOutputPath(menu, m_output.c_str()); });
                } else {
                    TamoMakeMenu_SetOutputPath(menu, m_output.c_str());
                    // Worker threads, which Make starts as it begins, on request.
                    if (call == Export::MakeOnThreads) setenv("TAMOMAKEMENU_THREADS", "3", 1);
                    underTest([&] { return TamoMakeMenu_Make(menu); });
                }
            }
        }
        TamoMakeMenu_Close(menu);
        // exit, not _exit: LeakSanitizer checks at exit and fails the child.
        std::exit(reportFd >= 0 ? kCountOnly : kHeld);
    }

    // Runs one case in a child; its wait status.
    int Run(FailureMode mode, uint64_t n, uint64_t* allocations = nullptr) {
        int channel[2] = {-1, -1};
        if (allocations != nullptr && pipe(channel) != 0) return -1;
        const pid_t child = fork();
        if (child == 0) {
            if (channel[0] >= 0) close(channel[0]);
            RunInChild(mode, n, channel[1]);
        }
        if (allocations != nullptr) {
            close(channel[1]);
            if (read(channel[0], allocations, sizeof *allocations) != sizeof *allocations) *allocations = 0;
            close(channel[0]);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }

    TempDir m_dir;
    std::string m_background = m_dir.File("bk.png");
    std::string m_video1 = m_dir.File("one.avi");
    std::string m_video2 = m_dir.File("two.avi");
    std::string m_output = m_dir.File("menu.mpg");
};

std::string Describe(int status) {
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    if (!WIFEXITED(status)) return "did not end";
    switch (WEXITSTATUS(status)) {
    case kHeld: return "held";
    case kHeldWithOwnCode: return "failed with its own out-of-memory code";
    case kForeignCode: return "failed with a code that is not its own";
    case kFailedWithoutCode: return "returned 0 with code 0";
    case kSetUpFailed: return "the calls before it failed";
    case kCrashedInFfmpeg: return "crashed inside FFmpeg";
    case kCrashedElsewhere: return "crashed in our code";
    default: return "exit status " + std::to_string(WEXITSTATUS(status));
    }
}

// Every N through the set-up and the first frames, where the distinct
// places that allocate are, then a spread that grows by half each step, to
// past the last allocation of the call.
std::vector<uint64_t> Spread(uint64_t allocations) {
    constexpr uint64_t kEveryOneUpTo = 400;
    std::vector<uint64_t> points;
    for (uint64_t n = 1; n <= allocations + 1; n = n < kEveryOneUpTo ? n + 1 : n + n / 2) points.push_back(n);
    return points;
}

TEST_P(OutOfMemory, EveryFailureLeavesACodeAndNothingCrashes) {
    uint64_t allocations = 0;
    const int counting = Run(FailureMode::Off, 0, &allocations);
    ASSERT_TRUE(WIFEXITED(counting) && WEXITSTATUS(counting) == kCountOnly) << Describe(counting);
    ASSERT_GT(allocations, 0u);
    std::cout << Name(GetParam()) << ": " << allocations << " allocations"
              << (FailsTheSystemAllocator() ? "" : " of FFmpeg's allocator") << std::endl;
    int ownCodes = 0;
    for (const FailureMode mode : {FailureMode::OnlyNth, FailureMode::NthAndOn}) {
        for (const uint64_t n : Spread(allocations)) {
            const int status = Run(mode, n);
            const std::string what = std::string(Name(GetParam())) + " with allocation " + std::to_string(n) +
                                     (mode == FailureMode::OnlyNth ? " failing: " : " and all after it failing: ") +
                                     Describe(status);
            if (WIFEXITED(status) && WEXITSTATUS(status) == kCrashedInFfmpeg) {
                std::cout << what << " (FFmpeg's fault, not counted)" << std::endl;
                continue;
            }
            ownCodes += WIFEXITED(status) && WEXITSTATUS(status) == kHeldWithOwnCode;
            const bool held =
                WIFEXITED(status) && (WEXITSTATUS(status) == kHeld || WEXITSTATUS(status) == kHeldWithOwnCode);
            EXPECT_TRUE(held) << what;
        }
    }
    // Where operator new fails too, some failure is the export's own.
    if (FailsTheSystemAllocator()) {
        EXPECT_GT(ownCodes, 0) << "never the code 0x" << std::hex << OwnOutOfMemoryCode(GetParam());
    }
}

// The trace runs in every export, and looks the switch up again for every
// line while it is off: neither the look-up nor a line may allocate.
// (Counted only where the plain allocator is: a sanitizer build has no such test.)
#if !defined(TAMO_TEST_FAIL_FFMPEG_ALLOCATOR)
TEST(TraceMemory, TracingAllocatesNothingWhetherOnOrOff) {
    const std::string path(300, 'p');
    for (const bool on : {false, true}) {
        std::unique_ptr<TraceOn> trace;
        if (on) trace = std::make_unique<TraceOn>();
        ::testing::internal::CaptureStderr();
        ArmAllocationFailure(FailureMode::Off, 0);
        DebugTrace("CMakeMenu::MakeMenu....in");
        DebugTraceFormat("%s: could not find codec parameters\n", path.c_str());
        const uint64_t allocations = AllocationsSeen();
        DisarmAllocationFailure();
        const std::string traced = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(allocations, 0u) << (on ? "trace on" : "trace off");
        EXPECT_EQ(traced.empty(), !on);
    }
}
#endif

#if !defined(TAMO_TEST_FAIL_FFMPEG_ALLOCATOR)
// A threaded Make whose workers run out of what the system gives: memory
// for our own objects, or threads. Each run in a child of its own.
class ResourcesOnThreads : public ::testing::Test {
protected:
    // How a child's Make ended, as its exit status tells.
    enum MakeEnd : int { kMade = 0, kOwnCode = 1, kOtherCode = 2, kNotSetUp = 3, kCounted = 4 };

    void SetUp() override {
        ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=blue:s=96x64 -frames:v 1 " + m_background));
        ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=48x32:r=25 -frames:v 100 -c:v mpeg4 " + m_video));
    }

    // Makes a menu of 100 frames into output on four threads in a child, with
    // arm() called just before Make; reportFd, when given, receives the
    // count of the allocations the mode counted.
    int RunMake(const std::string& output, const std::function<void()>& arm, int reportFd = -1) {
        const pid_t child = fork();
        if (child == 0) {
            ReportCrashSite();
            av_log_set_level(AV_LOG_QUIET);
            TAMO_HANDLE menu = TamoMakeMenu_Open();
            int32_t number = 0;
            if (menu == nullptr || TamoMakeMenu_SetBkPicture(menu, m_background.c_str()) == 0 ||
                TamoMakeMenu_AddVideo(menu, m_video.c_str(), &number) == 0 ||
                TamoMakeMenu_SetThreads(menu, 4) == 0) {
                _exit(kNotSetUp);
            }
            TamoMakeMenu_SetVideoPos(menu, number, 0, 0, 48, 32);
            TamoMakeMenu_SetCutTime(menu, 0, 5);
            TamoMakeMenu_SetOutputPath(menu, m_dir.File(output).c_str());
            arm();
            const int32_t made = TamoMakeMenu_Make(menu);
            const ResultCode left = TamoMakeMenu_GetLastError(menu);
            RefuseThreads(false);
            if (reportFd >= 0) {
                const uint64_t seen = AllocationsSeen();
                DisarmAllocationFailure();
                _exit(write(reportFd, &seen, sizeof seen) == sizeof seen ? kCounted : kNotSetUp);
            }
            DisarmAllocationFailure();
            TamoMakeMenu_Close(menu);
            if (made != 0) _exit(kMade);
            if (left == code::kMakeOutOfMemory) _exit(kOwnCode);
            fprintf(stderr, "Make left 0x%08X\n", static_cast<unsigned>(left));
            _exit(kOtherCode);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }

    TempDir m_dir;
    std::string m_background = m_dir.File("bk.png");
    std::string m_video = m_dir.File("video.avi");
};

bool EndedAs(int status, int end) { return WIFEXITED(status) && WEXITSTATUS(status) == end; }

// Whatever a worker allocates of our own that fails (operator new throws),
// Make fails with its out-of-memory code, never with the code of the step
// the worker was at.
TEST_F(ResourcesOnThreads, AWorkersAllocationThatFailsGivesTheOutOfMemoryCode) {
    // Stretches on lasting encoders, on fresh ones, and one encoder.
    for (const char* output : {"menu.mpg", "menu.avi", "menu.mkv"}) {
        SCOPED_TRACE(output);
        int channel[2] = {-1, -1};
        ASSERT_EQ(pipe(channel), 0);
        const int counting = RunMake(
            output, [] { ArmAllocationFailure(FailureMode::OnlyNthNewOnOtherThreads, 0); }, channel[1]);
        close(channel[1]);
        uint64_t allocations = 0;
        if (read(channel[0], &allocations, sizeof allocations) != sizeof allocations) allocations = 0;
        close(channel[0]);
        ASSERT_TRUE(EndedAs(counting, kCounted)) << Describe(counting);
        // The workers share the work out differently in every run, so the
        // count varies: a run with fewer than n is made as usual. The first
        // ones one by one, then a spread.
        ASSERT_GT(allocations, 0u);
        int failed = 0;
        for (uint64_t n = 1; n <= allocations; n = n < 10 ? n + 1 : n + n / 2) {
            const int status = RunMake(output, [n] { ArmAllocationFailure(FailureMode::OnlyNthNewOnOtherThreads, n); });
            EXPECT_TRUE(EndedAs(status, kMade) || EndedAs(status, kOwnCode))
                << "allocation " << n << " of a worker failing: exit " << Describe(status)
                << (EndedAs(status, kOtherCode) ? " (another code)" : "");
            failed += EndedAs(status, kOwnCode);
        }
        EXPECT_GT(failed, 0) << "no failing allocation of a worker ended the menu";
    }
}

// A stretch encoder that cannot open for want of memory fails the menu with
// its out-of-memory code; it never opened to encode. The open is made in a
// child, with the Nth allocation failing, until it opens.
TEST(StretchEncoderMemory, AnEncoderThatRunsOutOfMemoryAsItOpensGivesTheOutOfMemoryCode) {
    for (const AVCodecID codec : {AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_MPEG4}) {
        SCOPED_TRACE(avcodec_get_name(codec));
        int failed = 0;
        bool opened = false;
        for (uint64_t n = 1; !opened && n < 5000; ++n) {
            const pid_t child = fork();
            if (child == 0) {
                ReportCrashSite();
                av_log_set_level(AV_LOG_QUIET);
                CodecContextPtr model(avcodec_alloc_context3(avcodec_find_encoder(codec)));
                if (!model) _exit(kSetUpFailed);
                model->width = 96;
                model->height = 64;
                model->time_base = {1, 25};
                model->framerate = {25, 1};
                model->pix_fmt = AV_PIX_FMT_YUV420P;
                model->bit_rate = 6000000;
                model->rc_max_rate = 9000000;
                model->rc_buffer_size = 327680;
                model->gop_size = 15;
                model->max_b_frames = 2;
                ResultCode failure = 0;
                ArmAllocationFailure(FailureMode::OnlyNth, n);
                const bool made = codec == AV_CODEC_ID_MPEG4 ? OpenStretchEncoder(*model, failure) != nullptr
                                                             : OpenLastingStretchEncoder(*model, false, failure) != nullptr;
                DisarmAllocationFailure();
                if (made) _exit(kHeld);
                if (failure == code::kMakeOutOfMemory) _exit(kHeldWithOwnCode);
                fprintf(stderr, "left 0x%08X\n", static_cast<unsigned>(failure));
                _exit(kForeignCode);
            }
            int status = 0;
            waitpid(child, &status, 0);
            if (WIFEXITED(status) && WEXITSTATUS(status) == kCrashedInFfmpeg) continue;
            opened = WIFEXITED(status) && WEXITSTATUS(status) == kHeld;
            failed += WIFEXITED(status) && WEXITSTATUS(status) == kHeldWithOwnCode;
            EXPECT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == kHeld || WEXITSTATUS(status) == kHeldWithOwnCode))
                << "allocation " << n << " failing: " << Describe(status);
        }
        EXPECT_TRUE(opened);
        EXPECT_GT(failed, 0);
    }
}

// A system that gives no thread: the workers are done without, and the menu
// is made on the calling thread; an encoder that needs threads of its own
// (H.264) cannot open, and Make fails with its out-of-memory code, the one of
// a resource that ran out, not the code of an encoder that does not open.
TEST_F(ResourcesOnThreads, ThreadsTheSystemWillNotGiveAreDoneWithoutOrEndMakeWithTheResourceCode) {
    struct Case {
        const char* output;
        int end;
    };
    for (const Case& c : {Case{"menu.mpg", kMade}, Case{"menu.avi", kMade}, Case{"menu.mkv", kOwnCode}}) {
        SCOPED_TRACE(c.output);
        const int status = RunMake(c.output, [] { RefuseThreads(true); });
        EXPECT_TRUE(EndedAs(status, c.end)) << Describe(status);
        if (c.end == kMade) {
            EXPECT_EQ(DecodeVideoFile(m_dir.File(c.output)).frames.size(), 100u);
        }
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(Exports, OutOfMemory,
                         ::testing::Values(Export::SetBkPicture, Export::AddVideo,
#if !defined(TAMO_TEST_FAIL_FFMPEG_ALLOCATOR)
                                           // It copies the path with the plain allocator alone.
                                           Export::SetOutputPath,
#endif
                                           Export::Make, Export::MakeOnThreads),
                         [](const ::testing::TestParamInfo<Export>& info) { return Name(info.param); });


}  // namespace
}  // namespace tamo::test
