// A stop while worker threads make a menu, seen from a host's second thread:
// what the progress showed is in the file, and the file's frames follow on
// one frame's time apart to its last.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "menu/menu_maker.h"
#include "support/decoded_video.h"
#include "support/test_support.h"

namespace {

// A decoded picture's time stamp where its stream gave none (FFmpeg's
// AV_NOPTS_VALUE).
constexpr int64_t kNoTime = std::numeric_limits<int64_t>::min();

using tamo::CMakeMenu;
using tamo::test::DecodedVideo;
using tamo::test::DecodeVideoFile;
using tamo::test::Ffmpeg;

// 20 s at 25 frames per second: 501 frames, a length of 500.
constexpr int kSeconds = 20;
constexpr double kLength = kSeconds * 25.0;
// Makes of one case, at most, until the host's stop comes before the end.
constexpr int kTriesForAStopInTime = 5;

// What a host saw of one stopped Make.
struct StoppedMake {
    int result = -1;
    int32_t atStop = -1;    // the progress that made the host stop
    int32_t mostShown = 0;  // the highest progress it saw before the finish
};

class ThreadedStop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<tamo::test::TempDir>();
        // A full-size picture, so that coding a frame takes about what
        // composing one does and many stretches are coded at once.
        ASSERT_TRUE(Ffmpeg("-f lavfi -i mandelbrot=s=720x576 -frames:v 1 " + File("bk.png")));
        ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=s=160x120:r=25 -frames:v 510 -c:v mpeg4 -q:v 2 " + File("clip.avi")));
    }
    static void TearDownTestSuite() { s_dir.reset(); }
    static std::string File(const std::string& name) { return s_dir->File(name); }

    // Makes the menu into output on a thread of its own while this one
    // polls the progress; once stopWhen(progress) holds, after `spins` more
    // polls, asks for a stop, and goes on polling until Make returns.
    template <typename StopWhen>
    static StoppedMake MakeAndStop(const std::string& output, int threads, StopWhen stopWhen, int spins = 0,
                                   const std::string& clip = "clip.avi", int seconds = kSeconds) {
        CMakeMenu menu;
        EXPECT_EQ(menu.SetBkPicture(File("bk.png").c_str()), 1);
        int32_t number = 0;
        EXPECT_EQ(menu.AddVideo(File(clip).c_str(), &number), 1);
        menu.SetVideoPos(number, 40, 40, 320, 240);
        menu.SetCutTime(0, seconds);
        menu.SetThreads(threads);
        menu.SetOutputPath(File(output).c_str());
        StoppedMake seen;
        std::atomic<bool> done{false};
        std::thread maker([&] {
            seen.result = menu.MakeMenu();
            done = true;
        });
        bool stopped = false;
        while (!done) {
            // Read before looking at done: the finish sets 100 before Make returns.
            const int32_t progress = menu.Progress();
            if (done) break;
            if (progress < 100 && progress > seen.mostShown) seen.mostShown = progress;
            if (!stopped && stopWhen(progress) && spins-- <= 0) {
                seen.atStop = progress;
                menu.RequestStop();
                stopped = true;
            }
            std::this_thread::yield();
        }
        maker.join();
        EXPECT_EQ(menu.Progress(), 100);
        EXPECT_EQ(menu.LastError(), 0u) << std::hex << menu.LastError();
        return seen;
    }

    static std::unique_ptr<tamo::test::TempDir> s_dir;
};

std::unique_ptr<tamo::test::TempDir> ThreadedStop::s_dir;

// The share of the menu's length in a file of this many frames, as the
// progress counts it.
int32_t ShareOf(size_t frames) { return static_cast<int32_t>(std::floor(frames * 100.0 / kLength)); }

// A host that stops at p % gets a file of at least p %, and whatever the
// progress showed until Make returned is in the file too: it never runs
// ahead of what is written, whichever encoders the stretches had.
TEST_F(ThreadedStop, TheFileHoldsEveryFrameTheProgressShowed) {
    for (const char* extension : {".mpg", ".vob", ".avi"}) {
        for (const int threads : {4, 11}) {
            for (const int32_t percent : {10, 45, 80}) {
                const std::string name = std::to_string(threads) + "-" + std::to_string(percent) + extension;
                SCOPED_TRACE(name);
                // A host thread that the machine's load keeps waiting may see
                // the progress, or ask for the stop, only once the menu is
                // whole: such a make is checked and made again, a few times.
                StoppedMake seen;
                size_t frames = 0;
                for (int tries = 0; tries < kTriesForAStopInTime; ++tries) {
                    seen = MakeAndStop(name, threads, [percent](int32_t progress) { return progress >= percent; });
                    ASSERT_EQ(seen.result, 1);
                    const DecodedVideo video = DecodeVideoFile(File(name));
                    EXPECT_EQ(video.decodeErrors, 0);
                    frames = video.frames.size();
                    EXPECT_GE(ShareOf(frames), seen.mostShown)
                        << frames << " frames, after progress showed " << seen.mostShown << " %";
                    if (seen.atStop >= percent && frames < static_cast<size_t>(kLength) + 1) break;
                }
                ASSERT_GE(seen.atStop, percent) << "no stop was asked for in " << kTriesForAStopInTime << " makes";
                EXPECT_LT(frames, static_cast<size_t>(kLength) + 1)
                    << "the stop came too late in each of " << kTriesForAStopInTime << " makes";
            }
        }
    }
}

