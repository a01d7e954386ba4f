// Scripts of several handles and processes in one folder: a script is its
// input's own from its writing until the input is closed, so a live input's
// script name is skipped by every other writer, and each input plays its
// own source.
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "api/TamoMakeMenu.h"
#include "input/input_fixtures.h"
#include "support/decoded_video.h"
#include "support/test_support.h"

namespace {

using tamo::test::DecodedVideo;
using tamo::test::DecodeVideoFile;
using tamo::test::ExpectedScriptText;
using tamo::test::Ffmpeg;
using tamo::test::Pixels;
using tamo::test::ReadFileBytes;

// Makes solid-colour clips with ffmpeg, opens them through the C interface and checks both the
// scripts that appear in one temporary folder and the finished menus. The fixture supplies the
// folder, a grey background and helpers that open a handle or read a script by number. Two tests
// compare script files while handles are open: one inside a single process, the other across
// forked processes whose order is kept by pipes and waitpid. The other two run eight handles on
// threads at once and compare mean plane values of the decoded menus with those of the decoded
// sources.
struct Colour {
    const char* name;
    double y = 0, u = 0, v = 0;  // of the source, decoded by the test itself
};

class SharedScripts : public ::testing::Test {
protected:
    void SetUp() override {
        m_background = m_dir.File("bk.png");
        // A fatal failure here makes gtest skip the test body, so no test runs without its
        // background picture.
        ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=gray:s=64x48 -frames:v 1 " + m_background));
    }
    std::string MakeRealMedia(const std::string& colour) {
        const std::string path = m_dir.File(colour + ".rm");
        // 0.4 s at 25 frames per second gives ten frames. The check is EXPECT because the ASSERT
        // macros return without a value and so cannot stand in a function that returns one.
        EXPECT_TRUE(Ffmpeg("-f lavfi -i color=c=" + colour + ":s=32x32:r=25:d=0.4 -c:v rv10 -q:v 2 " + path));
        return path;
    }
    // A handle with a background and one video.
    TAMO_HANDLE OpenWith(const std::string& video) {
        TAMO_HANDLE handle = TamoMakeMenu_Open();
        EXPECT_EQ(TamoMakeMenu_SetBkPicture(handle, m_background.c_str()), 1);
        EXPECT_EQ(TamoMakeMenu_AddVideo(handle, video.c_str(), nullptr), 1) << std::hex << TamoMakeMenu_GetLastError(handle);
        return handle;
    }
    // Number 0 is tmp.avs, without a digit; 1 is tmp1.avs, and so on. The bytes are read afresh at
    // each call, so the result shows the folder as it is at that moment.
    std::string Script(int number) const {
        return ReadFileBytes(m_dir.File(number == 0 ? "tmp.avs" : "tmp" + std::to_string(number) + ".avs"));
    }

