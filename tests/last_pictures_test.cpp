// The last pictures of an input: decoders that hold pictures back (B-frames,
// reordering) give them up at the end of the input, so every picture of
// video 1 makes a frame and every other video ends on its own last picture.
#include <string>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include "counter_pictures.h"
#include "menu_fixture.h"
#include "support/decoded_video.h"
#include "support/test_support.h"

namespace {

using tamo::test::CounterAt;
using tamo::test::CounterSource;
using tamo::test::DecodedVideo;
using tamo::test::DecodeVideoFile;
using tamo::test::Ffmpeg;
using tamo::test::Pixels;

// Two rectangles side by side on a 160x64 grey background.
constexpr int kTop = 8;
constexpr int kLefts[] = {8, 88};
constexpr int kWidth = 64;
constexpr int kHeight = 48;

struct Coding {
    const char* name;
    const char* extension;
    const char* arguments;
};
// Codings whose decoders hold pictures back until they are told the input ended.
const Coding kCodings[] = {
    {"H.264 with x264's defaults", ".mp4", "-c:v libx264 -crf 12"},
    {"MPEG-4 with two B-frames", ".avi", "-c:v mpeg4 -bf 2 -q:v 2"},
    {"MPEG-2", ".mpg", "-c:v mpeg2video -q:v 2"},
};

class LastPictures : public tamo::test::MenuFixture {
protected:
    void SetUp() override { SetBackground("gray", "160x64"); }

    std::string MakeFile(const std::string& name, const std::string& arguments) {
        const std::string path = m_dir.File(std::to_string(++m_made) + name);
        EXPECT_TRUE(Ffmpeg(arguments + " " + path)) << arguments;
        return path;
    }
    int Add(const std::string& path) {
        int32_t number = 0;
        EXPECT_EQ(m_object->AddVideo(path.c_str(), &number), 1) << std::hex << m_object->LastError();
        EXPECT_EQ(m_object->SetVideoPos(number, kTop, kLefts[(number - 1) % 2], kWidth, kHeight), 1);
        return number;
    }
    DecodedVideo Render() {
        SetOutput("menu.mpg");
        EXPECT_EQ(m_object->MakeMenu(), 1) << std::hex << m_object->LastError();
        return DecodeVideoFile(m_output, Pixels::Keep);
    }
    static int ShownBy(const tamo::test::DecodedFrame& frame, int videoNumber) {
        return CounterAt(frame, kLefts[videoNumber - 1], kTop, kWidth, kHeight);
    }

    int m_made = 0;
};

TEST_F(LastPictures, EveryPictureOfVideo1MakesAFrameAndVideo2EndsOnItsLast) {
    for (const Coding& coding : kCodings) {
        SCOPED_TRACE(coding.name);
        Reset();
        SetUp();
        // 100 pictures paced by video 1, 40 of video 2, at 25 a second.
        Add(MakeFile(coding.extension, CounterSource("64x48", 25, 4) + " " + coding.arguments));
        Add(MakeFile(coding.extension, CounterSource("64x48", 25, 1.6) + " " + coding.arguments));
        const DecodedVideo menu = Render();
        ASSERT_TRUE(menu.opened);
        ASSERT_EQ(menu.frames.size(), 100u);
        EXPECT_EQ(ShownBy(menu.frames[0], 1), 0);
        EXPECT_EQ(ShownBy(menu.frames.back(), 1), 99);
        EXPECT_EQ(ShownBy(menu.frames[39], 2), 39);
        EXPECT_EQ(ShownBy(menu.frames.back(), 2), 39) << "video 2 stays on its own last picture";
    }
}

TEST_F(LastPictures, AOnePictureH264FileGivesItsPicture) {
    const std::string onePicture =
        MakeFile("one.mp4", "-f lavfi -i color=c=white:s=64x48:r=25 -frames:v 1 -c:v libx264");
    // As video 1: a menu of one frame.
    Add(onePicture);
    DecodedVideo menu = Render();
    ASSERT_EQ(menu.frames.size(), 1u);
    EXPECT_GT(menu.frames[0].Mean(0, kLefts[0] + 8, kTop + 8, 48, 32), 200);

    // As video 2: its rectangle shows it from the first frame on.
    Reset();
    SetUp();
    Add(MakeFile(".avi", CounterSource("64x48", 25, 0.4) + " -c:v mpeg4 -bf 0 -q:v 2"));
    Add(onePicture);
    menu = Render();
    ASSERT_EQ(menu.frames.size(), 10u);
    EXPECT_GT(menu.frames[0].Mean(0, kLefts[1] + 8, kTop + 8, 48, 32), 200);
    EXPECT_GT(menu.frames.back().Mean(0, kLefts[1] + 8, kTop + 8, 48, 32), 200);

    // As the background.
    Reset();
    ASSERT_EQ(m_object->SetBkPicture(onePicture.c_str()), 1) << std::hex << m_object->LastError();
    const AVFrame* background = m_object->BkPicture();
    EXPECT_GT(background->data[0][24 * background->linesize[0] + 32], 200);
}

}  // namespace
