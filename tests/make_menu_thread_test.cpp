// A host's second thread watching a running Make: progress it reads, and a
// stop it requests.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "api/TamoMakeMenu.h"
#include "menu_fixture.h"
#include "support/decoded_video.h"

namespace {

using tamo::test::DecodedVideo;
using tamo::test::DecodeVideoFile;
using MakeMenuThreads = tamo::test::MenuFixture;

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
        std::this_thread::yield();
    }
    TamoMakeMenu_Stop(handle);
    maker.join();
    return result;
}

TEST_F(MakeMenuThreads, StopFromAnotherThreadEndsEarlyAndCompletesTheFile) {
    SetBackground("blue", "64x48");
    AddClip("red", 1000, 8, 8, 16, 16);
    m_object->SetCutTime(0, 40);
    SetOutput("menu.mpg");
    std::vector<int32_t> seen;
    const int result = MakeWhileWatching(m_object.get(), seen, [](int32_t progress) { return progress >= 5; });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(TamoMakeMenu_GetProgress(m_object.get()), 100);
    EXPECT_EQ(TamoMakeMenu_GetLastError(m_object.get()), 0u);
    const DecodedVideo video = DecodeVideoFile(m_output);
    EXPECT_GE(video.frames.size(), 50u);
    EXPECT_LT(video.frames.size(), 1001u);
    EXPECT_EQ(video.decodeErrors, 0);
}

// The last frame of a one-second menu lies past its length; what a host
// reads stays within 0 to 100 and never goes back.
TEST_F(MakeMenuThreads, ProgressSeenByAnotherThreadRisesToOneHundred) {
    SetBackground("blue", "64x48");
    AddClip("red", 40, 8, 8, 16, 16);
    m_object->SetCutTime(0, 1);
    SetOutput("menu.mpg");
    std::vector<int32_t> seen;
    EXPECT_EQ(MakeWhileWatching(m_object.get(), seen, [](int32_t) { return false; }), 1);
    seen.push_back(TamoMakeMenu_GetProgress(m_object.get()));
    EXPECT_EQ(seen.back(), 100);
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_GE(seen[i], 0);
        EXPECT_LE(seen[i], 100);
        if (i > 0) {
            EXPECT_LE(seen[i - 1], seen[i]);
        }
    }
    EXPECT_EQ(DecodeVideoFile(m_output).frames.size(), 26u);
}

}  // namespace
