// Progress after each output frame.
#include <gtest/gtest.h>

#include "menu/progress.h"

namespace {

TEST(Progress, FollowsTheFramesAndNeverPassesOneHundred) {
    struct Case { int64_t frames; double length; int32_t progress; };
    const double twentySecondsAt2997 = 20.0 * static_cast<double>(29.97f);
    const Case cases[] = {
        {1, 500.0, 0}, {5, 500.0, 1}, {250, 500.0, 50}, {499, 500.0, 99}, {500, 500.0, 100}, {501, 500.0, 100},
        {25, 25.0, 100}, {26, 25.0, 100},  // a one-second menu's last frame would read 104
        {599, twentySecondsAt2997, 99}, {600, twentySecondsAt2997, 100},
        {1, 0.02, 100},  // a length below one frame
    };
    for (const Case& c : cases)
        EXPECT_EQ(tamo::ProgressAfter(c.frames, c.length), c.progress) << c.frames << " of " << c.length;
}

}  // namespace
