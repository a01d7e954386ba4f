// How the number of threads for a menu is chosen.
#include <gtest/gtest.h>

#include "menu/thread_count.h"
#include "support/test_support.h"

namespace {

TEST(ThreadCount, EnvironmentGivesTheCountOnlyForAWholeNumberAboveOne) {
    // An empty text, a sign, trailing characters, a fraction or a number too large for an integer
    // all give 1. A readable number that is merely high is capped instead: 1000 gives 64.
    struct Case { const char* text; int threads; };
    const Case cases[] = {
        {"", 1}, {"0", 1}, {"1", 1}, {"2", 2}, {"4", 4}, {"-3", 1}, {"abc", 1},
        {"3x", 1}, {"2.5", 1}, {"99999999999999999999", 1}, {"1000", 64},
    };
    for (const Case& c : cases) {
        // Scoped to one round of the loop, so each case starts from the variable's earlier state.
        tamo::test::ScopedEnv env(tamo::kThreadsVariable, c.text);
        EXPECT_EQ(tamo::ResolveThreadCount(0), c.threads) << '"' << c.text << '"';
    }
}

TEST(ThreadCount, UnsetEnvironmentMeansOneThread) {
    tamo::test::UnsetEnv(tamo::kThreadsVariable);
    EXPECT_EQ(tamo::ResolveThreadCount(0), 1);
    // A negative request is treated like 0: it asks the environment.
    EXPECT_EQ(tamo::ResolveThreadCount(-2), 1);
}

TEST(ThreadCount, ARequestAboveZeroWinsOverTheEnvironment) {
    tamo::test::ScopedEnv env(tamo::kThreadsVariable, "8");
    EXPECT_EQ(tamo::ResolveThreadCount(3), 3);
    EXPECT_EQ(tamo::ResolveThreadCount(1), 1);
    EXPECT_EQ(tamo::ResolveThreadCount(0), 8);
    EXPECT_EQ(tamo::ResolveThreadCount(-1), 8);
}

}  // namespace
