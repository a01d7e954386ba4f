// How many threads the memory there is holds, and what the threaded pipeline
// may keep of a frame's bytes.
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>

#include <gtest/gtest.h>

#include "base/thread_memory.h"
#include "menu/pipeline_budget.h"

namespace {

using tamo::MenuEncoding;
using tamo::RenderPipeline;

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kGiB = uint64_t{1} << 30;

// Worked out by hand: half the memory, less 256 MB and 16 (stretches) or 96
// (one encoder) bytes a pixel for the run, holds whole threads of 20 bytes a
// pixel beyond the first; never more than asked, never fewer than one.
TEST(ThreadMemory, ThreadsAreThoseHalfTheMemoryHolds) {
    struct Case {
        int threads;
        uint64_t memory;
        int width, height;
        MenuEncoding encoding;
        int expected;
    };
    const MenuEncoding stretches = MenuEncoding::Stretches;
    const MenuEncoding oneEncoder = MenuEncoding::OneEncoder;
    const Case cases[] = {
        // 1024x1024: 272 MB for the run, 20 MB a thread; 624 MB: 312 usable, 40 left.
        {8, 624 * kMiB, 1024, 1024, stretches, 3},
        // One byte less usable: just under 40 left.
        {8, 624 * kMiB - 2, 1024, 1024, stretches, 2},
        // The one encoder's run, 352 MB, does not fit in 312.
        {8, 624 * kMiB, 1024, 1024, oneEncoder, 1},
        // 824 MB: 412 usable, 60 left for it.
        {8, 824 * kMiB, 1024, 1024, oneEncoder, 4},
        // The processors are fewer than the memory holds.
        {3, 824 * kMiB, 1024, 1024, oneEncoder, 3},
        // 720x576, 414720 pixels: 275070976 for the run, 8294400 a thread;
        // 1 GB gives 261799936 left, 31.6 threads beyond the first.
        {64, kGiB, 720, 576, stretches, 32},
        // 8192x8192 in 21 GB, 10752 MB usable: 1280 MB a thread; the run
        // 1280 MB (stretches) or 6400 MB (one encoder).
        {48, 21 * kGiB, 8192, 8192, stretches, 8},
        {48, 21 * kGiB, 8192, 8192, oneEncoder, 4},
        // One thread asked for, or none, or no memory to speak of.
        {1, 64 * kGiB, 720, 576, stretches, 1},
        {0, 64 * kGiB, 720, 576, stretches, 1},
        {16, 0, 720, 576, stretches, 1},
        {16, 512 * kMiB, 8192, 8192, oneEncoder, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tamo::ThreadsWithinMemory(c.threads, c.memory, c.width, c.height, c.encoding), c.expected)
            << c.threads << " threads, " << c.memory << " bytes, " << c.width << "x" << c.height
            << (c.encoding == stretches ? ", stretches" : ", one encoder");
    }
}

TEST(ThreadMemory, TheSystemSaysHowMuchThereIs) {
    // Linux and Windows both report it; a machine that runs these tests has
    // more than 64 MB and less than a petabyte to spare.
    const std::optional<uint64_t> memory = tamo::AvailableMemory();
    ASSERT_TRUE(memory.has_value());
    EXPECT_GT(*memory, 64 * kMiB);
    EXPECT_LT(*memory, uint64_t{1} << 50);
}

#ifndef _WIN32
// A limit on the address space holds it: the one in force (the soft limit),
// which may be set below the most it may be raised to (the hard one), as
// `ulimit -S -v`, prlimit or a service manager do. Asked in a child, so that
// this process keeps its own limit.
TEST(ThreadMemory, TheAddressSpaceLimitInForceHoldsIt) {
    // (A sanitizer's runtime takes more address space than the limit leaves.)
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    struct rlimit limit {};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &limit), 0);
    const uint64_t soft = limit.rlim_max == RLIM_INFINITY ? 1536 * kMiB
                                                           : std::min<uint64_t>(1536 * kMiB, limit.rlim_max / 2);
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(channel[0]);
        struct rlimit lowered = limit;
        lowered.rlim_cur = soft;
        uint64_t memory = 0;
        if (setrlimit(RLIMIT_AS, &lowered) == 0) memory = tamo::AvailableMemory().value_or(0);
        const ssize_t written = write(channel[1], &memory, sizeof memory);
        _exit(written == sizeof memory ? 0 : 1);
    }
    close(channel[1]);
    uint64_t memory = 0;
    const ssize_t got = read(channel[0], &memory, sizeof memory);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof memory));
    EXPECT_GT(memory, 0u);
    EXPECT_LE(memory, soft);
#endif
}
#endif

// The settings a threaded menu asks for by counts: with lasting encoders
// (MPEG-1, MPEG-2), fresh ones per stretch (MPEG-4 Part 2) or the one
// encoder (H.264).
RenderPipeline::Settings Lasting(unsigned threads, int64_t gop) {
    RenderPipeline::Settings settings;
    settings.threads = threads;
    settings.stretchFrames = gop;
    settings.queuedFrames = static_cast<unsigned>(gop) * (threads / 2 + 1);
    settings.openEncoders = threads + 1;
    settings.lastingEncoders = threads - threads / 4;
    return settings;
}

RenderPipeline::Settings Fresh(unsigned threads, int64_t gop) {
    RenderPipeline::Settings settings = Lasting(threads, gop);
    settings.lastingEncoders = 0;
    return settings;
}

RenderPipeline::Settings OneEncoder(unsigned threads) {
    RenderPipeline::Settings settings;
    settings.threads = threads;
    settings.queuedFrames = 2 * threads + 2;
    return settings;
}

