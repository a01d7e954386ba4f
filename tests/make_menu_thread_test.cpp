// A host's second thread watching a running Make: progress it reads, and a
// stop it requests.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "api/TamoMakeMenu.h"
#include "menu_fixture.h"
#include "support/decoded_video.h"

namespace {

using tamo::test::DecodedVideo;
using tamo::test::DecodeVideoFile;
class MakeMenuThreads : public tamo::test::MenuFixture {
protected:
    // A menu of one red clip of the given pictures on a CIF background,
    // made with the threads given (1: the calling thread's own loop).
    void NewMenu(int threads, int pictures, int seconds) {
        Reset();
        SetBackground("blue", "352x288");
        AddClip("red", pictures, 8, 8, 160, 120);
        m_object->SetCutTime(0, seconds);
        m_object->SetThreads(threads);
        SetOutput("menu" + std::to_string(threads) + ".mpg");
    }
};

// Runs Make on a worker thread while this thread polls the progress, keeping
// every change it sees, until Make ends or stopWhen returns true; then asks
// for a stop.
template <typename StopWhen>
int MakeWhileWatching(TAMO_HANDLE handle, std::vector<int32_t>& seen, StopWhen stopWhen) {
    std::atomic<bool> done{false};
    int result = -1;
    std::thread maker([&] {
        result = TamoMakeMenu_Make(handle);
        done = true;
    });
    seen.push_back(TamoMakeMenu_GetProgress(handle));
    while (!done && !stopWhen(seen.back())) {
        const int32_t progress = TamoMakeMenu_GetProgress(handle);
        if (progress != seen.back()) seen.push_back(progress);
        // A short sleep, not a yield: on a busy machine a thread that only
        // yields can be passed over for the whole of a short Make, while one
        // that wakes from a sleep is let run soon.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    TamoMakeMenu_Stop(handle);
    maker.join();
    return result;
}

// Both loops: on the calling thread alone and with worker threads.
constexpr int kThreadCounts[] = {1, 3};

TEST_F(MakeMenuThreads, StopFromAnotherThreadEndsEarlyAndCompletesTheFile) {
    for (const int threads : kThreadCounts) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        NewMenu(threads, 1000, 40);
        std::vector<int32_t> seen;
        // 5 % is 50 of the 1000 frames the menu would have without a stop.
        const int result = MakeWhileWatching(m_object.get(), seen, [](int32_t progress) { return progress >= 5; });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(TamoMakeMenu_GetProgress(m_object.get()), 100);
        EXPECT_EQ(TamoMakeMenu_GetLastError(m_object.get()), 0u);
        const DecodedVideo video = DecodeVideoFile(m_output);
        EXPECT_GE(video.frames.size(), 50u);
        EXPECT_LE(video.frames.size(), 500u);
        EXPECT_EQ(video.decodeErrors, 0);
    }
}

// The last frame of a menu lies past its length; what a host reads stays
// within 0 to 100, never goes back, passes through the values between, and
// ends at 100 with every frame of the menu written.
TEST_F(MakeMenuThreads, ProgressSeenByAnotherThreadRisesToOneHundred) {
    for (const int threads : kThreadCounts) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        NewMenu(threads, 200, 4);
        std::vector<int32_t> seen;
        EXPECT_EQ(MakeWhileWatching(m_object.get(), seen, [](int32_t) { return false; }), 1);
        seen.push_back(TamoMakeMenu_GetProgress(m_object.get()));
        EXPECT_EQ(seen.back(), 100);
        bool between = false;
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_GE(seen[i], 0);
            EXPECT_LE(seen[i], 100);
            between = between || (seen[i] > 0 && seen[i] < 100);
            if (i > 0) {
                EXPECT_LE(seen[i - 1], seen[i]);
            }
        }
        EXPECT_TRUE(between) << "seen " << seen.size() << " values, none strictly between 0 and 100";
        // 4 s at 25 a second: 101 frames.
        EXPECT_EQ(DecodeVideoFile(m_output).frames.size(), 101u);
    }
}

}  // namespace
