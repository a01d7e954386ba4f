// Whole menus: made from fixtures written by the ffmpeg command, then decoded
// back and checked for frame counts, settings and picture content.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "menu/menu_maker.h"
#include "menu_fixture.h"
#include "menu/output_context.h"
#include "base/result_codes.h"
#include "support/decoded_video.h"
#include "support/test_support.h"

namespace {

using tamo::CMakeMenu;
using tamo::test::DecodedFrame;
using tamo::test::DecodedVideo;
using tamo::test::DecodeVideoFile;
using tamo::test::Pixels;
namespace code = tamo::code;

// Studio-range YUV of the lavfi colours used below.
struct Yuv { int y, u, v; };
// These are BT.601 values at studio range, where luma runs from 16 to 235 and neutral chroma is
// 128: full blue gives 16 + 25 = 41 for y and the chroma limit 240 for u. Lime is full green; the
// lavfi colour called green is only half as bright and would not match.
constexpr Yuv kBlue{41, 240, 110};
constexpr Yuv kRed{81, 90, 240};
constexpr Yuv kLime{145, 54, 34};
constexpr Yuv kWhite{235, 128, 128};
constexpr Yuv kBlack{16, 128, 128};

// Lossy coding of a flat block keeps its colour within a few steps.
void ExpectColour(const DecodedFrame& frame, int left, int top, int width, int height, Yuv colour,
                  const char* what) {
    // A fatal assertion returns from this helper only, so the calling test goes on. It keeps the
    // means below from being taken on a frame that came without its pixels.
    ASSERT_FALSE(frame.planes[0].empty());
    EXPECT_NEAR(frame.Mean(0, left, top, width, height), colour.y, 6) << what;
    EXPECT_NEAR(frame.Mean(1, left, top, width, height), colour.u, 6) << what;
    EXPECT_NEAR(frame.Mean(2, left, top, width, height), colour.v, 6) << what;
}

using MakeMenuTest = tamo::test::MenuFixture;

TEST_F(MakeMenuTest, FrameCountFollowsCutTimeRateAndVideoOne) {
    struct Case {
        const char* name;
        float fps;
        int cutTime;
        int pictures;  // of video 1
        size_t frames;
        const char* codec;
        int rateNum, rateDen;  // the encoder's rate, from its list
    };
    // The frame at the cut time itself still counts, so the number is floor(cut time * rate) + 1:
    // 20 * 25 + 1 = 501, and 20 * 30000 / 1001 = 599.4 gives 599 + 1 = 600. Video 1 has pictures
    // to spare in both cases. In the third it runs out after 100 pictures and ends the menu well
    // before 20 s.
    const Case cases[] = {
        {"menu.mpg", 25.0f, 20, 525, 501, "mpeg1video", 25, 1},
        {"menu.vob", 29.97f, 20, 620, 600, "mpeg2video", 30000, 1001},
        {"short.mpg", 25.0f, 20, 100, 100, "mpeg1video", 25, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        CMakeMenu& menu = *m_object;
        SetBackground("blue", "32x16");
        AddClip("red", c.pictures, 8, 4, 8, 8);
        menu.SetFrameRate(c.fps);
        menu.SetCutTime(0, c.cutTime);
        SetOutput(c.name);
        ASSERT_EQ(menu.MakeMenu(), 1) << std::hex << menu.LastError();
        EXPECT_EQ(menu.Progress(), 100);
        EXPECT_EQ(menu.LastError(), 0u);
        const AVRational timeBase = menu.Output()->encoder->time_base;
        // The time base is the duration of one frame, the reciprocal of the rate, so its numerator
        // is compared with rateDen. For 29.97 that is 1001/30000.
        EXPECT_EQ(timeBase.num, c.rateDen);
        EXPECT_EQ(timeBase.den, c.rateNum);

        const DecodedVideo video = DecodeVideoFile(m_output);
        ASSERT_TRUE(video.opened);
        EXPECT_EQ(video.codecName, c.codec);
        EXPECT_EQ(video.frames.size(), c.frames);
        EXPECT_EQ(video.decodeErrors, 0);
        EXPECT_EQ(video.frameRateNum, c.rateNum);
        EXPECT_EQ(video.frameRateDen, c.rateDen);
    }
}

// Overlapping rectangles, the higher number on top; a short video that
// freezes on its last picture; the background everywhere else.
TEST_F(MakeMenuTest, VideosShowInTheirRectanglesOverTheBackground) {
    SetBackground("blue", "160x120");
    AddClip("red", 50, 16, 16, 48, 32);
    AddClip("lime", 50, 48, 32, 64, 48);
    // Five white pictures, then five black ones.
    AddSource("-f lavfi -i color=c=white:s=32x32:r=25:d=0.2 -f lavfi -i color=c=black:s=32x32:r=25:d=0.2 "
              "-filter_complex concat=n=2:v=1",
              112, 80, 32, 32);
    // One second at 25 a second gives frames 0 to 25. Videos 1 and 2 have 50 pictures each and
    // last beyond that, while video 3 runs out after 10.
    m_object->SetCutTime(0, 1);
    SetOutput("menu.mpg");
    ASSERT_EQ(m_object->MakeMenu(), 1) << std::hex << m_object->LastError();

    const DecodedVideo video = DecodeVideoFile(m_output, Pixels::Keep);
    ASSERT_EQ(video.frames.size(), 26u);
    // Frame 2 falls among the white pictures of video 3, numbers 0 to 4. Frame 25 comes long after
    // its last picture, number 9, which is black and has to stay.
    for (size_t index : {size_t{2}, size_t{25}}) {
        SCOPED_TRACE(index);
        const DecodedFrame& frame = video.frames[index];
        // Video 1 covers columns 16 to 63 and rows 16 to 47, video 2 columns 48 to 111 and rows 32
        // to 79, so they share columns 48 to 63 and rows 32 to 47. Each sampled area keeps at
        // least 4 pixels away from the rectangles' edges, where lossy coding mixes the colours.
        // Keep that margin when moving a rectangle.
        ExpectColour(frame, 20, 20, 24, 8, kRed, "video 1 alone");
        ExpectColour(frame, 52, 36, 8, 8, kLime, "video 2 over video 1");
        ExpectColour(frame, 68, 52, 40, 24, kLime, "video 2 alone");
        ExpectColour(frame, 4, 4, 8, 108, kBlue, "background left");
        ExpectColour(frame, 120, 4, 36, 60, kBlue, "background right");
        ExpectColour(frame, 116, 84, 24, 24, index == 2 ? kWhite : kBlack, "video 3");
    }
}

// The background keeps what was painted last, byte for byte, so the planes
// show exactly which bytes each rectangle replaced.
TEST_F(MakeMenuTest, RectanglesReplaceExactlyTheirBytesOfTheBackground) {
    struct Case {
        int left, top, width, height;
        // Each pair is the first and last painted position, both included, counted in the plane's
        // own samples.
        int lumaColumns[2], lumaRows[2], chromaColumns[2], chromaRows[2];
    };
    // Chroma has half the resolution both ways. In the second case the odd origin makes columns
    // and rows differ: luma columns 101 to 108 touch chroma columns 101 / 2 = 50 to 108 / 2 = 54,
    // five of them, while the four rows from 51 give 4 / 2 = 2 chroma rows from 51 / 2 = 25. In
    // the third, 8 of the 32 columns lie left of the picture, so 24 remain, 0 to 23.
    const Case cases[] = {
        {100, 50, 200, 100, {100, 299}, {50, 149}, {50, 149}, {25, 74}},
        {101, 51, 8, 4, {101, 108}, {51, 54}, {50, 54}, {25, 26}},
        {-8, -6, 32, 16, {0, 23}, {0, 9}, {0, 11}, {0, 4}},        // reaching out at the top left
        {704, 472, 32, 16, {704, 719}, {472, 479}, {352, 359}, {236, 239}},  // and at the bottom right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "left " << c.left << " top " << c.top);
        Reset();
        CMakeMenu& menu = *m_object;
        SetBackground("blue", "720x480");
        AddClip("red", 2, c.left, c.top, c.width, c.height);
        SetOutput("menu.mpg");
        ASSERT_EQ(menu.MakeMenu(), 1) << std::hex << menu.LastError();
        // These samples never went through the menu's encoder, so the tolerance below can be 2,
        // against 6 for decoded frames. They are read before the next Reset.
        const AVFrame* planes = menu.BkPicture();
        const int expected[3] = {kRed.y, kRed.u, kRed.v};
        const int background[3] = {kBlue.y, kBlue.u, kBlue.v};
        for (int p = 0; p < 3; ++p) {
            const int* columns = p == 0 ? c.lumaColumns : c.chromaColumns;
            const int* rows = p == 0 ? c.lumaRows : c.chromaRows;
            // Wrong samples are counted, so that a misplaced rectangle gives one failure for each
            // plane instead of up to 345,600.
            int wrong = 0;
            for (int y = 0; y < (p == 0 ? 480 : 240); ++y)
                for (int x = 0; x < (p == 0 ? 720 : 360); ++x) {
                    const bool inside = x >= columns[0] && x <= columns[1] && y >= rows[0] && y <= rows[1];
                    // Rows lie linesize bytes apart, which can be more than the plane's width.
                    const int value = planes->data[p][y * planes->linesize[p] + x];
                    if (std::abs(value - (inside ? expected[p] : background[p])) > 2) ++wrong;
                }
            EXPECT_EQ(wrong, 0) << "plane " << p;
        }
        const DecodedVideo video = DecodeVideoFile(m_output, Pixels::Keep);
        ASSERT_EQ(video.frames.size(), 2u);
    }
}

// The mux rate of the first pack of a program stream, in units of 50 bytes
// per second; 0 when the file does not start with a pack.
uint32_t FirstPackMuxRate(const std::string& bytes) {
    // The length is passed with the literal because a string built without it would end at the
    // first zero byte. The size check covers the highest index read below, 12.
    if (bytes.size() < 14 || bytes.compare(0, 4, std::string("\0\0\1\xBA", 4)) != 0) return 0;
    // The step through unsigned char matters: where char is signed, a byte such as 0xC3 would
    // otherwise widen to 0xFFFFFFC3 and spoil the bits above it.
    const auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])); };
    // After the start code, an MPEG-2 pack has the bits 01 on top of its next byte, an MPEG-1 pack
    // 0010.
    const bool mpeg2 = (b(4) & 0xC0) == 0x40;
    // Both forms hold 22 bits, but at different places and shifts, because the MPEG-2 clock field
    // is one byte longer. For 25200, MPEG-2 has the bytes 1, 137, 195: 16384 + 8768 + 48. MPEG-1
    // has 0x80, 196, 225: the marker bit is masked off, then 25088 + 112.
    return mpeg2 ? (b(10) << 14 | b(11) << 6 | b(12) >> 2) : ((b(9) & 0x7F) << 15 | b(10) << 7 | b(11) >> 1);
}

