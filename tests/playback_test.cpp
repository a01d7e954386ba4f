// A video's start and loop, seen in the menu decoded back. The fixtures show
// their own picture number (counter_pictures.h).
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "counter_pictures.h"
#include "input/input_fixtures.h"
#include "menu/menu_maker.h"
#include "menu_fixture.h"
#include "support/decoded_video.h"
#include "support/test_support.h"

namespace {

using tamo::test::DecodedFrame;
using tamo::test::DecodedVideo;
using tamo::test::DecodeVideoFile;
using tamo::test::Ffmpeg;
using tamo::test::Pixels;

// Encodings of the counter, each read another way by the library.
struct Kind {
    const char* name;
    const char* file;
    const char* size;
    int rate;
    const char* encoding;
};
const Kind kMp4WithBFrames{"mp4 with B-frames", "counter.mp4", "64x48", 10, " -c:v mpeg4 -bf 2 -g 50 -q:v 2"};
// The sound first: stream 0 is the audio, whose time base is not the picture's.
const Kind kMp4SoundFirst{"mp4 with its sound as stream 0", "counter-sound-first.mp4", "64x48", 10,
                          " -f lavfi -i sine=r=8000 -map 1:a -map 0:v -shortest -c:a aac -c:v mpeg4 -bf 2 -g 50 -q:v 2"};
const Kind kAvi{"avi", "counter.avi", "64x48", 10, " -c:v mpeg4 -bf 0 -g 50 -q:v 2"};
// B-frames: the decoder holds the last picture back until it is drained.
const Kind kAviWithBFrames{"avi with B-frames", "counter-b.avi", "64x48", 25, " -c:v mpeg4 -bf 2 -g 50 -q:v 2"};
const Kind kRealMedia{"rm through its script", "counter.rm", "64x48", 10, " -c:v rv10 -q:v 2"};
// AMV: the players' fixed form, with its sound.
const Kind kAmv{"amv", "counter.amv", "160x120", 15,
                " -f lavfi -i sine=r=22050 -shortest -c:v amv -c:a adpcm_ima_amv -ac 1 -block_size 1470 "
                "-strict -1 -f amv"};

// Two rectangles side by side on a 160x64 grey background.
constexpr int kTop = 8;
constexpr int kLefts[] = {8, 88};
constexpr int kWidth = 64;
constexpr int kHeight = 48;

class Playback : public tamo::test::MenuFixture {
protected:
    void SetUp() override {
        SetBackground("gray", "160x64");
    }

    std::string MakeCounter(const Kind& kind, double seconds) {
        const std::string path = m_dir.File(std::to_string(++m_made) + kind.file);
        EXPECT_TRUE(Ffmpeg(tamo::test::CounterSource(kind.size, kind.rate, seconds) + kind.encoding + " " + path)) << kind.name;
        return path;
    }
    int Add(const std::string& path) {
        int32_t number = 0;
        EXPECT_EQ(m_object->AddVideo(path.c_str(), &number), 1) << std::hex << m_object->LastError();
        EXPECT_EQ(m_object->SetVideoPos(number, kTop, kLefts[(number - 1) % 2], kWidth, kHeight), 1);
        return number;
    }
    DecodedVideo Render(int seconds) {
        m_object->SetCutTime(0, seconds);
        SetOutput("menu.mpg");
        EXPECT_EQ(m_object->MakeMenu(), 1) << std::hex << m_object->LastError();
        return DecodeVideoFile(m_output, Pixels::Keep);
    }

    int m_made = 0;
};

// The picture number that video n's rectangle shows in a frame.
int CounterIn(const DecodedFrame& frame, int videoNumber) {
    return tamo::test::CounterAt(frame, kLefts[(videoNumber - 1) % 2], kTop, kWidth, kHeight);
}

TEST_F(Playback, AStartShowsThePictureOfThatTimeFirst) {
    tamo::test::ScopedScriptFolder scripts(m_dir.Path());
    struct Case {
        const Kind& kind;
        int firstPicture;  // the first picture at or after 12.5 s
    };
    // At 15 a second, 12.5 s falls between pictures 187 and 188. The script
    // plays the .rm at 30000/1001 a second: its picture at 12.5125 s is the
    // source's picture 125.
    const Case cases[] = {{kMp4WithBFrames, 125}, {kMp4SoundFirst, 125}, {kAvi, 125}, {kRealMedia, 125}, {kAmv, 188}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.name);
        Reset();
        SetUp();
        const std::string source = MakeCounter(c.kind, 14);
        // Video 1 paces the menu, video 2 follows it: both start at 12.5 s.
        for (int n = 1; n <= 2; ++n) ASSERT_EQ(m_object->SetVideoStart(Add(source), 12500), 1);
        const DecodedVideo menu = Render(1);
        ASSERT_TRUE(menu.opened);
        ASSERT_GE(menu.frames.size(), 2u);
        EXPECT_EQ(CounterIn(menu.frames[0], 1), c.firstPicture);
        EXPECT_EQ(CounterIn(menu.frames[0], 2), c.firstPicture);
        EXPECT_GT(CounterIn(menu.frames.back(), 2), c.firstPicture);
    }
}

