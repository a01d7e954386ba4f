// Menus made with worker threads against the same menus made on the calling
// thread alone: the same frames, the same codes, and a stop at any moment
// still leaves a complete file.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "menu/menu_maker.h"
#include "base/result_codes.h"
#include "support/decoded_video.h"
#include "support/test_support.h"

namespace {

using tamo::CMakeMenu;
using tamo::test::DecodedVideo;
using tamo::test::DecodeVideoFile;
using tamo::test::Ffmpeg;
using tamo::test::Pixels;
using tamo::test::ReadFileBytes;

struct Clip {
    std::string path;
    int left, top, width, height;
};

class WorkerThreads : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<tamo::test::TempDir>();
        const auto file = [](const std::string& name) { return s_dir->File(name); };
        ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=blue:s=320x240 -frames:v 1 " + file("bk.png")));
        const std::string coded = " -c:v mpeg4 -bf 0 -q:v 2 ";
        // Video 1 paces the menu: 40 pictures.
        ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=64x48:r=25 -frames:v 40" + coded + file("master.avi")));
        // Shorter than video 1: it freezes on its last picture.
        ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=s=48x32:r=25 -frames:v 10" + coded + file("short.avi")));
        // Its picture size changes midway.
        ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=64x48:r=25 -frames:v 12 -c:v mpeg2video -bf 0 -q:v 2 " +
                           file("small.mpg")));
        ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=s=96x80:r=25 -frames:v 30 -c:v mpeg2video -bf 0 -q:v 2 " +
                           file("large.mpg")));
        ASSERT_EQ(tamo::test::RunCommand("cat " + file("small.mpg") + " " + file("large.mpg") + " > " +
                                         file("resized.mpg")),
                  0);
        ASSERT_TRUE(Ffmpeg("-f lavfi -i mandelbrot=s=80x60:r=25 -frames:v 60" + coded + file("long.avi")));
        s_clips = {
            {file("master.avi"), 16, 16, 128, 96},     // scaled straight into the background
            {file("short.avi"), 161, 20, 64, 48},      // odd left edge
            {file("resized.mpg"), 200, 120, 100, 60},  // size changes midway
            {file("long.avi"), -10, 200, 64, 48},      // clipped at the left and bottom
            {file("master.avi"), 40, 40, 64, 64},      // overlaps video 1 and covers it
        };
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    // A menu of the clips; zeroRect names a video whose rectangle stays 0 x 0.
    std::unique_ptr<CMakeMenu> NewMenu(const std::string& output, unsigned zeroRect = 0) {
        auto menu = std::make_unique<CMakeMenu>();
        EXPECT_EQ(menu->SetBkPicture(s_dir->File("bk.png").c_str()), 1);
        for (const Clip& clip : s_clips) {
            int32_t number = 0;
            EXPECT_EQ(menu->AddVideo(clip.path.c_str(), &number), 1) << clip.path;
            if (static_cast<unsigned>(number) != zeroRect) {
                menu->SetVideoPos(number, clip.top, clip.left, clip.width, clip.height);
            }
        }
        menu->SetOutputPath(s_dir->File(output).c_str());
        return menu;
    }

    // Makes the menu into output; threads 1 is the library's default.
    std::string Make(const std::string& output, int threads, int encoderThreads) {
        std::unique_ptr<CMakeMenu> menu = NewMenu(output);
        menu->SetThreads(threads);
        menu->LimitEncoderThreads(encoderThreads);
        EXPECT_EQ(menu->MakeMenu(), 1) << std::hex << menu->LastError();
        EXPECT_EQ(menu->LastError(), 0u);
        return s_dir->File(output);
    }

    static std::unique_ptr<tamo::test::TempDir> s_dir;
    static std::vector<Clip> s_clips;
};

std::unique_ptr<tamo::test::TempDir> WorkerThreads::s_dir;
std::vector<Clip> WorkerThreads::s_clips;