// Packs of 2048 bytes (for .vob the muxer would choose 2324) at the mux
// rate of 10,080,000 bit/s.
TEST_F(MakeMenuTest, ProgramStreamsGetPacketSizeAndMuxRate) {
    for (const char* name : {"menu.mpg", "menu.vob"}) {
        SCOPED_TRACE(name);
        Reset();
        CMakeMenu& menu = *m_object;
        SetBackground("blue", "64x48");
        AddSource("-f lavfi -i testsrc=s=64x48:r=25 -frames:v 30", 0, 0, 64, 48);
        menu.SetCutTime(0, 1);
        SetOutput(name);
        ASSERT_EQ(menu.MakeMenu(), 1) << std::hex << menu.LastError();
        // The file is read only after this, when its size is final. The reference menu is not used
        // from here on.
        Reset();  // closes the file
        const std::string bytes = tamo::test::ReadFileBytes(m_output);
        ASSERT_GE(bytes.size(), 3 * 2048u);
        EXPECT_EQ(bytes.size() % 2048, 0u);
        // Only the prefix shared by all start codes is compared, so a block may begin with any
        // kind of header.
        for (size_t offset = 0; offset < bytes.size(); offset += 2048)
            EXPECT_EQ(bytes.compare(offset, 3, std::string("\0\0\1", 3)), 0) << "packet at " << offset;
        // 10,080,000 bits are 1,260,000 bytes, or 25200 units of 50.
        EXPECT_EQ(FirstPackMuxRate(bytes), 10080000u / 8 / 50);
    }
}

