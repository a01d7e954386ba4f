// The setters of interface 1.1 through the exports: what each accepts, and
// that a refused argument sets its code and changes nothing.
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "api/TamoMakeMenu.h"
#include "input/media_input.h"
#include "menu/menu_maker.h"
#include "base/result_codes.h"
#include "menu_fixture.h"

namespace {

namespace code = tamo::code;

TEST(InterfaceVersion, IsThePackageVersionAndTheHeaders) {
    // The major number is in the upper 16 bits and the minor in the lower, so 1.1 is 0x00010001.
    EXPECT_EQ(TamoMakeMenu_GetVersion(), static_cast<uint32_t>(TAMO_VERSION_MAJOR << 16 | TAMO_VERSION_MINOR));
    EXPECT_EQ(TamoMakeMenu_GetVersion(), static_cast<uint32_t>(TAMOMAKEMENU_TARGET_VERSION));
}

class Setters11 : public tamo::test::MenuFixture {
protected:
    void SetUp() override {
        SetBackground("blue", "64x48");
        // Videos are numbered in the order they are added: red is 1 and lime is 2. Both numbers
        // are used throughout the tests below.
        AddClip("red", 5, 0, 0, 16, 16);
        AddClip("lime", 5, 16, 0, 16, 16);
        // Settings that a refused call must leave as they are.
        ASSERT_EQ(TamoMakeMenu_SetVideoStart(Handle(), 2, 700), 1);
        ASSERT_EQ(TamoMakeMenu_SetVideoLoop(Handle(), 2, 1), 1);
        ASSERT_EQ(TamoMakeMenu_SetAspectRatio(Handle(), 16, 9), 1);
        ASSERT_EQ(TamoMakeMenu_SetThreads(Handle(), 3), 1);
    }
    TAMO_HANDLE Handle() { return m_object.get(); }
    // Video 2 has a start and a loop while video 1 has neither, so a refused call that wrote to
    // either of them, or reset it, would be noticed. The start is set in milliseconds and stored
    // in microseconds: 700 becomes 700000.
    void ExpectSettingsUnchanged() {
        for (unsigned n = 1; n <= 2; ++n) {
            EXPECT_EQ(m_object->Video(n)->Start(), n == 2 ? 700000 : 0) << "video " << n;
            EXPECT_EQ(m_object->Video(n)->Loops(), n == 2) << "video " << n;
        }
        EXPECT_EQ(m_object->AspectNumerator(), 16);
        EXPECT_EQ(m_object->AspectDenominator(), 9);
        EXPECT_EQ(m_object->Threads(), 3);
    }
};

TEST_F(Setters11, RefusedArgumentsSetTheirCodeAndChangeNothing) {
    struct Case {
        std::string call;
        // The three setters with two arguments share this signature and so fit one table;
        // SetThreads takes a single argument and has its own loop below.
        int32_t (*function)(TAMO_HANDLE, int32_t, int32_t);
        int32_t first, second;
        uint32_t code;
    };
    // Two videos exist, so 3 is the first number not in use. The ratio -4:-3 equals 4:3 as a
    // fraction but is refused all the same, and INT_MAX:INT_MAX would overflow if it were compared
    // by multiplying in 32 bits.
    const Case cases[] = {
        {"SetVideoStart(0, 0)", TamoMakeMenu_SetVideoStart, 0, 0, code::kVideoStartBadNumber},
        {"SetVideoStart(3, 0), not added", TamoMakeMenu_SetVideoStart, 3, 0, code::kVideoStartBadNumber},
        {"SetVideoStart(21, 0)", TamoMakeMenu_SetVideoStart, 21, 0, code::kVideoStartBadNumber},
        {"SetVideoStart(-1, 0)", TamoMakeMenu_SetVideoStart, -1, 0, code::kVideoStartBadNumber},
        {"SetVideoStart(1, -1)", TamoMakeMenu_SetVideoStart, 1, -1, code::kVideoStartNegative},
        {"SetVideoStart(2, INT_MIN)", TamoMakeMenu_SetVideoStart, 2, INT_MIN, code::kVideoStartNegative},
        {"SetVideoLoop(0, 1)", TamoMakeMenu_SetVideoLoop, 0, 1, code::kVideoLoopBadNumber},
        {"SetVideoLoop(3, 1), not added", TamoMakeMenu_SetVideoLoop, 3, 1, code::kVideoLoopBadNumber},
        {"SetVideoLoop(21, 1)", TamoMakeMenu_SetVideoLoop, 21, 1, code::kVideoLoopBadNumber},
        {"SetAspectRatio(5, 4)", TamoMakeMenu_SetAspectRatio, 5, 4, code::kAspectRatioRefused},
        {"SetAspectRatio(16, 10)", TamoMakeMenu_SetAspectRatio, 16, 10, code::kAspectRatioRefused},
        {"SetAspectRatio(0, 0)", TamoMakeMenu_SetAspectRatio, 0, 0, code::kAspectRatioRefused},
        {"SetAspectRatio(-4, -3)", TamoMakeMenu_SetAspectRatio, -4, -3, code::kAspectRatioRefused},
        {"SetAspectRatio(INT_MAX, INT_MAX)", TamoMakeMenu_SetAspectRatio, INT_MAX, INT_MAX, code::kAspectRatioRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(c.function(Handle(), c.first, c.second), 0);
        EXPECT_EQ(TamoMakeMenu_GetLastError(Handle()), c.code);
        // Checked after each call and not once at the end, so the failing row is named and a later
        // call cannot cover up a change.
        ExpectSettingsUnchanged();
    }
    // The values -1 and 65 lie just outside the accepted range of 0 to 64.
    for (int32_t threads : {-1, 65, INT_MIN}) {
        SCOPED_TRACE("SetThreads(" + std::to_string(threads) + ")");
        EXPECT_EQ(TamoMakeMenu_SetThreads(Handle(), threads), 0);
        EXPECT_EQ(TamoMakeMenu_GetLastError(Handle()), code::kThreadCountRefused);
        ExpectSettingsUnchanged();
    }
}

TEST_F(Setters11, AcceptedArgumentsAreStored) {
    EXPECT_EQ(TamoMakeMenu_SetVideoStart(Handle(), 1, INT_MAX), 1);
    // Widened before the multiplication, because 2147483647 ms are 2147483647000 microseconds, far
    // more than 32 bits hold.
    EXPECT_EQ(m_object->Video(1)->Start(), int64_t{INT_MAX} * 1000);
    EXPECT_EQ(TamoMakeMenu_SetVideoStart(Handle(), 2, 0), 1);
    EXPECT_EQ(m_object->Video(2)->Start(), 0);
    EXPECT_EQ(TamoMakeMenu_SetVideoLoop(Handle(), 2, 0), 1);
    EXPECT_FALSE(m_object->Video(2)->Loops());
    // Any nonzero number is meant as yes, even a negative one, and it is read back as a plain
    // bool.
    EXPECT_EQ(TamoMakeMenu_SetVideoLoop(Handle(), 1, -7), 1);
    EXPECT_TRUE(m_object->Video(1)->Loops());
    // Ratios are stored in lowest terms: 8:6 divided by 2 gives 4:3, and 32:18 gives 16:9.
    struct Aspect { int32_t numerator, denominator, storedNumerator, storedDenominator; };
    for (const Aspect& a : {Aspect{4, 3, 4, 3}, Aspect{8, 6, 4, 3}, Aspect{32, 18, 16, 9}, Aspect{16, 9, 16, 9}}) {
        EXPECT_EQ(TamoMakeMenu_SetAspectRatio(Handle(), a.numerator, a.denominator), 1);
        EXPECT_EQ(m_object->AspectNumerator(), a.storedNumerator) << a.numerator << ":" << a.denominator;
        EXPECT_EQ(m_object->AspectDenominator(), a.storedDenominator) << a.numerator << ":" << a.denominator;
    }
    // Both ends of the range are accepted, and 0 is stored as 0 and not replaced by a number of
    // threads.
    for (int32_t threads : {0, 1, 64}) {
        EXPECT_EQ(TamoMakeMenu_SetThreads(Handle(), threads), 1);
        EXPECT_EQ(m_object->Threads(), threads);
    }
    // No call in SetUp or in this test was refused, so no code has been left behind.
    EXPECT_EQ(TamoMakeMenu_GetLastError(Handle()), 0u);
}

}  // namespace
