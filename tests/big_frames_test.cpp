// Menus of frames big enough that the threads' queue and encoders are held
// to their budget of bytes: fewer stretch encoders at 1920x1080, the one
// encoder on its slice threads at 2048x1280 and more. Each against the same
// menu made on one thread.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "menu/menu_maker.h"
#include "support/decoded_video.h"
#include "support/decoder_buffer.h"
#include "support/test_support.h"

namespace {

using tamo::CMakeMenu;
using tamo::test::CheckDecoderBuffer;
using tamo::test::DecodedVideo;
using tamo::test::DecodeVideoFile;
using tamo::test::DecoderBufferReport;
using tamo::test::Ffmpeg;
using tamo::test::Pixels;

constexpr int64_t kNoTime = std::numeric_limits<int64_t>::min();

class BigFrames : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<tamo::test::TempDir>();
        ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=navy:s=320x240 -frames:v 1 " + s_dir->File("bk.png")));
        ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=s=320x240:r=25 -frames:v 40 -c:v mpeg4 -bf 0 -q:v 2 " +
                           s_dir->File("clip.avi")));
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    // The clip in the frame's left half, 40 frames, into an MPEG-2 program stream.
    static std::string Make(const std::string& name, int width, int height, int threads) {
        CMakeMenu menu;
        menu.SetFrameSize(width, height);
        EXPECT_EQ(menu.SetBkPicture(s_dir->File("bk.png").c_str()), 1);
        int32_t number = 0;
        EXPECT_EQ(menu.AddVideo(s_dir->File("clip.avi").c_str(), &number), 1);
        menu.SetVideoPos(number, height / 4, 16, width / 2, height / 2);
        menu.SetThreads(threads);
        menu.SetOutputPath(s_dir->File(name).c_str());
        EXPECT_EQ(menu.MakeMenu(), 1) << std::hex << menu.LastError();
        EXPECT_EQ(menu.LastError(), 0u);
        return s_dir->File(name);
    }

    static std::unique_ptr<tamo::test::TempDir> s_dir;
};

std::unique_ptr<tamo::test::TempDir> BigFrames::s_dir;

TEST_F(BigFrames, HeldToTheBudgetTheyMakeTheOneThreadMenusFramesAtItsTimes) {
    struct Case {
        int width, height;
    };
    // Two stretch encoders of the eight threads'; then none, the one encoder.
    const Case cases[] = {{1920, 1080}, {2048, 1280}};
    for (const Case& c : cases) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(size);
        const std::string alonePath = Make("alone" + size + ".mpg", c.width, c.height, 1);
        const std::string threadedPath = Make("threads" + size + ".mpg", c.width, c.height, 8);
        const DecodedVideo alone = DecodeVideoFile(alonePath, Pixels::Keep);
        const DecodedVideo threaded = DecodeVideoFile(threadedPath, Pixels::Keep);
        ASSERT_EQ(alone.frames.size(), 40u);
        EXPECT_EQ(threaded.decodeErrors, 0);
        ASSERT_EQ(threaded.frames.size(), alone.frames.size());
        EXPECT_EQ(threaded.width, c.width);
        EXPECT_EQ(threaded.height, c.height);
        for (size_t i = 0; i < alone.frames.size(); ++i) {
            EXPECT_GE(Psnr(alone.frames[i], threaded.frames[i]), 35.0) << "frame " << i;
            if (alone.frames[i].pts == kNoTime || threaded.frames[i].pts == kNoTime) continue;
            EXPECT_EQ(threaded.frames[i].pts, alone.frames[i].pts) << "frame " << i;
        }
        // The DVD's buffer is small for pictures of this size: an intra
        // picture may not fit even on one thread. The threads' stream keeps
        // to it no worse than that, with the joins of a stream of its own.
        const DecoderBufferReport buffer = CheckDecoderBuffer(threadedPath);
        const DecoderBufferReport oneThread = CheckDecoderBuffer(alonePath);
        EXPECT_EQ(buffer.pictures, 40);
        EXPECT_LE(buffer.underflows, oneThread.underflows) << buffer.Summary() << "\n" << oneThread.Summary();
        EXPECT_TRUE(buffer.sequenceHeadersAlike);
        EXPECT_EQ(buffer.timeCodeMismatches, 0);
        EXPECT_EQ(buffer.badMarkers, 0);
        EXPECT_EQ(buffer.brokenLinks, 0);
    }
}

// At 1920x1080 the budget keeps two of the lasting encoders that eight
// threads ask for; which encoder codes which stretch is all the count
// changes in the file, so it is the file two threads write, whose two
// encoders fit.
TEST_F(BigFrames, EightThreadsKeepingTwoEncodersWriteWhatTwoThreadsWrite) {
    const std::string two = tamo::test::ReadFileBytes(Make("two.mpg", 1920, 1080, 2));
    const std::string eight = tamo::test::ReadFileBytes(Make("eight.mpg", 1920, 1080, 8));
    ASSERT_FALSE(two.empty());
    EXPECT_TRUE(eight == two);
}

}  // namespace