// A stop before Make: the file has its header and trailer and no frame.
TEST_F(MakeMenuTest, StopBeforeMakeWritesAnEmptyCompleteFile) {
    SetBackground("blue", "64x48");
    AddClip("red", 30, 8, 8, 16, 16);
    SetOutput("menu.mp4");
    // The request has to survive until MakeMenu starts: if Make cleared it on entry, the 30
    // pictures of the clip would give frames.
    m_object->RequestStop();
    EXPECT_EQ(m_object->MakeMenu(), 1);
    EXPECT_EQ(m_object->Progress(), 100);
    const std::string bytes = tamo::test::ReadFileBytes(m_output);
    // An MP4 box starts with four bytes of size and then four of type, so the first type ends at
    // byte 8.
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(4, 4), "ftyp");                       // header
    EXPECT_NE(bytes.find("moov"), std::string::npos);             // trailer
    EXPECT_TRUE(DecodeVideoFile(m_output).frames.empty());
}

TEST_F(MakeMenuTest, FailuresSetTheirCodeAndWriteNoFileBeforeTheHeader) {
    // The order matters: the setup below compares with >=, so each value includes the steps of
    // those before it.
    enum Setup { kNothing, kBackground, kOneVideo, kTwoVideos };
    struct Case {
        const char* what;
        Setup setup;
        std::string output;  // in the test folder unless it holds "//"
        float fps;
        int32_t firstWidth, secondWidth;  // rectangle widths; 0 leaves a rectangle unset
        uint32_t code;
        bool fileExpected;
    };
    // The first case lacks a video as well, so its code shows that the background is checked
    // first. A missing rectangle is noticed only when the loop creates that video's scaler, after
    // the header is written, which is why the last two cases leave a file.
    const Case cases[] = {
        {"no background", kNothing, "menu.mpg", 25.0f, 16, 16, code::kOutNoBackground, false},
        {"no video", kBackground, "menu.mpg", 25.0f, 16, 16, code::kOutNoVideo, false},
        {"empty name", kOneVideo, "", 25.0f, 16, 16, code::kOutNoFormat, false},
        {"unknown extension", kOneVideo, "menu.xyz", 25.0f, 16, 16, code::kOutNoFormat, false},
        {"audio-only container", kOneVideo, "menu.wav", 25.0f, 16, 16, code::kOutNoVideoCodec, false},
        {"rate printed as 0.000", kOneVideo, "menu.mpg", 0.0004f, 16, 16, code::kOutFrameRateText, false},
        {"missing folder", kOneVideo, "missing/menu.mpg", 25.0f, 16, 16, code::kOutFileOpen, false},
        {"folder is a file", kOneVideo, "bk.png/menu.mpg", 25.0f, 16, 16, code::kOutFileOpen, false},
        {"network name", kOneVideo, "http://127.0.0.1:9/menu.mpg", 25.0f, 16, 16, code::kOutFileOpen, false},
        {"video 1 without rectangle", kOneVideo, "menu.mpg", 25.0f, 0, 16, code::kLoopMasterScalerCreate, true},
        {"video 2 without rectangle", kTwoVideos, "menu.mpg", 25.0f, 16, 0, code::kLoopOtherScalerCreate, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        if (c.setup >= kBackground) SetBackground("blue", "64x48");
        if (c.setup >= kOneVideo) AddClip("red", 30, 8, 8, c.firstWidth, 16);
        if (c.setup >= kTwoVideos) AddClip("lime", 30, 24, 8, c.secondWidth, 16);
        m_object->SetFrameRate(c.fps);
        // An empty name stays empty too; joined to the folder it would become a path and test
        // something else.
        m_output = c.output.find("//") == std::string::npos && !c.output.empty() ? m_dir.File(c.output) : c.output;
        // Setting the path succeeds even for an empty or unusable name; the refusal comes from
        // MakeMenu.
        ASSERT_EQ(m_object->SetOutputPath(m_output.c_str()), 1);
        EXPECT_EQ(m_object->MakeMenu(), 0);
        EXPECT_EQ(m_object->LastError(), c.code) << std::hex << m_object->LastError();
        EXPECT_EQ(OutputExists(), c.fileExpected);
        // Cases share the name menu.mpg, so a file left by one would satisfy the existence check
        // of the next.
        if (OutputExists()) unlink(m_output.c_str());
    }
}

// A frame rate the encoder accepts but whose stream exists unconfigured
// after a refused rate text.
TEST_F(MakeMenuTest, RefusedRateLeavesTheStreamUnconfigured) {
    SetBackground("blue", "64x48");
    AddClip("red", 5, 8, 8, 16, 16);
    m_object->SetFrameRate(0.0004f);
    SetOutput("menu.mpg");
    EXPECT_EQ(m_object->MakeMenu(), 0);
    // The output context outlives the failed Make. Code that reads it must expect a stream without
    // an encoder.
    ASSERT_NE(m_object->Output(), nullptr);
    EXPECT_NE(m_object->Output()->stream, nullptr);
    EXPECT_EQ(m_object->Output()->encoder, nullptr);
}

// An output that takes no data, found at the first write that reaches the
// file or at the trailer: never a success, and on worker threads the very
// result and code the calling thread alone gives.
#ifndef _WIN32
// A full disk is /dev/full, which Linux alone has.
TEST_F(MakeMenuTest, FullDiskIsAFailure) {
    struct Case {
        const char* what;
        std::string source;
        int cutTime;
        bool failsWithinLoop;  // more data than the file buffer holds
    };
    const Case cases[] = {
        {"small menu, failing at the trailer", "-f lavfi -i color=c=red:s=32x32:r=25 -frames:v 30", 1, false},
        {"large menu, failing within the loop", "-f lavfi -i testsrc=s=160x120:r=25 -frames:v 600", 20, true},
    };
    for (const Case& c : cases) {
        // One thread has to come first in the list below, since its result and code are what the
        // run with four is compared with.
        int aloneResult = -1;
        uint32_t aloneError = 0;
        for (const int threads : {1, 4}) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(threads) + " threads");
            Reset();
            SetBackground("blue", "160x120");
            AddSource(c.source, 0, 0, 160, 120);
            m_object->SetCutTime(0, c.cutTime);
            m_object->SetThreads(threads);
            m_output = m_dir.File("full.mpg");
            // This removes the link of the previous run, as symlink fails on a name that exists.
            // The .mpg name still selects the container, while every write goes to the device and
            // fails for lack of space.
            unlink(m_output.c_str());
            ASSERT_EQ(symlink("/dev/full", m_output.c_str()), 0);
            m_object->SetOutputPath(m_output.c_str());
            int made = -1;
            const std::string traced = tamo::test::CaptureTrace([&] { made = m_object->MakeMenu(); });
            EXPECT_EQ(made, 0);
            const uint32_t error = m_object->LastError();
            // The small menu may fail with either code; the large one must fail in the loop.
            EXPECT_TRUE(error == code::kLoopWriteFrame || error == code::kOutParameters) << std::hex << error;
            if (c.failsWithinLoop) {
                EXPECT_EQ(error, code::kLoopWriteFrame) << std::hex << error;
            }
            if (error == code::kLoopWriteFrame) {
                EXPECT_NE(traced.find("av_write_frame....err"), std::string::npos);
            }
            // The closing trace line belongs to a successful Make, so it must be missing here.
            EXPECT_EQ(traced.find("CMakeMenu::MakeMenu....out"), std::string::npos);
            if (c.failsWithinLoop) {
                EXPECT_LT(m_object->Progress(), 100);
            }
            if (threads == 1) {
                aloneResult = made;
                aloneError = error;
            } else {
                EXPECT_EQ(made, aloneResult);
                EXPECT_EQ(error, aloneError) << std::hex << error << " on threads, " << aloneError << " on one";
            }
        }
    }
}
#endif

