// Menu videos: opened with a decoder on every audio and video stream, stored
// in the next slot and numbered from 1.
#include <gtest/gtest.h>

#include "input/media_input.h"
#include "menu/make_menu.h"
#include "menu/result_codes.h"
#include "support/test_support.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace {

using tamo::CMakeMenu;
using tamo::MediaInput;
using tamo::test::Ffmpeg;
using tamo::test::TempDir;
namespace code = tamo::code;

class AddVideo : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string background = m_dir.File("bk.png");
        ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=blue:s=32x24 -frames:v 1 " + background));
        ASSERT_EQ(m_menu.SetBkPicture(background.c_str()), 1);
    }
    std::string Make(const std::string& name, const std::string& arguments) {
        const std::string path = m_dir.File(name);
        EXPECT_TRUE(Ffmpeg(arguments + " " + path)) << arguments;
        return path;
    }
    TempDir m_dir;
    CMakeMenu m_menu;
};

// Reads the input's video until a picture comes out; its size, or 0x0.
std::pair<int, int> FirstPictureSize(const MediaInput& constInput) {
    MediaInput& input = const_cast<MediaInput&>(constInput);
    tamo::FramePtr picture(av_frame_alloc());
    for (int step = 0; step < 1000; ++step) {
        switch (input.NextVideoStep(picture.get())) {
        case MediaInput::Step::Picture: return {picture->width, picture->height};
        case MediaInput::Step::EndOfInput: return {0, 0};
        default: break;
        }
    }
    return {0, 0};
}

TEST_F(AddVideo, OrdinaryFilesAreNumberedInOrder) {
    const std::string files[] = {
        Make("a.avi", "-f lavfi -i testsrc=s=32x24:r=5:d=1 -f lavfi -i sine=d=1 -c:v mpeg4 -c:a mp2"),
        Make("b.mp4", "-f lavfi -i testsrc=s=48x32:r=5:d=1 -c:v mpeg4"),
        Make("c.mpg", "-f lavfi -i testsrc=s=64x48:r=25:d=1 -c:v mpeg1video"),
    };
    const std::pair<int, int> sizes[] = {{32, 24}, {48, 32}, {64, 48}};
    for (int n = 1; n <= 3; ++n) {
        int32_t number = -7;
        ASSERT_EQ(m_menu.AddVideo(files[n - 1].c_str(), &number), 1) << files[n - 1] << std::hex << " "
                                                                       << m_menu.LastError();
        EXPECT_EQ(number, n);
        EXPECT_EQ(m_menu.VideoCount(), static_cast<uint32_t>(n));
    }
    EXPECT_EQ(m_menu.LastError(), 0u);
    const MediaInput* first = m_menu.Video(1);
    ASSERT_EQ(first->StreamCount(), 2u);
    for (unsigned stream = 0; stream < 2; ++stream) EXPECT_NE(first->Decoder(stream), nullptr) << stream;
    for (unsigned n = 1; n <= 3; ++n) EXPECT_EQ(FirstPictureSize(*m_menu.Video(n)), sizes[n - 1]) << n;
}

TEST_F(AddVideo, NullNumberPointerStillAddsTheVideo) {
    const std::string clip = Make("clip.avi", "-f lavfi -i testsrc=s=32x24:r=5:d=1 -c:v mpeg4");
    EXPECT_EQ(m_menu.AddVideo(clip.c_str(), nullptr), 1);
    EXPECT_EQ(m_menu.VideoCount(), 1u);
}

}  // namespace
