// The last pictures of an input: decoders that hold pictures back (B-frames,
// reordering) give them up at the end of the input, so every picture of
// video 1 makes a frame and every other video ends on its own last picture.
#include <string>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include "two_rectangles_fixture.h"

namespace {

using tamo::test::CounterSource;
using tamo::test::DecodedVideo;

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

using LastPictures = tamo::test::TwoRectanglesFixture;

TEST_F(LastPictures, EveryPictureOfVideo1MakesAFrameAndVideo2EndsOnItsLast) {
    for (const Coding& coding : kCodings) {
        SCOPED_TRACE(coding.name);
        Reset();
        SetUp();
        // 100 pictures paced by video 1, 40 of video 2, at 25 a second.
        Add(MakeFile(coding.extension, CounterSource("64x48", 25, 4) + " " + coding.arguments));
        Add(MakeFile(coding.extension, CounterSource("64x48", 25, 1.6) + " " + coding.arguments));
        const DecodedVideo menu = Render(20);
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
    DecodedVideo menu = Render(20);
    ASSERT_EQ(menu.frames.size(), 1u);
    EXPECT_GT(MeanIn(menu.frames[0], 0, 1), 200);

    // As video 2: its rectangle shows it from the first frame on.
    Reset();
    SetUp();
    Add(MakeFile(".avi", CounterSource("64x48", 25, 0.4) + " -c:v mpeg4 -bf 0 -q:v 2"));
    Add(onePicture);
    menu = Render(20);
    ASSERT_EQ(menu.frames.size(), 10u);
    EXPECT_GT(MeanIn(menu.frames[0], 0, 2), 200);
    EXPECT_GT(MeanIn(menu.frames.back(), 0, 2), 200);

    // As the background.
    Reset();
    ASSERT_EQ(m_object->SetBkPicture(onePicture.c_str()), 1) << std::hex << m_object->LastError();
    const AVFrame* background = m_object->BkPicture();
    EXPECT_GT(background->data[0][24 * background->linesize[0] + 32], 200);
}

}  // namespace
