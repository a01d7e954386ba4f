// What the calling rules forbid and hosts do all the same, with a Make
// running on a second thread: Close, the setters, a second Make. Each is
// answered without a crash or a race, and changes nothing of the menu.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "api/TamoMakeMenu.h"
#include "input/media_input.h"
#include "base/result_codes.h"
#include "menu_fixture.h"
#include "support/decoded_video.h"

namespace {

using tamo::test::DecodeVideoFile;
namespace code = tamo::code;

class HostMisuse : public tamo::test::MenuFixture {
protected:
    // A menu of ten seconds, long enough to be called into while it is made.
    void SetUpMenu() {
        SetBackground("blue", "720x576");
        AddClip("red", 300, 8, 8, 64, 64);
        m_object->SetCutTime(0, 10);
        SetOutput("menu.mpg");
    }
    // Starts Make on a worker thread and returns once it has written a frame.
    void StartMake(TAMO_HANDLE handle) {
        m_maker = std::thread([this, handle] {
            m_result = TamoMakeMenu_Make(handle);
            m_done = true;
        });
        while (!m_done && TamoMakeMenu_GetProgress(handle) == 0) std::this_thread::yield();
    }
    void TearDown() override {
        if (m_maker.joinable()) m_maker.join();
    }

    std::thread m_maker;
    std::atomic<bool> m_done{false};
    std::atomic<int> m_result{-1};
};

TEST_F(HostMisuse, CloseDuringMakeStopsItAndWaits) {
    SetUpMenu();
    TAMO_HANDLE handle = m_object.release();
    StartMake(handle);
    ASSERT_FALSE(m_done) << "Make ended before Close could be called";
    // Make finishes its file before Close frees the object; a Close that
    // did not wait crashed here, or left a file without its end.
    EXPECT_EQ(TamoMakeMenu_Close(handle), 1);
    m_maker.join();
    EXPECT_EQ(m_result, 1);
    // Stopped early, and the file complete to its trailer.
    const tamo::test::DecodedVideo menu = DecodeVideoFile(m_output);
    EXPECT_GE(menu.frames.size(), 1u);
    EXPECT_LT(menu.frames.size(), 251u);
    EXPECT_EQ(menu.decodeErrors, 0);
}

TEST_F(HostMisuse, CallsThatChangeTheMenuChangeNothingWhileItIsMade) {
    SetUpMenu();
    const std::string otherClip = m_dir.File("clip1.avi");
    const std::string otherOutput = m_dir.File("other.mpg");
    TAMO_HANDLE handle = m_object.get();
    StartMake(handle);
    ASSERT_FALSE(m_done) << "Make ended before it could be called into";

    // The fourteen keep their answers: 1 from those that always give it,
    // 0 from those that can fail; interface 1.1's setters give 0. Each 0
    // leaves the code of a call made during Make.
    struct Call {
        const char* name;
        int32_t expected;
        int32_t (*call)(TAMO_HANDLE, const std::string&);
    };
    const Call calls[] = {
        {"SetFrameSize", 1, [](TAMO_HANDLE h, const std::string&) { return TamoMakeMenu_SetFrameSize(h, 352, 288); }},
        {"SetFrameRate", 1, [](TAMO_HANDLE h, const std::string&) { return TamoMakeMenu_SetFrameRate(h, 50.0f); }},
        {"SetCutTime", 1, [](TAMO_HANDLE h, const std::string&) { return TamoMakeMenu_SetCutTime(h, 0, 1); }},
        {"SetVideoPos", 0, [](TAMO_HANDLE h, const std::string&) { return TamoMakeMenu_SetVideoPos(h, 1, 0, 0, 8, 8); }},
        {"SetOutputPath", 0, [](TAMO_HANDLE h, const std::string& p) { return TamoMakeMenu_SetOutputPath(h, p.c_str()); }},
        {"SetBkPicture", 0, [](TAMO_HANDLE h, const std::string& p) { return TamoMakeMenu_SetBkPicture(h, p.c_str()); }},
        {"AddVideo", 0, [](TAMO_HANDLE h, const std::string& p) { return TamoMakeMenu_AddVideo(h, p.c_str(), nullptr); }},
        {"SetVideoStart", 0, [](TAMO_HANDLE h, const std::string&) { return TamoMakeMenu_SetVideoStart(h, 1, 500); }},
        {"SetVideoLoop", 0, [](TAMO_HANDLE h, const std::string&) { return TamoMakeMenu_SetVideoLoop(h, 1, 1); }},
        {"SetAspectRatio", 0, [](TAMO_HANDLE h, const std::string&) { return TamoMakeMenu_SetAspectRatio(h, 16, 9); }},
        {"SetThreads", 0, [](TAMO_HANDLE h, const std::string&) { return TamoMakeMenu_SetThreads(h, 4); }},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        const std::string argument = std::string(c.name) == "SetOutputPath" ? otherOutput : otherClip;
        EXPECT_EQ(c.call(handle, argument), c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(TamoMakeMenu_GetLastError(handle), code::kCalledDuringMake);
        }
    }
    // A second Make at the same time.
    EXPECT_EQ(TamoMakeMenu_Make(handle), 0);
    EXPECT_EQ(TamoMakeMenu_GetLastError(handle), code::kMakeRepeated);
    // The refused Make leaves the running one as it was: the menu is still
    // being made, and calls that would change it are still refused.
    EXPECT_EQ(TamoMakeMenu_SetVideoPos(handle, 1, 0, 0, 8, 8), 0);
    EXPECT_EQ(TamoMakeMenu_GetLastError(handle), code::kCalledDuringMake);
    EXPECT_FALSE(m_done) << "Make ended while it was called into";
    m_maker.join();

    // The menu as it was set up: ten seconds at 25 frames a second, the
    // whole picture, video 1 where it was, and the first output path.
    EXPECT_EQ(m_result, 1);
    EXPECT_EQ(m_object->VideoCount(), 1u);
    EXPECT_EQ(m_object->Rect(1).width, 64);
    EXPECT_EQ(m_object->Threads(), 0);
    EXPECT_EQ(m_object->AspectNumerator(), 0);
    EXPECT_EQ(m_object->Video(1)->Start(), 0);
    EXPECT_FALSE(m_object->Video(1)->Loops());
    const tamo::test::DecodedVideo menu = DecodeVideoFile(m_output);
    EXPECT_EQ(menu.frames.size(), 251u);
    EXPECT_EQ(menu.width, 720);
    EXPECT_NE(access(otherOutput.c_str(), F_OK), 0);
}

TEST_F(HostMisuse, ASecondMakeChangesNothingOnDisk) {
    SetBackground("blue", "64x48");
    AddClip("red", 20, 8, 8, 16, 16);
    m_object->SetCutTime(0, 1);
    SetOutput("menu.mpg");
    ASSERT_EQ(TamoMakeMenu_Make(m_object.get()), 1);
    m_object->SetCutTime(0, 20);
    const std::string first = tamo::test::ReadFileBytes(m_output);
    EXPECT_EQ(TamoMakeMenu_Make(m_object.get()), 0);
    EXPECT_EQ(TamoMakeMenu_GetLastError(m_object.get()), code::kMakeRepeated);
    m_object.reset();  // closes the output
    EXPECT_TRUE(tamo::test::ReadFileBytes(m_output) == first) << "the first menu was changed";
    EXPECT_EQ(DecodeVideoFile(m_output).frames.size(), 20u);
}

// A Make that failed before it opened its output may be run again.
TEST_F(HostMisuse, AMakeThatOpenedNothingMayBeRunAgain) {
    AddClip("red", 20, 8, 8, 16, 16);  // before any background: refused
    SetOutput("menu.mpg");
    EXPECT_EQ(TamoMakeMenu_Make(m_object.get()), 0);
    EXPECT_EQ(TamoMakeMenu_GetLastError(m_object.get()), code::kOutNoBackground);
    SetBackground("blue", "64x48");
    AddClip("red", 20, 8, 8, 16, 16);
    EXPECT_EQ(TamoMakeMenu_Make(m_object.get()), 1) << std::hex << TamoMakeMenu_GetLastError(m_object.get());
    EXPECT_EQ(DecodeVideoFile(m_output).frames.size(), 20u);
}

}  // namespace
