// The menu's frame rate as a rational and the encoder rate nearest to it.
#include <gtest/gtest.h>

#include "menu/frame_rate.h"

namespace {

using tamo::NearestListedRate;
using tamo::ParseMenuFrameRate;

TEST(FrameRate, TextOfThreeDecimalsIsParsed) {
    struct Case { float fps; int num, den; };
    // Rounding to three decimals gives exact fractions: 23.976 is 23976/1000, which reduces to
    // 2997/125.
    const Case cases[] = {{25.0f, 25, 1}, {29.97f, 2997, 100}, {5.0f, 5, 1}, {23.976f, 2997, 125}};
    for (const Case& c : cases) {
        AVRational rate;
        ASSERT_GE(ParseMenuFrameRate(c.fps, &rate), 0) << c.fps;
        // Compares by value, so an unreduced fraction of the same rate would pass too.
        EXPECT_EQ(av_cmp_q(rate, AVRational{c.num, c.den}), 0) << c.fps << " gave " << rate.num << "/" << rate.den;
    }
}

TEST(FrameRate, RateThatPrintsAsZeroIsRejected) {
    AVRational rate;
    // With three decimals 0.0004 becomes 0.000, and a rate of zero must give a negative result.
    EXPECT_LT(ParseMenuFrameRate(0.0004f, &rate), 0);
}

TEST(FrameRate, NearestListedRateEarliestOfEqualsWins) {
    // The 0/0 entry ends the list. 49/2 is 24.5, half a frame from both 24 and 25, and 24 wins
    // because it comes first. Rates outside the list go to its nearest end: 1 to 24000/1001, 1000
    // to 60.
    const AVRational list[] = {{24000, 1001}, {24, 1}, {25, 1}, {30000, 1001}, {30, 1},
                               {50, 1},       {60000, 1001}, {60, 1}, {0, 0}};
    struct Case { AVRational rate; AVRational expected; };
    const Case cases[] = {
        {{25, 1}, {25, 1}},
        {{2997, 100}, {30000, 1001}},
        {{2997, 125}, {24000, 1001}},
        {{49, 2}, {24, 1}},  // as near to 24 as to 25
        {{1, 1}, {24000, 1001}},
        {{1000, 1}, {60, 1}},
    };
    for (const Case& c : cases) {
        AVRational chosen{0, 0};
        ASSERT_TRUE(NearestListedRate(c.rate, list, &chosen));
        // Numerator and denominator are checked separately because the entry must come back
        // exactly as listed.
        EXPECT_EQ(chosen.num, c.expected.num) << c.rate.num << "/" << c.rate.den;
        EXPECT_EQ(chosen.den, c.expected.den) << c.rate.num << "/" << c.rate.den;
    }
}

TEST(FrameRate, NoListOrEmptyListChoosesNothing) {
    const AVRational empty[] = {{0, 0}};
    // 7/7 is a marker that shows whether a failed search leaves the caller's value alone.
    AVRational chosen{7, 7};
    EXPECT_FALSE(NearestListedRate(AVRational{25, 1}, nullptr, &chosen));
    EXPECT_FALSE(NearestListedRate(AVRational{25, 1}, empty, &chosen));
    EXPECT_EQ(chosen.num, 7);
}

}  // namespace
