// The object's defaults and what each setter accepts and refuses.
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "api/TamoMakeMenu.h"
#include "menu/menu_maker.h"
#include "base/result_codes.h"
#include "support/test_support.h"

namespace {

using tamo::CMakeMenu;
namespace code = tamo::code;

// Calls the setters on CMakeMenu itself, or through the TAMO_HANDLE functions, then reads back the
// result, the stored value and the last error. Two kinds of refusal are told apart: a bad frame
// size, frame rate or cut time still returns 1 and leaves the stored value alone, while a null
// output path or a bad video number returns 0 and sets the last error. Most tables use a new
// object per row, so that a row starts from the defaults. The fixture near the end adds real
// clips, since SetVideoPos takes only the numbers of added videos.
TEST(Defaults, NewObjectHoldsTheDocumentedValues) {
    CMakeMenu menu;
    EXPECT_EQ(menu.LastError(), 0u);
    EXPECT_EQ(menu.Progress(), 0);
    EXPECT_EQ(menu.VideoCount(), 0u);
    EXPECT_FLOAT_EQ(menu.FrameRate(), 25.0f);
    EXPECT_EQ(menu.CutTime(), 20);
    EXPECT_EQ(menu.FrameWidth(), 0);
    EXPECT_EQ(menu.FrameHeight(), 0);
    EXPECT_TRUE(menu.Pal());
    EXPECT_FALSE(menu.ScriptRetried());
    EXPECT_EQ(menu.BkPicture(), nullptr);
    EXPECT_EQ(menu.PictureDecoder(), nullptr);
    EXPECT_TRUE(menu.OutputPath().empty());
    // Video numbers start at 1, and a rectangle can be read for each possible number although no
    // video was added.
    for (unsigned n = 1; n <= tamo::kMaxVideos; ++n) {
        const tamo::VideoRect& rect = menu.Rect(n);
        // The OR is zero only when all four fields are, so one check covers them.
        EXPECT_EQ(rect.left | rect.top | rect.width | rect.height, 0) << "video " << n;
    }
}

TEST(Defaults, NewHandleReportsNoProgressAndNoError) {
    TAMO_HANDLE handle = TamoMakeMenu_Open();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(TamoMakeMenu_GetProgress(handle), 0);
    EXPECT_EQ(TamoMakeMenu_GetLastError(handle), 0u);
    EXPECT_EQ(TamoMakeMenu_Stop(handle), 1);
    EXPECT_EQ(TamoMakeMenu_Close(handle), 1);
}

TEST(SetFrameSize, StoresOnlyWhenBothArePositive) {
    struct Case { int32_t width, height, storedWidth, storedHeight; };
    // The pair is stored or refused as a whole: in 720x0 the width is fine, yet it stays 0 as
    // well.
    const Case cases[] = {
        {720, 576, 720, 576}, {720, 0, 0, 0}, {0, 576, 0, 0}, {-720, 576, 0, 0}, {720, -1, 0, 0}, {1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        CMakeMenu menu;
        EXPECT_EQ(menu.SetFrameSize(c.width, c.height), 1);
        EXPECT_EQ(menu.FrameWidth(), c.storedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(menu.FrameHeight(), c.storedHeight) << c.width << "x" << c.height;
    }
}

TEST(SetFrameSize, RefusedSizeKeepsTheEarlierOne) {
    CMakeMenu menu;
    menu.SetFrameSize(720, 480);
    EXPECT_EQ(menu.SetFrameSize(720, 0), 1);
    EXPECT_EQ(menu.FrameWidth(), 720);
    EXPECT_EQ(menu.FrameHeight(), 480);
}

TEST(SetFrameRate, RefusesZeroNegativeAndNaN) {
    // NaN compares false with everything, so a check written as "fps <= 0" would let it through.
    const float refused[] = {0.0f, -0.0f, -25.0f, std::numeric_limits<float>::quiet_NaN(),
                             -std::numeric_limits<float>::infinity()};
    for (float fps : refused) {
        CMakeMenu menu;
        EXPECT_EQ(menu.SetFrameRate(fps), 1);
        EXPECT_FLOAT_EQ(menu.FrameRate(), 25.0f) << fps;
    }
    CMakeMenu menu;
    EXPECT_EQ(menu.SetFrameRate(29.97f), 1);
    // Compared exactly, unlike the default above: an accepted rate is stored without rounding.
    EXPECT_EQ(menu.FrameRate(), 29.97f);
    EXPECT_EQ(menu.SetFrameRate(0.0004f), 1);
    EXPECT_EQ(menu.FrameRate(), 0.0004f);
}

TEST(SetCutTime, OnlyTheSecondValueCounts) {
    struct Case { int32_t ignored, seconds, stored; };
    // In {99, 0, 20} the 99 is ignored and the 0 refused, so the default of 20 stays; in {-1, 1,
    // 1} a negative first value does no harm.
    const Case cases[] = {{99, 0, 20}, {0, 30, 30}, {5, -3, 20}, {-1, 1, 1}};
    for (const Case& c : cases) {
        CMakeMenu menu;
        EXPECT_EQ(menu.SetCutTime(c.ignored, c.seconds), 1);
        EXPECT_EQ(menu.CutTime(), c.stored) << c.ignored << "," << c.seconds;
    }
}

TEST(SetOutputPath, NullIsRefusedAndKeepsTheEarlierPath) {
    CMakeMenu menu;
    EXPECT_EQ(menu.SetOutputPath("first.mpg"), 1);
    EXPECT_EQ(menu.SetOutputPath(nullptr), 0);
    EXPECT_EQ(menu.LastError(), code::kOutputPathNull);
    EXPECT_EQ(menu.OutputPath(), "first.mpg");
    EXPECT_EQ(menu.SetOutputPath(""), 1);
    EXPECT_EQ(menu.OutputPath(), "");
}

TEST(SetOutputPath, CopiesTheHostsText) {
    CMakeMenu menu;
    // An array, so that the text can change after the call: a menu that kept the pointer would now
    // read "Xenu.vob".
    char text[] = "menu.vob";
    menu.SetOutputPath(text);
    text[0] = 'X';
    EXPECT_EQ(menu.OutputPath(), "menu.vob");
}

TEST(LastError, SurvivesLaterSuccesses) {
    TAMO_HANDLE handle = TamoMakeMenu_Open();
    EXPECT_EQ(TamoMakeMenu_SetOutputPath(handle, nullptr), 0);
    EXPECT_EQ(TamoMakeMenu_SetOutputPath(handle, "menu.mpg"), 1);
    EXPECT_EQ(TamoMakeMenu_SetFrameRate(handle, 30.0f), 1);
    EXPECT_EQ(TamoMakeMenu_GetLastError(handle), code::kOutputPathNull);
    // Number 1 is refused because this handle has no videos.
    EXPECT_EQ(TamoMakeMenu_SetVideoPos(handle, 1, 0, 0, 8, 8), 0);
    EXPECT_EQ(TamoMakeMenu_GetLastError(handle), code::kVideoPosBadNumber) << "the last failure wins";
    TamoMakeMenu_Close(handle);
}

TEST(SetVideoPos, RefusesEveryNumberWithoutVideos) {
    CMakeMenu menu;
    for (int32_t number : {0, 1, -1, 20}) {
        EXPECT_EQ(menu.SetVideoPos(number, 0, 0, 8, 8), 0) << number;
        EXPECT_EQ(menu.LastError(), code::kVideoPosBadNumber);
    }
}

// Two small videos added, to place them.
class SetVideoPosWithVideos : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string background = m_dir.File("bk.png");
        const std::string clip = m_dir.File("clip.avi");
        ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i color=c=blue:s=64x48 -frames:v 1 " + background));
        ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i testsrc=s=64x48:r=25:d=1 -c:v mpeg4 " + clip));
        ASSERT_EQ(m_menu.SetBkPicture(background.c_str()), 1);
        // The numbers are not asked for; the tests rely on the two videos being 1 and 2.
        ASSERT_EQ(m_menu.AddVideo(clip.c_str(), nullptr), 1);
        ASSERT_EQ(m_menu.AddVideo(clip.c_str(), nullptr), 1);
    }
    tamo::test::TempDir m_dir;
    CMakeMenu m_menu;
};

TEST_F(SetVideoPosWithVideos, AcceptsAddedNumbersOnly) {
    EXPECT_EQ(m_menu.SetVideoPos(1, 0, 0, 8, 8), 1);
    EXPECT_EQ(m_menu.SetVideoPos(2, 0, 0, 8, 8), 1);
    // Has to come before the refusals below, because a later success does not clear the error they
    // leave.
    EXPECT_EQ(m_menu.LastError(), 0u);
    for (int32_t number : {0, 3, -1}) {
        EXPECT_EQ(m_menu.SetVideoPos(number, 0, 0, 8, 8), 0) << number;
        EXPECT_EQ(m_menu.LastError(), code::kVideoPosBadNumber);
    }
}

TEST_F(SetVideoPosWithVideos, TopComesBeforeLeftAndSizesRoundUpToFour) {
    ASSERT_EQ(m_menu.SetVideoPos(1, 10, 20, 101, 75), 1);
    const tamo::VideoRect& rect = m_menu.Rect(1);
    EXPECT_EQ(rect.left, 20);
    EXPECT_EQ(rect.top, 10);
    EXPECT_EQ(rect.width, 104);
    EXPECT_EQ(rect.height, 76);

    // The stored values match a division by 4 that truncates toward zero, plus one if there is a
    // remainder, times 4. So 5 gives 1, then 2, then 8, but -5 gives -1, then 0, and -1 ends at 4.
    // Exact multiples such as -4 stay as they are.
    struct Case { int32_t given, stored; };
    // Next to the largest integer the next multiple of 4 does not fit: the
    // largest one that does is kept.
    const Case cases[] = {{8, 8}, {0, 0}, {-1, 4}, {-5, 0}, {-9, -4}, {5, 8}, {7, 8}, {-4, -4},
                          {2147483647, 2147483644}, {2147483645, 2147483644}, {2147483644, 2147483644},
                          {-2147483647, -2147483640}};
    for (const Case& c : cases) {
        m_menu.SetVideoPos(2, -3, -7, c.given, c.given);
        EXPECT_EQ(m_menu.Rect(2).width, c.stored) << c.given;
        EXPECT_EQ(m_menu.Rect(2).height, c.stored) << c.given;
        EXPECT_EQ(m_menu.Rect(2).left, -7) << "left and top are stored unchanged";
        EXPECT_EQ(m_menu.Rect(2).top, -3);
    }
    // Only two videos were added, but the third rectangle can still be read.
    EXPECT_EQ(m_menu.Rect(3).width, 0) << "a rectangle never set stays zero";
}

}  // namespace