TEST_F(MakeMenuTest, TraceShowsTheStagesInOrder) {
    SetBackground("blue", "64x48");
    AddClip("red", 5, 8, 8, 16, 16);
    SetOutput("menu.mpg");
    int made = 0;
    const std::string traced = tamo::test::CaptureTrace([&] { made = m_object->MakeMenu(); });
    ASSERT_EQ(made, 1);
    // The output path is traced after Make is entered and before the stream is added.
    EXPECT_TRUE(tamo::test::AppearInOrder(traced, {"CMakeMenu::MakeMenu....in", m_output, "AddVideoStream.......in",
                                                   "AddVideoStream.......out", "CMakeMenu::MakeMenu....out"}));
    EXPECT_EQ(traced.find("av_write_frame....err"), std::string::npos);
}

// Distances between neighbouring key frames: {0, 15, 30, 45} gives {15, 15, 15}. Fewer than two
// keys give an empty list.
std::vector<int> Spacing(const std::vector<int>& keys) {
    std::vector<int> spacing;
    for (size_t i = 1; i < keys.size(); ++i) spacing.push_back(keys[i] - keys[i - 1]);
    return spacing;
}

TEST_F(MakeMenuTest, ContainerCodecAndGopFollowNameAndSize) {
    struct Case {
        const char* name;
        int frameWidth, frameHeight;
        const char* codec;
        int gop;
    };
    // A frame size of 0 by 0 takes the background's, 64x48. The last two cases differ in height
    // only and set no frame rate, so the size alone accounts for 18 against 15.
    const Case cases[] = {
        {"menu.mpg", 0, 0, "mpeg1video", 15}, {"menu.vob", 0, 0, "mpeg2video", 15},
        {"menu.avi", 0, 0, "mpeg4", 15},      {"menu.mp4", 0, 0, "h264", 15},
        {"ntsc.mpg", 720, 480, "mpeg1video", 18}, {"pal.mpg", 720, 576, "mpeg1video", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        CMakeMenu& menu = *m_object;
        menu.SetFrameSize(c.frameWidth, c.frameHeight);
        SetBackground("blue", "64x48");
        AddClip("red", 60, 8, 8, 16, 16);
        menu.SetCutTime(0, 2);
        SetOutput(c.name);
        ASSERT_EQ(menu.MakeMenu(), 1) << std::hex << menu.LastError();
        const DecodedVideo video = DecodeVideoFile(m_output);
        ASSERT_TRUE(video.opened);
        EXPECT_EQ(video.codecName, c.codec);
        EXPECT_EQ(video.width, c.frameWidth != 0 ? c.frameWidth : 64);
        EXPECT_EQ(video.frames.size(), 51u);
        const std::vector<int> keys = video.KeyFrames();
        // This must stay ahead of the lines below: with no keys, keys[0] would be out of range and
        // size() - 1 would wrap to a huge count.
        ASSERT_FALSE(keys.empty());
        EXPECT_EQ(keys[0], 0);
        // With 51 frames, a distance of 15 puts keys at 0, 15, 30 and 45, so three equal spacings
        // are expected; 18 puts them at 0, 18 and 36, so two.
        EXPECT_EQ(Spacing(keys), std::vector<int>(keys.size() - 1, c.gop));
    }
}

}  // namespace
