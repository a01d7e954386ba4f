// The progress of tamomakemenu --disc as a program reads it (--progress
// json): one percentage over the whole job that only rises, to 100, naming
// each phase in order; and a Ctrl-C in any phase ends with a valid JSON last
// line and the old folder as it was.
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "tool_process.h"

namespace {

using tamo::test::Output;
using tamo::test::TempDir;

// check_json_lines.py's verdict on a run's standard error: the status, the
// output, the last frame count, the message and the phases, one a line.
std::vector<std::string> CheckedLines(const TempDir& dir, const std::string& err) {
    tamo::test::WriteFileBytes(dir.File("stderr.txt"), err);
    const std::string checked =
        Output(TAMO_PYTHON3 " " TAMO_TOOL_TEST_DIR "/check_json_lines.py '" + dir.File("stderr.txt") + "' 2>&1");
    std::vector<std::string> lines;
    for (size_t at = 0; at < checked.size();) {
        const size_t end = checked.find('\n', at);
        lines.push_back(checked.substr(at, end - at));
        at = end == std::string::npos ? checked.size() : end + 1;
    }
    return lines;
}

std::vector<std::string> DiscArguments(const TempDir& dir, const std::string& disc, int menuSeconds,
                                       const std::vector<std::string>& clips) {
    const std::string background = dir.File("bg.png");
    if (!std::filesystem::exists(background)) {
        EXPECT_TRUE(tamo::test::Ffmpeg("-f lavfi -i color=c=black:s=720x576 -frames:v 1 " + background));
    }
    std::vector<std::string> arguments = {"--progress", "json", "-b", background, "--disc", disc,
                                          "-t", std::to_string(menuSeconds), "--grid", "2x1"};
    arguments.insert(arguments.end(), clips.begin(), clips.end());
    return arguments;
}

TEST(ToolDiscProgress, OneRisingProgressToAHundredNamesEachPhaseInOrder) {
    TempDir dir;
    const std::string first = dir.File("first.mp4");
    const std::string second = dir.File("second.mp4");
    ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i testsrc2=s=320x240:r=25:d=3 -f lavfi -i sine=d=3 -c:v mpeg4 "
                                   "-c:a aac -shortest " + first));
    ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i testsrc2=s=640x360:r=25:d=1 -c:v mpeg4 " + second));
    const auto result = tamo::test::RunTool(DiscArguments(dir, dir.File("DISC"), 2, {first, second}),
                                            dir.File("stdout.txt"));
    ASSERT_TRUE(result.exited && result.status == 0) << result.err;
    // The checker refuses a percentage that goes back, and a complete run
    // whose progress stops short of 100.
    const auto checked = CheckedLines(dir, result.err);
    ASSERT_EQ(checked.size(), 5u) << result.err;
    EXPECT_EQ(checked[0], "0") << result.err;
    EXPECT_EQ(checked[4], "menu titles authoring") << result.err;
    // The titles' frames: 75 and 25.
    EXPECT_NE(result.err.find("{\"phase\":\"titles\",\"percent\":"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("\"frames\":100,"), std::string::npos) << result.err;
    // With an image, making it is the last phase.
    std::vector<std::string> withImage = DiscArguments(dir, dir.File("DISC2"), 2, {first, second});
    withImage.insert(withImage.end(), {"--iso", dir.File("disc.iso")});
    const auto imaged = tamo::test::RunTool(withImage, dir.File("stdout2.txt"));
    ASSERT_TRUE(imaged.exited && imaged.status == 0) << imaged.err;
    const auto imageChecked = CheckedLines(dir, imaged.err);
    ASSERT_EQ(imageChecked.size(), 5u) << imaged.err;
    EXPECT_EQ(imageChecked[4], "menu titles authoring image") << imaged.err;
}

struct StopInPhase {
    const char* phase;
    bool slowSpumux;  // the buttons take long to add: the stop lands while authoring
};

TEST(ToolDiscProgress, CtrlCInEachPhaseEndsWithAValidJsonLine) {
    TempDir dir;
    // Long enough that the menu and the title are still being made when
    // their lines have been read.
    const std::string clip = dir.File("long.mp4");
    ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i testsrc2=s=720x576:r=25:d=30 -c:v mpeg4 -q:v 10 " + clip));
    // spumux that waits before it starts: the authoring lasts.
    const std::string programs = dir.File("programs");
    std::filesystem::create_directories(programs);
    tamo::test::WriteFileBytes(programs + "/spumux", "#!/bin/sh\n/bin/sleep 3\nexec /usr/bin/spumux \"$@\"\n");
    std::filesystem::permissions(programs + "/spumux", std::filesystem::perms::owner_all);
    std::filesystem::create_symlink("/usr/bin/dvdauthor", programs + "/dvdauthor");

    const std::vector<StopInPhase> cases = {{"menu", false}, {"titles", false}, {"authoring", true}};
    for (const StopInPhase& c : cases) {
        SCOPED_TRACE(c.phase);
        const std::string disc = dir.File("DISC");
        tamo::test::RunCommand("rm -rf '" + disc + "'");
        std::filesystem::create_directories(disc + "/VIDEO_TS");
        tamo::test::WriteFileBytes(disc + "/old.txt", "the old disc");
        tamo::test::ChildSetup setup;
        if (c.slowSpumux) setup.path = programs;
        tamo::test::RunningTool tool(DiscArguments(dir, disc, c.slowSpumux ? 1 : 20, {clip}), dir.File("stdout.txt"),
                                     setup);
        const std::string mark = std::string("{\"phase\":\"") + c.phase + "\"";
        for (auto line = tool.ReadErrorLine(); line; line = tool.ReadErrorLine()) {
            // In the menu, once it renders: a frame counted.
            if (line->find(mark) == 0 && (std::string(c.phase) != "menu" || line->find("\"frame\":0,") == std::string::npos)) {
                break;
            }
        }
        tool.Signal(SIGINT);
        const auto result = tool.Finish();
        EXPECT_TRUE(result.exited && result.status == 130) << result.err;
        const auto checked = CheckedLines(dir, result.err);
        ASSERT_GE(checked.size(), 4u) << result.err;
        EXPECT_EQ(checked[0], "130") << checked[0] << "\n" << result.err;
        EXPECT_NE(checked[3].find("stopped while"), std::string::npos) << checked[3];
        EXPECT_EQ(tamo::test::ReadFileBytes(disc + "/old.txt"), "the old disc");
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
        }
    }
}

}  // namespace