TEST_F(WorkerThreads, WithTheEncoderOnOneThreadTheFileIsByteForByteTheDefaultOne) {
    const std::string alone = Make("alone.vob", 1, 0);
    const std::string aloneBytes = ReadFileBytes(alone);
    ASSERT_FALSE(aloneBytes.empty());
    EXPECT_EQ(DecodeVideoFile(alone).frames.size(), 40u);
    // Fewer workers than videos, as many, and more.
    for (int threads : {2, 4, 6, 9}) {
        const std::string path = Make("threads" + std::to_string(threads) + ".vob", threads, 1);
        EXPECT_TRUE(ReadFileBytes(path) == aloneBytes) << threads << " threads";
    }
}

TEST_F(WorkerThreads, WithEncoderThreadsTheFramesAreTheSamePictures) {
    const DecodedVideo alone = DecodeVideoFile(Make("alone.vob", 1, 0), Pixels::Keep);
    const DecodedVideo threaded = DecodeVideoFile(Make("threaded.vob", 4, 0), Pixels::Keep);
    ASSERT_EQ(alone.frames.size(), 40u);
    ASSERT_EQ(threaded.frames.size(), alone.frames.size());
    EXPECT_EQ(threaded.decodeErrors, 0);
    for (size_t i = 0; i < alone.frames.size(); ++i) {
        EXPECT_GE(Psnr(alone.frames[i], threaded.frames[i]), 40.0) << "frame " << i;
    }
}

// An odd height leaves the chroma planes a half line: the frames the workers
// compose hold it whole, at its place. Wide enough that a chroma line is
// longer than the padding after the last plane.
TEST_F(WorkerThreads, AnOddHeightMenuKeepsItsBottomLine) {
    constexpr int kWidth = 160;
    constexpr int kHeight = 47;
    const auto make = [](const std::string& output, int threads) {
        CMakeMenu menu;
        menu.SetFrameSize(kWidth, kHeight);
        EXPECT_EQ(menu.SetBkPicture(s_dir->File("bk.png").c_str()), 1);
        int32_t number = 0;
        EXPECT_EQ(menu.AddVideo(s_clips[0].path.c_str(), &number), 1);
        menu.SetVideoPos(number, 8, 8, 64, 24);
        menu.SetThreads(threads);
        menu.SetOutputPath(s_dir->File(output).c_str());
        EXPECT_EQ(menu.MakeMenu(), 1) << std::hex << menu.LastError();
        return DecodeVideoFile(s_dir->File(output), Pixels::Keep);
    };
    const DecodedVideo alone = make("odd-alone.vob", 1);
    ASSERT_EQ(alone.height, kHeight);
    ASSERT_EQ(alone.frames.size(), 40u);
    for (int threads : {2, 4}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const DecodedVideo threaded = make("odd-threads" + std::to_string(threads) + ".vob", threads);
        EXPECT_EQ(threaded.decodeErrors, 0);
        ASSERT_EQ(threaded.height, kHeight);
        ASSERT_EQ(threaded.frames.size(), alone.frames.size());
        for (size_t i = 0; i < alone.frames.size(); ++i) {
            const tamo::test::DecodedFrame& frame = threaded.frames[i];
            EXPECT_GE(Psnr(frame, alone.frames[i]), 40.0) << "frame " << i;
            // The bottom line is the blue background's (U 240, V 110).
            const int bottom = frame.PlaneHeight(1) - 1;
            EXPECT_NEAR(frame.Mean(0, 0, kHeight - 1, kWidth, 1), 41, 6) << "frame " << i;
            for (int plane = 1; plane < 3; ++plane) {
                double sum = 0;
                for (int x = 0; x < frame.PlaneWidth(plane); ++x) sum += frame.At(plane, x, bottom);
                EXPECT_NEAR(sum / frame.PlaneWidth(plane), plane == 1 ? 240 : 110, 6)
                    << "plane " << plane << ", frame " << i;
            }
        }
    }
}