// Stops drawn at random moments: frame k of the file is shown at k frames'
// time after the first, to the file's last frame, with nothing missing
// between (MPEG-1 and MPEG-2 streams carry every picture's time, and so does
// NUT; AVI gives each its place in the file, where a picture that came late
// leaves an empty frame before it), and the file holds what the progress
// showed. MPEG-4 (in NUT and AVI) codes every stretch on a fresh encoder: one
// left out after the stop, whose encoder was busy when it came, leaves
// nothing behind the file's last frame either, nor does one that had only
// its first frame when the stop came.
TEST_F(ThreadedStop, TheFramesOfAStoppedFileFollowOnToItsEnd) {
    std::mt19937 random(31);
    std::uniform_int_distribution<int> percent(1, 95);
    std::uniform_int_distribution<int> spins(0, 2000);
    const char* const extensions[] = {".mpg", ".vob", ".nut", ".avi"};
    // The host's spins are counted in its turns on a processor: under a
    // heavy load the stops come late, and more are drawn until enough cut
    // the menu short.
    int shortened = 0;
    for (int attempt = 0; attempt < 30 || (shortened < 15 && attempt < 90); ++attempt) {
        const char* extension = extensions[attempt % 4];
        const int threads = attempt % 6 < 3 ? 4 : 11;
        const std::string name = "random" + std::to_string(attempt) + extension;
        SCOPED_TRACE(name + ", " + std::to_string(threads) + " threads");
        const int32_t from = percent(random);
        const StoppedMake seen = MakeAndStop(
            name, threads, [from](int32_t progress) { return progress >= from; }, spins(random));
        ASSERT_EQ(seen.result, 1);
        const DecodedVideo video = DecodeVideoFile(File(name));
        ASSERT_TRUE(video.opened);
        EXPECT_EQ(video.decodeErrors, 0);
        ASSERT_GT(video.timeBaseNum, 0);
        if (video.frames.size() < static_cast<size_t>(kLength) + 1) ++shortened;
        EXPECT_GE(ShareOf(video.frames.size()), seen.mostShown)
            << video.frames.size() << " frames, after progress showed " << seen.mostShown << " %";
        // k / 25 s after the first frame, in the stream's time base.
        const int64_t tick = video.timeBaseDen / (25 * video.timeBaseNum);
        for (size_t k = 1; k < video.frames.size(); ++k) {
            // The program stream's muxer leaves a picture now and then
            // without a time stamp of its own (one thread too): such a
            // picture has no time to compare; a gap shows in those after it.
            if (video.frames[k].pts == kNoTime) continue;
            if (video.frames[k].pts - video.frames[0].pts != static_cast<int64_t>(k) * tick) {
                ADD_FAILURE() << "frame " << k << " of " << video.frames.size() << " is not " << k
                              << " frames' time after the first (pts " << video.frames[k - 1].pts << " then "
                              << video.frames[k].pts << ")";
                break;
            }
        }
    }
    EXPECT_GE(shortened, 15) << "the stops came too late to cut the menus short";
}

// A stop just after the first frame of a stretch: its encoder codes that one
// frame alone, and the file still ends with it at its own time, one frame's
// time after the frame before it, and lasts as long as its frames do. The
// pictures come far slower than the stop (a large, noisy video), so the
// stretch that takes the frame shown last is the one being composed.
TEST_F(ThreadedStop, AStopJustAfterAStretchsFirstFrameEndsTheFileOnTime) {
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=s=1280x720:r=25,noise=alls=20:allf=t -frames:v 110 -c:v mpeg4 -q:v 2 " +
                       File("slow.avi")));
    // 4 s: a share of the length is a frame, so the stop comes at the first
    // frame of the second or third stretch of 15.
    constexpr int kSlowSeconds = 4;
    constexpr int64_t kFrameMicroseconds = 40000;
    int oneFrameEnds = 0;
    for (const char* extension : {".avi", ".nut", ".mpg", ".vob"}) {
        for (const int32_t frames : {16, 31}) {
            const std::string name = "first" + std::to_string(frames) + extension;
            SCOPED_TRACE(name);
            const StoppedMake seen = MakeAndStop(
                name, 4, [frames](int32_t progress) { return progress >= frames; }, 0, "slow.avi", kSlowSeconds);
            ASSERT_EQ(seen.result, 1);
            const DecodedVideo video = DecodeVideoFile(File(name));
            ASSERT_TRUE(video.opened);
            EXPECT_EQ(video.decodeErrors, 0);
            ASSERT_GE(static_cast<int32_t>(video.frames.size()), seen.mostShown);
            if (video.frames.size() % 15 == 1) ++oneFrameEnds;
            const int64_t tick = video.timeBaseDen / (25 * video.timeBaseNum);
            for (size_t k = 1; k < video.frames.size(); ++k) {
                if (video.frames[k].pts == kNoTime) continue;
                EXPECT_EQ(video.frames[k].pts - video.frames[0].pts, static_cast<int64_t>(k) * tick) << "frame " << k;
            }
            // A program stream's length is a guess from the times its last
            // packs carry.
            if (video.formatName != "mpeg") {
                EXPECT_EQ(video.duration, static_cast<int64_t>(video.frames.size()) * kFrameMicroseconds);
            }
        }
    }
    EXPECT_GE(oneFrameEnds, 4) << "the stops came too late to end on a stretch's first frame";
}

}  // namespace
