// Settings out of range: rectangles empty, negative, partly and wholly
// outside or absurdly large, frame sizes and rates no encoder takes, the
// longest cut time and a 21st video.
#include <cstdint>
#include <limits>
#include <string>

#include "bad_input/bad_input_fixture.h"
#include "support/decoded_video.h"

namespace {

using namespace tamo::test;
namespace code = tamo::code;
using tamo::ResultCode;

// Feeds extreme settings through the exported menu functions and compares the result code, and on
// success the decoded menu file, with what is expected. The three parameterised suites share one
// path: a table row arrives through GetParam, its settings go into the fixture's menu, and Make
// runs. A row that names a code ends once the call is seen to return 0, while a kNoCode row goes
// on to decode the output. FrameSizes can end earlier, at the background call. The last test needs
// no table and walks up to the video limit and one past it.
struct Box {
    int64_t left, top, width, height;
};

struct RectCase {
    const char* name;
    int32_t videoNumber;  // the video whose rectangle is odd; the other stays good
    int32_t left, top, width, height;
    ResultCode code;
    Box red;  // the part of the 64x48 picture that must show video 2's red; the rest is blue
};

// GoogleTest prints a failing row through this operator; without it the row would appear as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const RectCase& c) { return out << c.name; }

constexpr int32_t kMax = 2147483647;
// Written as a subtraction because 2147483648 does not fit in an int, so the literal with a minus
// sign would have a wider type.
constexpr int32_t kMin = -2147483647 - 1;
constexpr Box kNoRed{0, 0, 0, 0};

// A bad size fails in Make, with a code that tells video 1 from the others. A bad position alone
// is no error: the video is clipped, or not seen at all. FarRight puts the right edge at
// 2147483647 + 16, past what 32 bits hold.
const RectCase kRectCases[] = {
    {"ZeroSizeVideo1", 1, 8, 8, 0, 0, code::kLoopMasterScalerCreate, kNoRed},
    {"ZeroSizeVideo2", 2, 8, 8, 0, 0, code::kLoopOtherScalerCreate, kNoRed},
    {"ZeroWidth", 2, 8, 8, 0, 16, code::kLoopOtherScalerCreate, kNoRed},
    {"NegativeSize", 2, 8, 8, -8, -8, code::kLoopOtherScalerCreate, kNoRed},
    {"NegativeSizeVideo1", 1, 8, 8, -16, 8, code::kLoopMasterScalerCreate, kNoRed},
    {"AboveAndLeft", 2, -8, -8, 16, 16, kNoCode, {0, 0, 8, 8}},
    {"BelowAndRight", 2, 56, 40, 16, 16, kNoCode, {56, 40, 8, 8}},
    {"WhollyRight", 2, 64, 0, 16, 16, kNoCode, kNoRed},
    {"WhollyBelow", 2, 0, 48, 16, 16, kNoCode, kNoRed},
    {"WhollyAboveLeft", 2, -16, -16, 16, 16, kNoCode, kNoRed},
    {"FarRight", 2, kMax, kMax, 16, 16, kNoCode, kNoRed},
    {"FarLeft", 2, kMin, kMin, 16, 16, kNoCode, kNoRed},
    {"CoversAll", 2, -4, -4, 72, 56, kNoCode, {0, 0, 64, 48}},
    {"HugeWidth", 2, 0, 0, kMax, 16, code::kLoopOtherScalerCreate, kNoRed},
    {"HugeBoth", 2, 0, 0, 1 << 20, 1 << 20, code::kLoopOtherScalerCreate, kNoRed},
    {"HugeVideo1", 1, 0, 0, kMax, kMax, code::kLoopMasterScalerCreate, kNoRed},
};

class Rectangles : public BadInput, public ::testing::WithParamInterface<RectCase> {};

// Video 1 is white and fills the top-left corner; video 2 is red.
TEST_P(Rectangles, GiveTheirCodeOrArePaintedClipped) {
    const RectCase& c = GetParam();
    SetGoodBackground();
    int32_t number = 0;
    ASSERT_EQ(TamoMakeMenu_AddVideo(Menu(), m_sources.Solid("white").c_str(), &number), 1);
    ASSERT_EQ(TamoMakeMenu_AddVideo(Menu(), m_sources.Solid("red").c_str(), &number), 1);
    // Both videos first get a good 4x4 rectangle, so the one the row does not name stays in the
    // corner that the sampling below skips.
    ASSERT_EQ(TamoMakeMenu_SetVideoPos(Menu(), 1, 0, 0, 4, 4), 1);
    ASSERT_EQ(TamoMakeMenu_SetVideoPos(Menu(), 2, 0, 0, 4, 4), 1);
    // The call takes top before left, the reverse of the order in RectCase. It must return 1 even
    // for the bad sizes, which are reported only by Make.
    ASSERT_EQ(TamoMakeMenu_SetVideoPos(Menu(), c.videoNumber, c.top, c.left, c.width, c.height), 1);
    const std::string output = m_dir.File("menu.mpg");
    SetShortMenu(output);
    const int32_t result = TamoMakeMenu_Make(Menu());
    EXPECT_EQ(LastError(), c.code) << std::hex << LastError();
    if (c.code != kNoCode) {
        EXPECT_EQ(result, 0);
        return;
    }
    ASSERT_EQ(result, 1);
    const DecodedVideo video = DecodeVideoFile(output, Pixels::Keep);
    // SetShortMenu asks for 25 frames, but the solid clips hold five pictures and video 1 ends the
    // menu.
    ASSERT_EQ(video.frames.size(), 5u);
    const tamo::test::DecodedFrame& last = video.frames.back();
    // Luma of blue 41, red 81 (studio range), in 4x4 blocks on an 8-pixel
    // grid that skips video 1's white corner.
    for (int y = 4; y < 48; y += 8) {
        for (int x = 4; x < 64; x += 8) {
            // Red edges lie on multiples of 8 and a block spans 4 to 8 within its cell, so no
            // block straddles an edge. For BelowAndRight, 16x16 at 56,40 is clipped to 8x8, and
            // only the block at 60,44 counts as red.
            const bool inRed = x >= c.red.left && x < c.red.left + c.red.width && y >= c.red.top &&
                               y < c.red.top + c.red.height;
            // The tolerance of 8 is far below the 40 between the two lumas, so it absorbs coding
            // loss without confusing the colours.
            EXPECT_NEAR(last.Mean(0, x, y, 4, 4), inRed ? 81 : 41, 8) << "at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BadInput, Rectangles, ::testing::ValuesIn(kRectCases), CaseName<RectCase>);

// ---------------------------------------------------------------------------
// Frame sizes and the number of videos

struct FrameSizeCase {
    const char* name;
    int32_t width, height;
    ResultCode backgroundCode;
    ResultCode makeCode;
    const char* extension = ".mpg";
};

std::ostream& operator<<(std::ostream& out, const FrameSizeCase& c) { return out << c.name; }

const FrameSizeCase kFrameSizeCases[] = {
    {"Huge", 60000, 60000, code::kBkPictureAlloc, kNoCode},
    {"OnePixel", 1, 1, kNoCode, kNoCode},
    {"Odd", 35, 23, kNoCode, kNoCode},
    // An odd size is the menu's own in MPEG-1, MPEG-2 and MPEG-4 Part 2;
    // H.264 (.mp4, .mkv) takes even sizes only.
    {"OddVob", 721, 577, kNoCode, kNoCode, ".vob"},
    {"OddAvi", 721, 577, kNoCode, kNoCode, ".avi"},
    {"OddMp4", 721, 577, kNoCode, code::kOutEncoderOpen, ".mp4"},
    {"OddWidthMp4", 721, 576, kNoCode, code::kOutEncoderOpen, ".mp4"},
    {"OddMkv", 721, 577, kNoCode, code::kOutEncoderOpen, ".mkv"},
    {"TallerThanTheEncoderTakes", 16, 8192, kNoCode, code::kOutEncoderOpen},
};

class FrameSizes : public BadInput, public ::testing::WithParamInterface<FrameSizeCase> {};

TEST_P(FrameSizes, GiveTheirCodeOrAMenuOfThatSize) {
    const FrameSizeCase& c = GetParam();
    TamoMakeMenu_SetFrameSize(Menu(), c.width, c.height);
    const int32_t background = TamoMakeMenu_SetBkPicture(Menu(), m_sources.Good(".png").c_str());
    EXPECT_EQ(LastError(), c.backgroundCode) << std::hex << LastError();
    if (c.backgroundCode != kNoCode) {
        EXPECT_EQ(background, 0);
        return;
    }
    ASSERT_EQ(background, 1);
    AddGoodVideo(0, 0, 16, 16);
    const std::string output = m_dir.File(std::string("menu") + c.extension);
    SetShortMenu(output);
    const int32_t made = TamoMakeMenu_Make(Menu());
    EXPECT_EQ(LastError(), c.makeCode) << std::hex << LastError();
    if (c.makeCode != kNoCode) {
        EXPECT_EQ(made, 0);
        return;
    }
    ASSERT_EQ(made, 1);
    const DecodedVideo video = DecodeVideoFile(output);
    ASSERT_TRUE(video.opened);
    EXPECT_EQ(video.frames.size(), 10u);
    EXPECT_EQ(video.width, c.width);
    EXPECT_EQ(video.height, c.height);
}

INSTANTIATE_TEST_SUITE_P(BadInput, FrameSizes, ::testing::ValuesIn(kFrameSizeCases), CaseName<FrameSizeCase>);

struct RateCase {
    const char* name;
    float fps;
    int32_t cutTime;
    ResultCode code;
};

std::ostream& operator<<(std::ostream& out, const RateCase& c) { return out << c.name; }

// The first four rates fail at the rate's text form, before the encoder matters; 1e9 gets past
// that step and is refused when the encoder opens. LongestCutTime asks for about 2.1e12 frames,
// more than a 32-bit count holds.
const RateCase kRateCases[] = {
    {"Infinite", std::numeric_limits<float>::infinity(), 1, code::kOutFrameRateText},
    {"LargestFloat", std::numeric_limits<float>::max(), 1, code::kOutFrameRateText},
    {"Tiny", 1e-30f, 1, code::kOutFrameRateText},
    {"Subnormal", std::numeric_limits<float>::denorm_min(), 1, code::kOutFrameRateText},
    {"BillionAFrame", 1e9f, 1, code::kOutEncoderOpen},
    // The menu would run for ages; video 1 ends it after its ten pictures.
    {"LongestCutTime", 1000.0f, std::numeric_limits<int32_t>::max(), kNoCode},
};

class Rates : public BadInput, public ::testing::WithParamInterface<RateCase> {};

TEST_P(Rates, GiveTheirCodeOrAMenuEndedByVideoOne) {
    const RateCase& c = GetParam();
    SetGoodBackground();
    AddGoodVideo();
    const std::string output = m_dir.File("menu.avi");
    ASSERT_EQ(TamoMakeMenu_SetOutputPath(Menu(), output.c_str()), 1);
    // Set here rather than through SetShortMenu, which would put in its own rate of 25 and cut
    // time of 1.
    TamoMakeMenu_SetFrameRate(Menu(), c.fps);
    TamoMakeMenu_SetCutTime(Menu(), 0, c.cutTime);
    const int32_t made = TamoMakeMenu_Make(Menu());
    EXPECT_EQ(LastError(), c.code) << std::hex << LastError();
    if (c.code != kNoCode) {
        EXPECT_EQ(made, 0);
        return;
    }
    ASSERT_EQ(made, 1);
    // Progress must reach 100 even though the menu ended long before its cut time.
    EXPECT_EQ(TamoMakeMenu_GetProgress(Menu()), 100);
    EXPECT_EQ(DecodeVideoFile(output).frames.size(), 10u);
}

INSTANTIATE_TEST_SUITE_P(BadInput, Rates, ::testing::ValuesIn(kRateCases), CaseName<RateCase>);

TEST_F(BadInput, TwentyFirstVideoIsRefusedAndTheTwentyStillMakeAMenu) {
    SetGoodBackground();
    const std::string clip = m_sources.Solid("red");
    for (int32_t expected = 1; expected <= 20; ++expected) {
        // Reset on each pass, so a matching number proves that AddVideo wrote it.
        int32_t number = 0;
        ASSERT_EQ(TamoMakeMenu_AddVideo(Menu(), clip.c_str(), &number), 1) << expected;
        ASSERT_EQ(number, expected);
        ASSERT_EQ(TamoMakeMenu_SetVideoPos(Menu(), number, 0, 0, 8, 8), 1);
    }
    // A value no video can have, to show that a refused call leaves the caller's number untouched.
    int32_t number = -7;
    EXPECT_EQ(TamoMakeMenu_AddVideo(Menu(), clip.c_str(), &number), 0);
    EXPECT_EQ(number, -7);
    EXPECT_EQ(LastError(), code::kVideoTooMany);
    // Number 21 must be unknown here too, which shows that the refused video was not kept.
    EXPECT_EQ(TamoMakeMenu_SetVideoPos(Menu(), 21, 0, 0, 8, 8), 0);
    EXPECT_EQ(LastError(), code::kVideoPosBadNumber);

    const std::string output = m_dir.File("menu.mpg");
    SetShortMenu(output);
    // The two refusals above must not spoil the menu: it is still made from the twenty videos.
    ASSERT_EQ(TamoMakeMenu_Make(Menu()), 1) << std::hex << LastError();
    EXPECT_EQ(DecodeVideoFile(output).frames.size(), 5u);
}

}  // namespace