// Asked for more threads than the memory holds, Make takes the count it
// holds, and writes what a menu asked for that count writes: byte for byte,
// the one-thread file where only one fits. At 320x240 one thread's run takes
// 256 MB and 1228800 bytes, each thread more 1536000, from half the memory.
TEST_F(WorkerThreads, MoreThreadsThanTheMemoryHoldsMakeTheMenuOfTheCountItHolds) {
    struct Case {
        uint64_t memory;
        int holds;
    };
    // Three stretches of 15 frames: on nine threads each has an encoder of
    // its own, on two the third goes to the first one's encoder again.
    const Case cases[] = {
        {2 * (269664256 + 2 * 1536000) - 2, 2},
        {2 * (269664256 + 1536000), 2},
        {2 * (269664256 + 1536000) - 2, 1},
    };
    const std::string unlimited = ReadFileBytes(Make("unlimited.vob", 9, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.memory) + " bytes");
        const std::string expected = ReadFileBytes(Make("holds" + std::to_string(c.holds) + ".vob", c.holds, 0));
        ASSERT_TRUE(expected != unlimited) << "these counts must write different files";
        std::unique_ptr<CMakeMenu> menu = NewMenu("capped.vob");
        menu->SetThreads(9);
        menu->AssumeAvailableMemory(c.memory);
        EXPECT_EQ(menu->MakeMenu(), 1) << std::hex << menu->LastError();
        EXPECT_EQ(menu->LastError(), 0u);
        EXPECT_TRUE(ReadFileBytes(s_dir->File("capped.vob")) == expected) << c.holds << " threads";
        const DecodedVideo video = DecodeVideoFile(s_dir->File("capped.vob"));
        EXPECT_EQ(video.frames.size(), 40u);
        EXPECT_EQ(video.decodeErrors, 0);
    }
}

TEST_F(WorkerThreads, AFailingVideoGivesTheCodeItGivesWithoutWorkers) {
    struct Case { unsigned zeroRect; tamo::ResultCode code; };
    const Case cases[] = {{1, tamo::code::kLoopMasterScalerCreate}, {3, tamo::code::kLoopOtherScalerCreate}};
    for (const Case& c : cases) {
        for (int threads : {1, 4}) {
            std::unique_ptr<CMakeMenu> menu = NewMenu("failed.vob", c.zeroRect);
            menu->SetThreads(threads);
            EXPECT_EQ(menu->MakeMenu(), 0);
            EXPECT_EQ(menu->LastError(), c.code) << "video " << c.zeroRect << ", " << threads << " threads";
        }
    }
}

TEST_F(WorkerThreads, AStopAtAnyMomentLeavesACompleteFile) {
    // Stops fall within the time a whole menu takes here: the fastest of a
    // few, as the first one also pays for what is set up once.
    auto whole = std::chrono::microseconds::max();
    for (int run = 0; run < 3; ++run) {
        const auto started = std::chrono::steady_clock::now();
        Make("unstopped.vob", 4, 0);
        whole = std::min(whole, std::chrono::duration_cast<std::chrono::microseconds>(
                                    std::chrono::steady_clock::now() - started));
    }
    std::mt19937 random(13);
    std::uniform_int_distribution<int> microseconds(0, static_cast<int>(whole.count()));
    int shortened = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string output = "stopped" + std::to_string(attempt % 4) + ".vob";
        std::unique_ptr<CMakeMenu> menu = NewMenu(output);
        menu->SetThreads(4);
        int result = -1;
        std::thread maker([&] { result = menu->MakeMenu(); });
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds(random)));
        menu->RequestStop();
        maker.join();
        ASSERT_EQ(result, 1) << "attempt " << attempt;
        EXPECT_EQ(menu->Progress(), 100);
        // The muxer writes whole packs of 2048 bytes, the last one at the
        // trailer; a stop before the first frame leaves it nothing to write.
        const std::string bytes = ReadFileBytes(s_dir->File(output));
        EXPECT_EQ(bytes.size() % 2048, 0u) << "attempt " << attempt;
        const DecodedVideo video = DecodeVideoFile(s_dir->File(output));
        EXPECT_EQ(video.decodeErrors, 0) << "attempt " << attempt;
        EXPECT_LE(video.frames.size(), 40u);
        if (video.opened && video.frames.size() < 40u) ++shortened;
    }
    // Many stops come in the middle of the menu and cut it short (how many
    // depends on the machine's speed; a stop that is never seen gives none).
    EXPECT_GE(shortened, 10);
}

}  // namespace