TEST_F(Playback, ALoopedVideoGoesBackToItsStartPicture) {
    struct Case {
        const Kind& kind;
        int startMilliseconds;
        int firstPicture;
        int pictures;  // from the start picture to the end, one pass
        bool removedOnceAdded;
        double seconds = 2;  // of the looped clip
    };
    // The avi seeks back in the file it holds open: its name may be gone by
    // then, which would leave nothing to open again. The AMV file is read
    // again from its beginning, so its name stays.
    // Ten pictures with B-frames: every pass shows all ten, the last one
    // too, which each pass's end drains from the decoder, the same in mp4.
    const Case cases[] = {{kAvi, 0, 0, 50, true},
                          {kAvi, 400, 10, 40, true},
                          {kAmv, 400, 6, 24, false},
                          {kAviWithBFrames, 0, 0, 10, true, 0.4},
                          {kMp4WithBFrames, 0, 0, 10, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind.name) + " from " + std::to_string(c.startMilliseconds) + " ms");
        Reset();
        SetUp();
        // An 11-second video 1 at 25 a second and a short video 2 looped.
        Kind pacer = kAvi;
        pacer.rate = 25;
        Add(MakeCounter(pacer, 11));
        const Kind clip{c.kind.name, c.kind.file, c.kind.size, c.kind.file == kAvi.file ? 25 : c.kind.rate,
                        c.kind.encoding};
        const std::string clipPath = MakeCounter(clip, c.seconds);
        const int looped = Add(clipPath);
        if (c.removedOnceAdded) {
            ASSERT_EQ(std::remove(clipPath.c_str()), 0);
        }
        ASSERT_EQ(m_object->SetVideoStart(looped, c.startMilliseconds), 1);
        ASSERT_EQ(m_object->SetVideoLoop(looped, 1), 1);
        const DecodedVideo menu = Render(10);
        ASSERT_EQ(menu.frames.size(), 251u);
        for (size_t k = 0; k < menu.frames.size(); ++k) {
            ASSERT_EQ(CounterIn(menu.frames[k], 2), c.firstPicture + static_cast<int>(k) % c.pictures) << "frame " << k;
        }
    }
}

TEST_F(Playback, VideoOneLoopedRunsTheFullLength) {
    Kind clip = kAvi;
    clip.rate = 25;
    const int number = Add(MakeCounter(clip, 2));
    ASSERT_EQ(m_object->SetVideoLoop(number, 1), 1);
    const DecodedVideo menu = Render(5);
    // 5 s at 25 a second: 126 frames, the 50 pictures over and over.
    ASSERT_EQ(menu.frames.size(), 126u);
    for (size_t k = 0; k < menu.frames.size(); ++k) {
        ASSERT_EQ(CounterIn(menu.frames[k], 1), static_cast<int>(k) % 50) << "frame " << k;
    }
}

TEST_F(Playback, AStartAtOrPastTheEndGivesTheLastPicture) {
    struct Case {
        const char* name;
        int videoNumber;  // the one that starts late
        bool loop;
        size_t frames;
    };
    const Case cases[] = {
        {"video 1: a menu of one frame", 1, false, 1},
        {"video 1 looped: the last picture for the menu's length", 1, true, 26},
        {"video 2: its last picture throughout", 2, false, 26},
    };
    Kind clip = kAvi;
    clip.rate = 25;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        SetUp();
        const std::string late = MakeCounter(clip, 2);
        Add(c.videoNumber == 1 ? late : MakeCounter(clip, 4));
        if (c.videoNumber == 2) Add(late);
        ASSERT_EQ(m_object->SetVideoStart(c.videoNumber, 2000), 1);
        ASSERT_EQ(m_object->SetVideoLoop(c.videoNumber, c.loop ? 1 : 0), 1);
        const DecodedVideo menu = Render(1);
        ASSERT_EQ(menu.frames.size(), c.frames);
        for (const DecodedFrame& frame : menu.frames) EXPECT_EQ(CounterIn(frame, c.videoNumber), 49);
    }
}

}  // namespace
