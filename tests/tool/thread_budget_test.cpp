// The tool's default thread count where the address space is what limits it.
#include <gtest/gtest.h>

#include "cli/run/thread_budget.h"

namespace {

using tamomakemenu::ThreadsWithinAddressSpace;

constexpr uint64_t kGiB = uint64_t{1} << 30;

TEST(ThreadBudget, LargeFramesGetFewerThreadsAndNeverNone) {
    // Small menus are held back by nothing a processor count reaches.
    EXPECT_GE(ThreadsWithinAddressSpace(2 * kGiB, 720, 576), 64);
    EXPECT_GE(ThreadsWithinAddressSpace(4 * kGiB, 1920, 1080), 64);
    // Measured at 3840x2160 under Wine: 686 MB on two threads, 2.64 GB on
    // 15, so 150 MB a thread and 386 MB besides. The count must fit a 64-bit
    // Windows' 4 GB and the 2 GB without large-address awareness, and still
    // use most of a machine's processors in the 4 GB.
    for (const uint64_t space : {2 * kGiB, 4 * kGiB}) {
        const int threads = ThreadsWithinAddressSpace(space, 3840, 2160);
        EXPECT_LT((386 + 150 * static_cast<uint64_t>(threads)) << 20, space) << threads << " threads";
        EXPECT_GE(threads, space == 2 * kGiB ? 4 : 12);
    }
    // Wherever nothing fits, one thread, the library's own way, never 0
    // (which would leave the count to the environment): where even the
    // fixed share does not fit, and where it fits with no room for a thread
    // (8192x8192 in the 2 GB, and in the 3 GB of a 32-bit Linux process).
    struct Case {
        uint64_t space;
        int width, height;
    };
    const Case cases[] = {
        {4 * kGiB, 8192, 8192}, {3 * kGiB, 8192, 8192}, {2 * kGiB, 8192, 8192}, {0, 720, 576},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ThreadsWithinAddressSpace(c.space, c.width, c.height), 1)
            << (c.space >> 20) << " MB, " << c.width << "x" << c.height;
    }
}

TEST(ThreadBudget, OnlyA32BitProcessIsHeldBack) {
    if (sizeof(void*) > 4) {
        EXPECT_FALSE(tamomakemenu::LimitingAddressSpace().has_value());
        EXPECT_EQ(tamomakemenu::DefaultThreadCount(48, 8192, 8192), 48);
    } else {
        ASSERT_TRUE(tamomakemenu::LimitingAddressSpace().has_value());
        // The tool is large-address-aware: more than 2 GB free on 64-bit Windows.
        RecordProperty("free_address_space_mb", static_cast<int>(*tamomakemenu::LimitingAddressSpace() >> 20));
        EXPECT_EQ(tamomakemenu::DefaultThreadCount(48, 8192, 8192), 1);
    }
}

}  // namespace
