// The tool's default thread count where the address space is what limits it.
#include <optional>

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

// The rule at the edges, worked out by hand: three quarters of the space,
// less 256 MB and 16 bytes a pixel for the run, holds whole threads of 20
// bytes a pixel. Each case lies where one byte less, or a fixed share
// reckoned at the thread's rate, gives one thread fewer.
TEST(ThreadBudget, ThreadsAreCountedAtTheirEdges) {
    constexpr uint64_t kMiB = uint64_t{1} << 20;
    struct Case {
        uint64_t space;
        int width, height;
        int threads;
    };
    const Case cases[] = {
        // 1024x1024: 272 MB fixed, 20 MB a thread. 416 MB: 312 usable, 40 left.
        {416 * kMiB, 1024, 1024, 2},
        // 3 bytes fewer usable than 312 MB: just under 40 left.
        {416 * kMiB - 4, 1024, 1024, 1},
        // 496 MB: 372 usable, 100 left.
        {496 * kMiB, 1024, 1024, 5},
        {496 * kMiB - 4, 1024, 1024, 4},
        // 2048x1024: 288 MB fixed, 40 MB a thread. 544 MB: 408 usable, 120 left.
        {544 * kMiB, 2048, 1024, 3},
        // 3840x2160, 8294400 pixels: 268435456 + 132710400 = 401145856 fixed,
        // 165888000 a thread; fifteen need 2889465856 usable, which a space
        // of 3852621144 gives (963155286 quarters) and one of 3852621143
        // does not (963155285 quarters: 2889465855).
        {3852621144, 3840, 2160, 15},
        {3852621143, 3840, 2160, 14},
        // 3686 MB, a 64-bit Windows' 4 GB with some in use: 2898788352
        // usable, 2497642496 left, 15.06 threads.
        {3686 * kMiB, 3840, 2160, 15},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ThreadsWithinAddressSpace(c.space, c.width, c.height), c.threads)
            << c.space << " bytes, " << c.width << "x" << c.height;
    }
}

TEST(ThreadBudget, OnlyA32BitProcessIsHeldBackByItsAddressSpace) {
    if (sizeof(void*) > 4) {
        EXPECT_FALSE(tamomakemenu::LimitingAddressSpace().has_value());
        EXPECT_EQ(tamomakemenu::DefaultThreadCount(48, 8192, 8192, std::nullopt, std::nullopt), 48);
    } else {
        ASSERT_TRUE(tamomakemenu::LimitingAddressSpace().has_value());
        // The tool is large-address-aware: more than 2 GB free on 64-bit Windows.
        RecordProperty("free_address_space_mb", static_cast<int>(*tamomakemenu::LimitingAddressSpace() >> 20));
        EXPECT_EQ(tamomakemenu::DefaultThreadCount(48, 8192, 8192), 1);
    }
}

// The memory holds the count as for the library's one encoder that takes
// the most (base/thread_memory.h), and the address space as above: the
// fewer of the two wins.
TEST(ThreadBudget, TheMemoryHoldsTheDefaultCountToo) {
    struct Case {
        int processors;
        std::optional<uint64_t> space, memory;
        int width, height;
        int threads;
    };
    const Case cases[] = {
        // 8192x8192 in 21 GB: a run of 6400 MB, 1280 MB a thread, in 10752.
        {48, std::nullopt, 21 * kGiB, 8192, 8192, 4},
        // 1024x1024 in 824 MB: a run of 352 MB, 20 a thread, in 412.
        {48, std::nullopt, 824 * (kGiB >> 10), 1024, 1024, 4},
        // The address space's 5 threads (496 MB) against the memory's 4.
        {48, 496 * (kGiB >> 10), 824 * (kGiB >> 10), 1024, 1024, 4},
        {48, 496 * (kGiB >> 10), 64 * kGiB, 1024, 1024, 5},
        // Fewer processors than either holds.
        {2, 496 * (kGiB >> 10), 64 * kGiB, 1024, 1024, 2},
        // Memory too small for a second thread.
        {48, std::nullopt, 512 * (kGiB >> 10), 1920, 1080, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tamomakemenu::DefaultThreadCount(c.processors, c.width, c.height, c.space, c.memory), c.threads)
            << c.processors << " processors, " << c.width << "x" << c.height;
    }
}

}  // namespace
