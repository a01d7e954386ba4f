// A video's start in inputs that seek poorly or not at all: transport
// streams with one key picture in many, raw streams, a single picture, and
// starts near or past the end. The first picture shown is the first one at
// or after the start, or the last picture when none is.
#include <string>

#include <gtest/gtest.h>

#include "two_rectangles_fixture.h"

namespace {

using tamo::test::CounterSource;
using tamo::test::DecodedVideo;

struct Case {
    const char* name;
    const char* file;
    const char* coding;     // after the counter's 8 s at 25 pictures a second
    int startMilliseconds;
    int firstPicture;       // shown in the menu's first frame
    int lastPicture;        // in its 26th and last
};

// 0.5 s falls between pictures 12 and 13, 7.9 s between 197 and 198; the
// last picture, 199, is at 7.96 s.
const Case kCases[] = {
    {"H.264 in MPEG-TS, x264's key picture interval", "h264.ts", "-c:v libx264 -crf 12", 500, 13, 38},
    {"the same, a later start", "h264later.ts", "-c:v libx264 -crf 12", 4500, 113, 138},
    {"H.264 in M2TS", "h264.m2ts", "-c:v libx264 -crf 12", 500, 13, 38},
    {"raw H.264", "raw.h264", "-c:v libx264 -crf 12", 500, 13, 38},
    {"raw HEVC", "raw.hevc", "-c:v libx265 -crf 12 -x265-params log-level=none", 500, 13, 38},
    // After the last picture's time, 7.96 s, and before the clip's end.
    {"MPEG-PS near the end", "near.mpg", "-c:v mpeg2video -q:v 2", 7970, 199, 199},
    {"MPEG-PS past the end", "past.mpg", "-c:v mpeg2video -q:v 2", 9000, 199, 199},
    {"MPEG-TS near the end", "near.ts", "-c:v mpeg2video -q:v 2", 7900, 198, 199},
    {"H.264 in MPEG-TS past the end", "past.ts", "-c:v libx264 -crf 12", 9000, 199, 199},
    {"MP4 near the end", "near.mp4", "-c:v libx264 -crf 12", 7900, 198, 199},
};

class VideoStart : public tamo::test::TwoRectanglesFixture {
protected:
    // Video 1, not started, paces a menu of one second; video 2 starts late.
    DecodedVideo RenderStarted(const std::string& path, int startMilliseconds) {
        Add(MakeFile("pacer.avi", CounterSource("64x48", 25, 2) + " -c:v mpeg4 -bf 0 -q:v 2"));
        EXPECT_EQ(m_object->SetVideoStart(Add(path), startMilliseconds), 1);
        return Render(1);
    }
};

TEST_F(VideoStart, InputsThatSeekPoorlyStillStartAtTheirStartPicture) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Reset();
        SetUp();
        const std::string path = MakeFile(c.file, CounterSource("64x48", 25, 8) + " " + c.coding);
        const DecodedVideo menu = RenderStarted(path, c.startMilliseconds);
        ASSERT_EQ(menu.frames.size(), 26u);
        EXPECT_EQ(ShownBy(menu.frames[0], 2), c.firstPicture);
        EXPECT_EQ(ShownBy(menu.frames.back(), 2), c.lastPicture);
    }
}

// A single picture: any start is at or past its end, so it is shown, as
// video 2 for the whole menu and as video 1 in a menu of one frame.
TEST_F(VideoStart, ASinglePictureIsShownWhateverTheStart) {
    for (const int start : {500, 3000}) {
        SCOPED_TRACE(start);
        Reset();
        SetUp();
        // Larger than one read of the JPEG demuxer.
        const std::string path =
            MakeFile("picture.jpg", CounterSource("320x240", 25, 1) + " -vf noise=alls=12 -frames:v 1 -q:v 1");
        DecodedVideo menu = RenderStarted(path, start);
        ASSERT_EQ(menu.frames.size(), 26u);
        EXPECT_EQ(ShownBy(menu.frames[0], 2), 0);
        EXPECT_EQ(ShownBy(menu.frames.back(), 2), 0);

        Reset();
        SetUp();
        ASSERT_EQ(m_object->SetVideoStart(Add(path), start), 1);
        menu = Render(1);
        ASSERT_EQ(menu.frames.size(), 1u);
        EXPECT_EQ(ShownBy(menu.frames[0], 1), 0);
    }
}

}  // namespace