bool Same(const RenderPipeline::Settings& a, const RenderPipeline::Settings& b) {
    return a.threads == b.threads && a.stretchFrames == b.stretchFrames && a.queuedFrames == b.queuedFrames &&
           a.openEncoders == b.openEncoders && a.lastingEncoders == b.lastingEncoders &&
           a.picturesAhead == b.picturesAhead;
}

TEST(PipelineBudget, ADvdMenuKeepsTheCountsItAsksFor) {
    const uint64_t pal = tamo::FrameBytes(720, 576);
    const uint64_t ntsc = tamo::FrameBytes(720, 480);
    EXPECT_EQ(pal, 622080u);
    for (unsigned threads = 2; threads <= 16; ++threads) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        EXPECT_TRUE(Same(tamo::WithinPipelineBytes(Lasting(threads, 15), pal), Lasting(threads, 15)));
        EXPECT_TRUE(Same(tamo::WithinPipelineBytes(Lasting(threads, 18), ntsc), Lasting(threads, 18)));
        EXPECT_TRUE(tamo::StretchesFitPipelineBytes(15, pal));
        if (threads <= 13) {
            EXPECT_TRUE(Same(tamo::WithinPipelineBytes(Fresh(threads, 15), pal), Fresh(threads, 15)));
        }
    }
    for (unsigned threads = 2; threads <= 64; ++threads) {
        EXPECT_TRUE(Same(tamo::WithinPipelineBytes(OneEncoder(threads), pal), OneEncoder(threads))) << threads;
    }
}

// Worked out by hand with a budget of 144 MB, 150994944 bytes, and an
// encoder of 9 frames.
TEST(PipelineBudget, BigFramesKeepAsManyEncodersAsFit) {
    struct Case {
        const char* what;
        RenderPipeline::Settings asked;
        uint64_t frameBytes;
        unsigned queued, open, lasting;
    };
    const uint64_t pal = tamo::FrameBytes(720, 576);
    const uint64_t hd = tamo::FrameBytes(1920, 1080);      // 3110400
    const uint64_t uhd = tamo::FrameBytes(3840, 2160);     // 12441600
    const uint64_t square = tamo::FrameBytes(8192, 8192);  // 100663296
    const Case cases[] = {
        // 720x576 on 17 threads: 135 frames and 12 encoders more, 234 frames
        // of 622080 bytes, fit; 13 lasting encoders (243 frames) do not.
        {"PAL, 17 threads", Lasting(17, 15), pal, 135, 18, 12},
        // 1920x1080: 48.5 frames. Two encoders and their two stretches, 39
        // frames, fit; three (63) do not.
        {"HD, lasting", Lasting(8, 15), hd, 30, 9, 2},
        {"HD, fresh", Fresh(8, 15), hd, 30, 2, 0},
        {"HD, one encoder", OneEncoder(8), hd, 18, 1, 0},
        // 3840x2160: 12.1 frames; one encoder and what fits of a stretch.
        {"UHD, lasting", Lasting(8, 15), uhd, 12, 9, 1},
        {"UHD, one encoder", OneEncoder(8), uhd, 12, 1, 0},
        // 8192x8192: not even two frames.
        {"8192, one encoder", OneEncoder(15), square, 1, 1, 0},
        {"8192, fresh", Fresh(15, 15), square, 1, 1, 0},
    };
    for (const Case& c : cases) {
        const RenderPipeline::Settings held = tamo::WithinPipelineBytes(c.asked, c.frameBytes);
        EXPECT_EQ(held.queuedFrames, c.queued) << c.what;
        EXPECT_EQ(held.openEncoders, c.open) << c.what;
        EXPECT_EQ(held.lastingEncoders, c.lasting) << c.what;
        EXPECT_EQ(held.threads, c.asked.threads) << c.what;
        EXPECT_EQ(held.stretchFrames, c.asked.stretchFrames) << c.what;
        EXPECT_LE(tamo::PipelineBytes(held, c.frameBytes), std::max(tamo::kPipelineBytes, c.frameBytes)) << c.what;
    }
    EXPECT_TRUE(tamo::StretchesFitPipelineBytes(15, hd));
    EXPECT_FALSE(tamo::StretchesFitPipelineBytes(15, uhd));
    // A stretch encoder whose next stretch is open always fits, whatever the queue.
    EXPECT_GE(tamo::WithinPipelineBytes(Lasting(8, 15), square).openEncoders,
              tamo::WithinPipelineBytes(Lasting(8, 15), square).lastingEncoders + 1);
}

TEST(PipelineBudget, PicturesAheadFitTheirBytes) {
    // Four 320x240 pictures, 460800 bytes, four ahead as asked; four of
    // 3000x3000 (54 MB) one; pictures bigger than the budget still one.
    EXPECT_EQ(tamo::PicturesAheadWithin(4, 4 * tamo::FrameBytes(320, 240)), 4u);
    EXPECT_EQ(tamo::PicturesAheadWithin(4, 4 * tamo::FrameBytes(3000, 3000)), 1u);
    EXPECT_EQ(tamo::PicturesAheadWithin(4, 4 * tamo::FrameBytes(8192, 8192)), 1u);
    // 64 MB over four 1440x810 pictures (6998400 bytes): 9, held to the 4 asked; 20 of them: 1.
    EXPECT_EQ(tamo::PicturesAheadWithin(4, 4 * tamo::FrameBytes(1440, 810)), 4u);
    EXPECT_EQ(tamo::PicturesAheadWithin(4, 20 * tamo::FrameBytes(1440, 810)), 1u);
    // 20 of 720x576: 12441600 bytes, 5 fit, 4 asked.
    EXPECT_EQ(tamo::PicturesAheadWithin(4, 20 * tamo::FrameBytes(720, 576)), 4u);
}

}  // namespace