    tamo::test::TempDir m_dir;
    // Must stay declared after m_dir: members are built in this order and destroyed in reverse, so
    // the folder exists for as long as this object does.
    tamo::test::ScopedScriptFolder m_scripts{m_dir.Path()};
    std::string m_background;
};

TEST_F(SharedScripts, ALiveInputsScriptNameIsSkippedUntilItIsClosed) {
    const std::string red = MakeRealMedia("red");
    const std::string blue = MakeRealMedia("blue");
    TAMO_HANDLE first = OpenWith(red);
    TAMO_HANDLE second = OpenWith(blue);
    // The file ends in a NUL byte after the text. It is appended as a char, since the literal "\0"
    // would add nothing to a std::string.
    EXPECT_EQ(Script(0), ExpectedScriptText(red) + '\0');
    EXPECT_EQ(Script(1), ExpectedScriptText(blue) + '\0');
    // Closed, the first input's name is free again.
    TamoMakeMenu_Close(first);
    // Opened with blue while the second handle still holds tmp1.avs. Script 0 held red before, so
    // finding blue there proves the name was taken again and the file rewritten.
    TAMO_HANDLE third = OpenWith(blue);
    EXPECT_EQ(Script(0), ExpectedScriptText(blue) + '\0');
    TamoMakeMenu_Close(second);
    TamoMakeMenu_Close(third);
}

TEST_F(SharedScripts, AnotherProcessSkipsTheNameOfALiveInput) {
    const std::string red = MakeRealMedia("red");
    const std::string blue = MakeRealMedia("blue");
    // The holder reports on added that its video is in; the parent lets it go through done.
    int added[2];
    int done[2];
    ASSERT_EQ(pipe(added), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    // The child leaves only through _exit: returning would run the rest of the test and the
    // fixture's destructors in a second process, on the same folder. Its exit code carries the
    // result, since a gtest failure recorded in the child would not reach the parent.
    if (holder == 0) {
        // Holds its script while the other process writes one.
        TAMO_HANDLE handle = TamoMakeMenu_Open();
        TamoMakeMenu_SetBkPicture(handle, m_background.c_str());
        const int ok = TamoMakeMenu_AddVideo(handle, red.c_str(), nullptr);
        char byte = ok == 1 ? 'y' : 'n';
        if (write(added[1], &byte, 1) != 1) _exit(2);
        if (read(done[0], &byte, 1) != 1) _exit(3);
        TamoMakeMenu_Close(handle);
        _exit(ok == 1 ? 0 : 1);
    }
    char byte = 0;
    // Blocks until the holder has tried to add its video, so tmp.avs is already taken when the
    // writer is forked.
    ASSERT_EQ(read(added[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // Its script, read while its input is open: 4 when it is not the expected one.
        TAMO_HANDLE handle = TamoMakeMenu_Open();
        TamoMakeMenu_SetBkPicture(handle, m_background.c_str());
        const int ok = TamoMakeMenu_AddVideo(handle, blue.c_str(), nullptr);
        // Has to be read before the close, which removes the script.
        const bool ownScript = Script(1) == ExpectedScriptText(blue) + '\0';
        TamoMakeMenu_Close(handle);
        // A failed add wins over a wrong script: 1 for the first, 4 for the second, 0 when both
        // are right.
        _exit(ok != 1 ? 1 : ownScript ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The holder is still waiting in its read here, so its input is open and its script must be
    // untouched by the writer that has come and gone.
    EXPECT_EQ(Script(0), ExpectedScriptText(red) + '\0') << "the live input's script was replaced";
    EXPECT_FALSE(std::ifstream(m_dir.File("tmp1.avs")).good()) << "the closed input's script is left";
    // Only the arrival of a byte matters; the holder does not look at its value.
    ASSERT_EQ(write(done[1], &byte, 1), 1);
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(std::ifstream(m_dir.File("tmp.avs")).good()) << "the closed input's script is left";
    for (int fd : {added[0], added[1], done[0], done[1]}) close(fd);
}

// Eight handles in eight threads, each adding its own .rm and making its
// menu: every menu shows its own colour.
TEST_F(SharedScripts, EightHandlesInEightThreadsEachPlayTheirOwnSource) {
    std::vector<Colour> colours = {{"red"}, {"green"}, {"blue"}, {"yellow"},
                                   {"cyan"}, {"magenta"}, {"white"}, {"black"}};
    std::vector<std::string> sources;
    for (Colour& colour : colours) {
        sources.push_back(MakeRealMedia(colour.name));
        const DecodedVideo decoded = DecodeVideoFile(sources.back(), Pixels::Keep);
        ASSERT_FALSE(decoded.frames.empty());
        // A 16x16 patch from the middle of the 32x32 picture, away from its edges.
        colour.y = decoded.frames[0].Mean(0, 8, 8, 16, 16);
        colour.u = decoded.frames[0].Mean(1, 8, 8, 16, 16);
        colour.v = decoded.frames[0].Mean(2, 8, 8, 16, 16);
    }
    // The second round starts after every handle of the first is closed, so the script names are
    // taken anew.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Sized before the threads start and never resized, so each thread writes its own element
        // without a lock.
        std::vector<std::string> failures(colours.size());
        std::vector<std::thread> threads;
        for (size_t i = 0; i < colours.size(); ++i) {
            // The index is captured by value because the loop goes on changing it; the rest is by
            // reference and outlives the threads, which are joined within this scope.
            threads.emplace_back([&, i] {
                const std::string output = m_dir.File("menu" + std::to_string(i) + ".mpg");
                TAMO_HANDLE handle = TamoMakeMenu_Open();
                int32_t number = 0;
                // The chain stops at the first call that fails, and its error is read before the
                // handle is closed.
                if (TamoMakeMenu_SetBkPicture(handle, m_background.c_str()) != 1 ||
                    TamoMakeMenu_AddVideo(handle, sources[i].c_str(), &number) != 1 ||
                    TamoMakeMenu_SetVideoPos(handle, number, 8, 8, 32, 32) != 1 ||
                    TamoMakeMenu_SetCutTime(handle, 0, 1) != 1 || TamoMakeMenu_SetOutputPath(handle, output.c_str()) != 1 ||
                    TamoMakeMenu_Make(handle) != 1) {
                    failures[i] = "failed with " + std::to_string(TamoMakeMenu_GetLastError(handle));
                }
                TamoMakeMenu_Close(handle);
                if (!failures[i].empty()) return;
                const DecodedVideo menu = DecodeVideoFile(output, Pixels::Keep);
                if (menu.frames.empty()) {
                    failures[i] = "no frames";
                    return;
                }
                const Colour& expected = colours[i];
                // The source lasts 0.4 s and the cut one second, so the last frame also shows what
                // the video's place holds after the source's first run.
                for (const auto& frame : {menu.frames.front(), menu.frames.back()}) {
                    const double y = frame.Mean(0, 16, 16, 16, 16), u = frame.Mean(1, 16, 16, 16, 16),
                                 v = frame.Mean(2, 16, 16, 16, 16);
                    // The margin allows for the menu's second lossy coding: a difference of
                    // exactly 12 passes, 13 fails. The patch from 16 to 32 lies inside the video's
                    // place, 8 to 40.
                    if (std::abs(y - expected.y) > 12 || std::abs(u - expected.u) > 12 || std::abs(v - expected.v) > 12) {
                        failures[i] = "shows another colour";
                    }
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (size_t i = 0; i < colours.size(); ++i) EXPECT_EQ(failures[i], "") << colours[i].name;
    }
}

// A background and a video read through scripts, of a codec that decodes
// whole pictures on threads when let, in eight handles at once: the decoder
// behind a script runs on one thread, as every other input's does (left to
// itself it took a thread per core, and ThreadSanitizer saw those race), and
// every menu shows its own colours.
TEST_F(SharedScripts, EightHandlesWithScriptedBackgroundsDecodeOnTheirOwnThread) {
    const std::vector<std::string> names = {"red", "green", "blue", "yellow", "cyan", "magenta", "white", "black"};
    std::vector<std::string> sources;
    for (const std::string& name : names) {
        sources.push_back(m_dir.File(name + ".pmp"));
        // 1.2 s at 25 frames per second is 30 frames, longer than the one-second cut.
        ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=" + name + ":s=64x48:r=25:d=1.2 -c:v mpeg4 -f mp4 " +
                           sources.back()));
    }
    std::vector<std::string> failures(names.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < names.size(); ++i) {
        threads.emplace_back([&, i] {
            const std::string output = m_dir.File("scripted" + std::to_string(i) + ".mpg");
            // The next source serves as background, wrapping at the end: red gets green, and
            // black, at index 7, gets red. Each file is thus read by two handles at once, and the
            // two halves of a menu differ in colour.
            const std::string& background = sources[(i + 1) % sources.size()];
            TAMO_HANDLE handle = TamoMakeMenu_Open();
            int32_t number = 0;
            if (TamoMakeMenu_SetBkPicture(handle, background.c_str()) != 1 ||
                TamoMakeMenu_AddVideo(handle, sources[i].c_str(), &number) != 1 ||
                TamoMakeMenu_SetVideoPos(handle, number, 0, 0, 32, 48) != 1 || TamoMakeMenu_SetCutTime(handle, 0, 1) != 1 ||
                TamoMakeMenu_SetOutputPath(handle, output.c_str()) != 1 || TamoMakeMenu_Make(handle) != 1) {
                failures[i] = "failed with " + std::to_string(TamoMakeMenu_GetLastError(handle));
            }
            TamoMakeMenu_Close(handle);
            if (!failures[i].empty()) return;
            const DecodedVideo menu = DecodeVideoFile(output, Pixels::Keep);
            const DecodedVideo video = DecodeVideoFile(sources[i], Pixels::Keep);
            const DecodedVideo back = DecodeVideoFile(background, Pixels::Keep);
            if (menu.frames.empty() || video.frames.empty() || back.frames.empty()) {
                failures[i] = "no frames";
                return;
            }
            // The video's rectangle on the left, the background on the right.
            for (int plane = 0; plane < 3; ++plane) {
                // The video covers columns 0 to 32, so columns 8 to 24 are its own and columns 40
                // to 56 are background.
                const double left = menu.frames.back().Mean(plane, 8, 16, 16, 16);
                const double right = menu.frames.back().Mean(plane, 40, 16, 16, 16);
                if (std::abs(left - video.frames[0].Mean(plane, 16, 16, 16, 16)) > 12 ||
                    std::abs(right - back.frames[0].Mean(plane, 40, 16, 16, 16)) > 12) {
                    failures[i] = "shows another colour";
                }
            }
        });
    }
    // The strings may be read only after every thread has ended.
    for (std::thread& thread : threads) thread.join();
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(failures[i], "") << names[i];
}

}  // namespace
