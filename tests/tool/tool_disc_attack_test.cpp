// tamomakemenu --disc run as a family's disc is made, on inputs and events
// that broke it: a file of a single picture, a full disk, Ctrl-C while the
// menu opens its inputs.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/mount.h>

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "tool_process.h"

namespace {

using tamo::test::Output;
using tamo::test::TempDir;

std::string Made(const TempDir& dir, const std::string& name, const std::string& arguments) {
    const std::string path = dir.File(name);
    EXPECT_TRUE(tamo::test::Ffmpeg(arguments + " " + path)) << arguments;
    return path;
}

std::string Background(const TempDir& dir) {
    return Made(dir, "bg.png", "-f lavfi -i color=c=black:s=720x576 -frames:v 1");
}

std::string PicturesOf(const std::string& vob) {
    return Output("ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0 '" +
                  vob + "'");
}

struct SinglePictureCase {
    const char* name;
    const char* source;  // ffmpeg's inputs and options before the file
    bool first;          // video 1 (the menu is one frame too) or after a clip
};

// A still (a photo among the videos) or a clip of one frame makes a title
// of one picture that the player reaches, as video 1 or after another.
TEST(ToolDiscAttack, AFileOfOnePictureMakesATitleThatPlays) {
    const SinglePictureCase cases[] = {
        {"photo.png", "-f lavfi -i testsrc=s=400x300 -frames:v 1", true},
        {"photo.jpg", "-f lavfi -i testsrc=s=4000x3000 -frames:v 1", false},
        {"one-frame.mp4", "-f lavfi -i testsrc=s=160x120:r=25 -frames:v 1 -c:v mpeg4", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string picture = Made(dir, c.name, c.source);
        const std::string clip =
            Made(dir, "clip.mp4", "-f lavfi -i testsrc2=s=320x240:r=25:d=1 -f lavfi -i sine=d=1 -c:v mpeg4 -c:a aac");
        const std::string disc = dir.File("disc");
        std::vector<std::string> arguments = {"-q", "-b", Background(dir), "--disc", disc, "-t", "1", "--grid", "2x1"};
        if (c.first) arguments.insert(arguments.end(), {picture, clip});
        else arguments.insert(arguments.end(), {clip, picture});
        const auto result = tamo::test::RunTool(arguments, dir.File("stdout.txt"));
        ASSERT_TRUE(result.exited && result.status == 0) << result.err;
        const std::string number = c.first ? "1" : "2";
        const std::string played =
            Output(std::string(TAMO_DVD_NAVIGATE) + " '" + disc + "' " + number + " back 2>/dev/null");
        EXPECT_NE(played.find("title " + number + "\n"), std::string::npos) << played;
        EXPECT_EQ(std::atoi(PicturesOf(disc + "/VIDEO_TS/VTS_0" + number + "_1.VOB").c_str()), 1);
    }
}

struct FullDiskCase {
    const char* what;
    const char* afterFilling;  // what the stand-in for dvdauthor does then
};

// A disk that fills while dvdauthor writes: the message says so, also when
// dvdauthor ends without a word (as it did on a full disk); the disc that
// was there stays whole and nothing of the run is left.
TEST(ToolDiscAttack, AFullDiskIsNamedAndLeavesTheOldDiscAsItWas) {
    const FullDiskCase cases[] = {
        {"dvdauthor itself", "exec /usr/bin/dvdauthor \"$@\""},
        {"an end without words", "exit 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string small = dir.File("small");
        std::filesystem::create_directory(small);
        if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=16m") != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
        const std::string disc = small + "/disc";
        std::filesystem::create_directories(disc + "/VIDEO_TS");
        tamo::test::WriteFileBytes(disc + "/VIDEO_TS/VIDEO_TS.IFO", "the old disc");
        // Another program fills the disk just before dvdauthor writes.
        const std::string programs = dir.File("programs");
        std::filesystem::create_directories(programs);
        tamo::test::WriteFileBytes(programs + "/dvdauthor", "#!/bin/sh\n/usr/bin/head -c 64M /dev/zero >'" + small +
                                                                "/filler' 2>/dev/null\n" + c.afterFilling + "\n");
        std::filesystem::permissions(programs + "/dvdauthor", std::filesystem::perms::owner_all);
        std::filesystem::create_symlink("/usr/bin/spumux", programs + "/spumux");
        tamo::test::ChildSetup setup;
        setup.path = programs;
        const std::string clip =
            Made(dir, "clip.mp4", "-f lavfi -i testsrc2=s=320x240:r=25:d=1 -f lavfi -i sine=d=1 -c:v mpeg4 -c:a aac");
        const auto result = tamo::test::RunTool(
            {"-q", "-b", Background(dir), "--disc", disc, "-t", "1", "--grid", "1x1", clip}, dir.File("stdout.txt"), setup);
        std::filesystem::remove(small + "/filler");
        const std::string left = Output("ls -A '" + small + "'");
        const std::string old = tamo::test::ReadFileBytes(disc + "/VIDEO_TS/VIDEO_TS.IFO");
        umount(small.c_str());
        EXPECT_TRUE(result.exited && result.status == 1) << result.err;
        EXPECT_NE(result.err.find("tamomakemenu: dvdauthor failed while authoring the disc (exit status 1)"),
                  std::string::npos)
            << result.err;
        // dvdauthor's own error line when it gives one, else the tool's guess.
        EXPECT_TRUE(result.err.find("No space left on device") != std::string::npos ||
                    result.err.find("(exit status 1) (the disk may be full); nothing was written") != std::string::npos)
            << result.err;
        EXPECT_EQ(left, "disc\n");
        EXPECT_TRUE(old == "the old disc") << old.size() << " bytes";
    }
}

// Ctrl-C as soon as the disc's menu begins: the outcome names the disc.
TEST(ToolDiscAttack, StoppedWhileTheMenuBeginsTheOutcomeNamesTheDisc) {
    TempDir dir;
    const std::string clip = Made(dir, "clip.mp4", "-f lavfi -i testsrc2=s=320x240:r=25:d=2 -c:v mpeg4");
    const std::string disc = dir.File("disc");
    tamo::test::RunningTool tool({"--progress", "json", "-b", Background(dir), "--disc", disc, "--grid", "1x1", clip},
                                 dir.File("stdout.txt"));
    for (auto line = tool.ReadErrorLine(); line; line = tool.ReadErrorLine()) {
        if (line->find("{\"phase\":\"menu\"") == 0) break;
    }
    tool.Signal(SIGINT);
    const auto result = tool.Finish();
    ASSERT_TRUE(result.exited && result.status == 130) << result.err;
    const size_t last = result.err.rfind("{\"status\":130,");
    ASSERT_NE(last, std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("\"output\":\"" + disc + "\"", last), last + 14) << result.err.substr(last);
    EXPECT_EQ(result.err.find(".partial", last), std::string::npos) << result.err.substr(last);
    EXPECT_FALSE(std::filesystem::exists(disc));
}

}  // namespace
