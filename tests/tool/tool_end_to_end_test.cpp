// The built tamomakemenu end to end, on tiny fixtures made per test; every
// menu it writes is decoded back.
#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/decoded_video.h"
#include "support/test_support.h"
#include "tool_process.h"

namespace {

using tamo::test::DecodedFrame;
using tamo::test::DecodedVideo;
using tamo::test::DecodeVideoFile;
using tamo::test::Pixels;
using tamo::test::RunningTool;
using tamo::test::TempDir;
using tamo::test::ToolResult;

// One sample from each of the three planes. They are ints, so IsBlack can subtract 128 and get a
// negative difference.
struct Colour {
    int y, u, v;
};

// The colour at column x, row y of a decoded 4:2:0 frame.
Colour At(const DecodedFrame& frame, int x, int y) {
    // In 4:2:0 the two chroma planes have half the width and half the height, so their coordinates
    // are halved: column 80, row 28 reads chroma at 40, 14. A point right beside an edge can
    // therefore show its neighbour's colour, and the tests probe well inside an area.
    return {frame.At(0, x, y), frame.At(1, x / 2, y / 2), frame.At(2, x / 2, y / 2)};
}

// Red and blue are told apart by chroma alone. In the usual limited-range coding red is about U90
// V240 and blue about U240 V110, so the limits leave room for the losses of scaling and two lossy
// encodings.
bool IsRed(const Colour& c) { return c.v > 190 && c.u < 120; }
bool IsBlue(const Colour& c) { return c.u > 190 && c.v < 140; }
// Black needs a luma check too, since grey and white have the same neutral chroma of 128.
bool IsBlack(const Colour& c) { return c.y < 40 && std::abs(c.u - 128) < 20 && std::abs(c.v - 128) < 20; }

std::string Describe(const Colour& c) {
    return "Y" + std::to_string(c.y) + " U" + std::to_string(c.u) + " V" + std::to_string(c.v);
}

// A newline at the very end adds no empty last line, so "a\nb\n" gives two lines and empty text
// gives none. A carriage return is not a separator and stays in its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// GoogleTest builds a new fixture object for each test, so each test has its own m_dir and names
// such as menu.mpg cannot clash between tests. Picture and Clip return a value, which rules out
// ASSERT in them: a failed ffmpeg run is recorded and the test goes on with a path that may not
// exist.
class Tool : public ::testing::Test {
protected:
    // A one-picture background of one colour.
    std::string Picture(const std::string& name, const std::string& colour = "black") {
        // The path goes into the ffmpeg command without quotes, so name must hold no spaces. Its
        // extension picks the picture format.
        const std::string path = m_dir.File(name);
        EXPECT_TRUE(tamo::test::Ffmpeg("-f lavfi -i color=c=" + colour + ":s=128x96 -frames:v 1 " + path));
        return path;
    }
    // A clip of one colour, 32x24 at 25 frames per second.
    std::string Clip(const std::string& name, const std::string& colour, int seconds) {
        // The clip holds 25 frames for each second. Tests that check the picture ask for more
        // seconds than the menu lasts, unless they loop the clip, so that the video does not run
        // out first.
        const std::string path = m_dir.File(name);
        EXPECT_TRUE(tamo::test::Ffmpeg("-f lavfi -i color=c=" + colour + ":s=32x24:r=25:d=" +
                                       std::to_string(seconds) + " -c:v mpeg4 " + path));
        return path;
    }
    // Every run in a test names the same stdout.txt, so what a run printed has to be taken from
    // its ToolResult and not from the file after a later run.
    ToolResult Run(const std::vector<std::string>& arguments) {
        return tamo::test::RunTool(arguments, m_dir.File("stdout.txt"));
    }
    std::string File(const std::string& name) const { return m_dir.File(name); }

private:
    TempDir m_dir;
};

TEST_F(Tool, ExplicitPlacesPutEachVideoWhereAsked) {
    const std::string menu = File("menu.mpg");
    // Red at column 64, row 16; blue at column 100, row 60. Top and left
    // swapped would put red at column 16, row 64.
    const ToolResult result = Run({"-q", "-b", Picture("bg.png"), "-o", menu, "-s", "128x96", "-t", "1",
                                   Clip("red.mp4", "red", 2) + "@64,16,32x24",
                                   Clip("blue.mp4", "blue", 2) + "@100,60,24x32"});
    ASSERT_TRUE(result.exited && result.status == 0) << result.err;
    EXPECT_TRUE(result.err.empty()) << result.err;

    // At reads the planes of a frame, so the pixels have to be kept. Tests that look only at frame
    // counts and sizes leave this argument out.
    const DecodedVideo video = DecodeVideoFile(menu, Pixels::Keep);
    ASSERT_TRUE(video.opened);
    ASSERT_EQ(video.frames.size(), 26u);  // one second at 25 frames per second, and the frame at its end
    EXPECT_EQ(video.width, 128);
    EXPECT_EQ(video.height, 96);
    const DecodedFrame& frame = video.frames[10];
    // The first two probes are the centres of the two places: 64 + 16, 16 + 12 for red and 100 +
    // 12, 60 + 16 for blue.
    EXPECT_TRUE(IsRed(At(frame, 80, 28))) << Describe(At(frame, 80, 28));
    EXPECT_TRUE(IsBlue(At(frame, 112, 76))) << Describe(At(frame, 112, 76));
    // This is the centre of where red would land with left and top swapped: 16 + 16, 64 + 12.
    // Black here rules the swap out.
    EXPECT_TRUE(IsBlack(At(frame, 32, 76))) << Describe(At(frame, 32, 76));
    EXPECT_TRUE(IsBlack(At(frame, 8, 8))) << Describe(At(frame, 8, 8));
}

TEST_F(Tool, GridPutsTheVideosInItsCellsInOrder) {
    const std::string menu = File("menu.mp4");
    const ToolResult result = Run({"-q", "-b", Picture("bg.png"), "-o", menu, "-s", "128x96", "-t", "1", "--grid",
                                   "2x1", Clip("red.mp4", "red", 2), Clip("blue.mp4", "blue", 2)});
    ASSERT_TRUE(result.exited && result.status == 0) << result.err;

    const DecodedVideo video = DecodeVideoFile(menu, Pixels::Keep);
    ASSERT_TRUE(video.opened);
    ASSERT_EQ(video.frames.size(), 26u);
    const DecodedFrame& frame = video.frames[10];
    // Inside the title-safe area of 128x96 (14,10 100x76), two cells of
    // 48x76 with 4 between them: 14,10 and 66,10.
    EXPECT_TRUE(IsRed(At(frame, 38, 48))) << Describe(At(frame, 38, 48));
    // Column 90 is 66 + 24 and row 48 is 10 + 38, the middle of the second cell. Videos placed in
    // reverse order would show red here.
    EXPECT_TRUE(IsBlue(At(frame, 90, 48))) << Describe(At(frame, 90, 48));
    // The margin between the cells and around them stays background.
    EXPECT_TRUE(IsBlack(At(frame, 64, 48))) << Describe(At(frame, 64, 48));
    // Row 1 lies above the area's top at row 10, and column 6 in the next check lies left of its
    // edge at column 14.
    EXPECT_TRUE(IsBlack(At(frame, 38, 1))) << Describe(At(frame, 38, 1));
    EXPECT_TRUE(IsBlack(At(frame, 6, 48))) << Describe(At(frame, 6, 48));
}

TEST_F(Tool, ProgressIsALinePerTenthWhenNotOnATerminal) {
    const std::string menu = File("menu.mpg");
    // This run leaves out -q, because the progress lines are what is tested.
    const ToolResult result = Run({"-b", Picture("bg.png"), "-o", menu, "-s", "128x96", "-t", "1",
                                   Clip("red.mp4", "red", 2) + "@0,0,32x24"});
    ASSERT_TRUE(result.exited && result.status == 0) << result.err;
    const auto lines = Lines(result.err);
    // Ten progress lines and the closing "wrote" line. The count is asserted first because the
    // code below indexes up to lines[10].
    ASSERT_EQ(lines.size(), 11u) << result.err;
    for (size_t index = 0; index < 10; ++index) {
        // A position of 0 means the line starts with this text: index 0 expects "10% done, " and
        // index 9 "100% done, ". What follows the comma is left unchecked.
        EXPECT_EQ(lines[index].find("tamomakemenu: " + std::to_string((index + 1) * 10) + "% done, "), 0u)
            << lines[index];
    }
    EXPECT_EQ(lines[10], "tamomakemenu: wrote '" + menu + "'");
    // A carriage return would mean that a line is being redrawn in place, which suits only a
    // terminal.
    EXPECT_EQ(result.err.find('\r'), std::string::npos);
}

TEST_F(Tool, MistakesOnTheCommandLineExitWithTwo) {
    const std::string bg = Picture("bg.png");
    const std::string clip = Clip("red.mp4", "red", 1);
    // A 5x5 grid has 25 cells, so 21 videos would fit it and only the limit of 20 can refuse them.
    // The same clip serves for all of them.
    std::vector<std::string> twentyOne = {"-b", bg, "-o", File("menu.mpg"), "--grid", "5x5"};
    for (int n = 0; n < 21; ++n) twentyOne.push_back(clip);
    // Each case pairs the arguments with a part of the message expected. In the "reaches outside"
    // case the video would end at column 100 + 32 = 132 of a menu 128 wide.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "no background"},
        {{"--colour", "red"}, "unknown option --colour"},
        {twentyOne, "at most 20"},
        {{"-b", bg, "-o", File("menu.mpg"), clip + "@0,0,32"}, "LEFT,TOP,WIDTHxHEIGHT"},
        {{"-b", bg, "-o", File("menu.mpg"), "-s", "128x96", clip + "@100,0,32x24"}, "reaches outside"},
        {{"-b", bg, "-o", clip, clip + "@0,0,32x24"}, "is the input"},
    };
    // The checks are EXPECTs, so one failing case does not hide the results of those after it.
    for (const auto& [arguments, expected] : cases) {
        const ToolResult result = Run(arguments);
        EXPECT_TRUE(result.exited && result.status == 2) << expected << ": status " << result.status;
        EXPECT_TRUE(Contains(result.err, expected)) << result.err;
        EXPECT_TRUE(Contains(result.err, "Try 'tamomakemenu --help'")) << result.err;
    }
    EXPECT_FALSE(std::filesystem::exists(File("menu.mpg"))) << "a mistake on the command line writes no menu";
}

TEST_F(Tool, HelpAndVersionGoToStandardOutput) {
    const ToolResult help = Run({"--help"});
    EXPECT_TRUE(help.exited && help.status == 0);
    EXPECT_EQ(help.out.find("Usage: tamomakemenu"), 0u) << help.out;
    EXPECT_TRUE(Contains(help.out, "TAMOLINE_REGISTRY")) << "help tells how to switch the trace on";
    const ToolResult version = Run({"--version"});
    EXPECT_TRUE(version.exited && version.status == 0);
    EXPECT_EQ(version.out.find("tamomakemenu "), 0u) << version.out;
    EXPECT_TRUE(help.err.empty() && version.err.empty());
}

TEST_F(Tool, AFailureIsOneLineWithTheFileAndTheCode) {
    const std::string clip = Clip("red.mp4", "red", 1);
    const std::string bg = Picture("bg.png");
    const std::string noExtension = File("background");
    tamo::test::WriteFileBytes(noExtension, tamo::test::ReadFileBytes(bg));
    const std::string missing = File("missing.png");
    const std::string menu = File("menu.mpg");
    struct Case {
        std::vector<std::string> arguments;
        std::string expected;
        bool code = true;  // the library's code ends the line
    };
    const std::vector<Case> cases = {
        {{"-b", missing, "-o", menu, clip + "@0,0,32x24"}, "background picture '" + missing + "': "},
        {{"-b", noExtension, "-o", menu, clip + "@0,0,32x24"},
         "background picture '" + noExtension + "': the file name has no extension"},
        {{"-b", bg, "-o", menu, "--grid", "2x1", clip, File("gone.mp4")},
         "video 2 '" + File("gone.mp4") + "': the file does not exist or is empty (error 0x00C2B002)"},
        {{"-b", bg, "-o", File("no/such/folder/menu.mpg"), clip + "@0,0,32x24"},
         "output file '" + File("no/such/folder/menu.mpg") + "': the file cannot be created", false},
    };
    for (const Case& c : cases) {
        const ToolResult result = Run(c.arguments);
        EXPECT_TRUE(result.exited && result.status == 1) << c.expected << ": status " << result.status;
        const auto lines = Lines(result.err);
        ASSERT_EQ(lines.size(), 1u) << result.err;
        EXPECT_EQ(lines[0].find("tamomakemenu: " + c.expected), 0u) << lines[0];
        // The output's folder is the tool's to make, before the library
        // writes: that failure has the system's reason, not a code.
        EXPECT_TRUE(Contains(lines[0], c.code ? "(error 0x" : "(No such file or directory)")) << lines[0];
    }
    EXPECT_FALSE(std::filesystem::exists(menu)) << "a failed input or output writes no menu";
}

TEST_F(Tool, CtrlCFinishesAValidShorterMenu) {
    // Long enough that the stop lands well before the end: 40 s asked, on
    // two threads (on every processor the menu is made in a fraction of a
    // second, before a stop sent at its tenth reaches it).
    const std::string master = File("long.mp4");
    // The clip lasts 42 s, longer than the 40 s menu, so the menu cannot end early for want of
    // pictures.
    ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i testsrc=s=32x24:r=25:d=42 -c:v mpeg4 " + master));
    const std::string menu = File("menu.mpg");
    RunningTool tool({"-j", "2", "-b", Picture("bg.png"), "-o", menu, "-s", "720x576", "-t", "40",
                      master + "@0,0,360x288"},
                     File("stdout.txt"));
    // Waiting for the first tenth makes sure that frames exist before the stop. "100% done" does
    // not contain "10% done", so only the right line matches. The loop also ends when there are no
    // more lines, so a tool that dies early does not hang the test.
    for (auto line = tool.ReadErrorLine(); line; line = tool.ReadErrorLine()) {
        if (Contains(*line, "10% done")) break;
    }
    tool.Signal(SIGINT);
    const ToolResult result = tool.Finish();
    ASSERT_TRUE(result.exited) << "ended by a signal:\n" << result.err;
    // 130 is 128 + 2, the shell's number for an end by SIGINT, but here the tool returns it
    // itself: exited was asserted just above.
    EXPECT_EQ(result.status, 130) << result.err;
    EXPECT_TRUE(Contains(result.err, "tamomakemenu: stopping at ")) << result.err;
    EXPECT_FALSE(Contains(result.err, "100% done")) << result.err;
    EXPECT_TRUE(Contains(result.err, "'" + menu + "' holds a valid menu, shorter than asked")) << result.err;

    const DecodedVideo video = DecodeVideoFile(menu);
    ASSERT_TRUE(video.opened);
    // The full menu has 40 * 25 + 1 = 1001 frames. The stop came after the 10% line, so at least
    // 100 are there, and fewer than 1001 show that it was cut short.
    EXPECT_GE(video.frames.size(), 100u);
    EXPECT_LT(video.frames.size(), 40u * 25 + 1);
    EXPECT_EQ(video.width, 720);
    // The share said is the share written, on the library's scale: frames
    // against 40 s at 25 frames per second.
    const std::string said = "stopped at " + std::to_string(video.frames.size() * 100 / (40 * 25)) + "%;";
    // The division drops the remainder: 123 frames give 12300 / 1000 = 12, so "stopped at 12%;".
    EXPECT_TRUE(Contains(result.err, said)) << said << "\n" << result.err;
}

// A video 1 that never gives a picture (sound under a video name) makes the
// library finish a file without a frame: no menu, so no file, exit 1.
TEST_F(Tool, AVideoOneWithoutPicturesLeavesNoFileAndSaysWhy) {
    const std::string sound = File("sound.avi");
    // The option -f wav overrides the format that ffmpeg would take from the .avi name, so the
    // file holds sound only.
    ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i sine=d=2 -f wav " + sound));
    for (const char* name : {"menu.mpg", "menu.mkv"}) {
        const std::string menu = File(name);
        const ToolResult result = Run({"-q", "-b", Picture("bg.png"), "-o", menu, sound + "@0,0,32x24"});
        ASSERT_TRUE(result.exited) << name << ": ended by a signal:\n" << result.err;
        EXPECT_EQ(result.status, 1) << name << ": " << result.err;
        // The whole of standard error is compared, so an extra line of any kind fails the test.
        EXPECT_EQ(result.err, "tamomakemenu: video 1 '" + sound +
                                  "': it gave no picture, so the menu would have no frame; nothing was written\n")
            << name;
        EXPECT_FALSE(Contains(result.err, "valid menu")) << name;
        EXPECT_NE(access(menu.c_str(), F_OK), 0) << name << " was left";
    }
}

// The first interrupt while the inputs are still being opened ends the tool
// at once, even when an open blocks for ever: here the background is a FIFO
// that nobody writes.
TEST_F(Tool, AnInterruptWhileOpeningEndsTheToolAtOnce) {
    const struct {
        int signalNumber;
        int status;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signalNumber);
        const std::string fifo = File("background-" + std::to_string(c.signalNumber) + ".png");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        const std::string menu = File("menu.mpg");
        RunningTool tool({"-b", fifo, "-o", menu, Clip("clip.mp4", "red", 1) + "@0,0,32x24"}, File("stdout.txt"));
        // A writer can open the FIFO once the tool holds it for reading; the
        // tool then waits in its first read, for data that never comes.
        int writer = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GE(writer, 0) << "the tool never opened the background";
        tool.Signal(c.signalNumber);
        // At once: a second, or in a sanitizer's build, slow under the
        // load of the tests beside it, ten.
#ifdef TAMO_SANITIZED
        const bool ended = tool.EndsWithin(std::chrono::seconds(10));
#else
        const bool ended = tool.EndsWithin(std::chrono::seconds(1));
#endif
        close(writer);
        EXPECT_TRUE(ended) << "the tool was still running long after the signal";
        const ToolResult result = tool.Finish();
        ASSERT_TRUE(result.exited) << "ended by the signal itself:\n" << result.err;
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(result.err, "tamomakemenu: stopped while opening the inputs; nothing was written\n");
        EXPECT_NE(access(menu.c_str(), F_OK), 0) << "an output was left";
    }
}

TEST_F(Tool, DemoWritesItsInputsAndAMenuThatDecodes) {
    const std::string folder = File("demo");
    const ToolResult result = Run({"--demo", folder, "-q"});
    ASSERT_TRUE(result.exited && result.status == 0) << result.err;
    for (const char* name : {"background.png", "clip1.mp4", "clip2.mp4", "clip3.mp4", "clip4.mp4", "menu.mpg",
                             "menu-frame.png"}) {
        EXPECT_TRUE(Contains(result.out, "demo: wrote " + folder + "/" + name)) << name << "\n" << result.out;
    }
    const DecodedVideo menu = DecodeVideoFile(folder + "/menu.mpg");
    EXPECT_EQ(menu.frames.size(), 5u * 25 + 1);
    EXPECT_EQ(menu.width, 720);
    EXPECT_EQ(menu.height, 576);
    EXPECT_EQ(DecodeVideoFile(folder + "/clip4.mp4").frames.size(), 150u);
    const DecodedVideo picture = DecodeVideoFile(folder + "/menu-frame.png");
    EXPECT_EQ(picture.frames.size(), 1u);
    EXPECT_EQ(picture.width, 720);

    // The background's light frames enclose each clip with its label: the
    // menu's white letters outside every frame are the title's, above them
    // all, and none lies on a frame.
    const auto rgb = [&](const std::string& name) {
        const std::string raw = File(name + ".rgb");
        EXPECT_TRUE(tamo::test::Ffmpeg("-i '" + folder + "/" + name + "' -f rawvideo -pix_fmt rgb24 '" + raw + "'"));
        return tamo::test::ReadFileBytes(raw);
    };
    const std::string background = rgb("background.png"), frame = rgb("menu-frame.png");
    ASSERT_EQ(background.size(), 720u * 576 * 3);
    ASSERT_EQ(frame.size(), background.size());
    const auto value = [](const std::string& bytes, int x, int y, int channel) {
        return static_cast<unsigned char>(bytes[(static_cast<size_t>(y) * 720 + x) * 3 + channel]);
    };
    // The frames' pixels (the gradient's red stays far below), and the
    // box of each frame, the frames taken in rows.
    std::vector<std::array<int, 4>> boxes;  // left, top, right, bottom, inclusive
    const auto light = [&](int x, int y) { return value(background, x, y, 0) > 150; };
    for (int y = 0; y < 576; ++y) {
        for (int x = 0; x < 720; ++x) {
            if (!light(x, y)) continue;
            const bool known = std::any_of(boxes.begin(), boxes.end(), [&](const std::array<int, 4>& box) {
                return x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3];
            });
            if (known) continue;
            // A new frame's top-left corner: its top edge runs right, its left edge down.
            int right = x, bottom = y;
            while (right + 1 < 720 && light(right + 1, y)) ++right;
            while (bottom + 1 < 576 && light(x, bottom + 1)) ++bottom;
            boxes.push_back({x, y, right, bottom});
        }
    }
    ASSERT_EQ(boxes.size(), 4u);
    int top = 576;
    for (const auto& box : boxes) top = std::min(top, box[1]);
    int letters = 0;
    for (int y = 0; y < 576; ++y) {
        for (int x = 0; x < 720; ++x) {
            const bool white = value(frame, x, y, 0) > 220 && value(frame, x, y, 1) > 220 && value(frame, x, y, 2) > 220;
            if (!white) continue;
            ASSERT_FALSE(light(x, y)) << "a letter on a frame at " << x << "," << y;
            const bool framed = std::any_of(boxes.begin(), boxes.end(), [&](const std::array<int, 4>& box) {
                return x > box[0] && x < box[2] && y > box[1] && y < box[3];
            });
            if (!framed) {
                ASSERT_LT(y, top) << "a label's letter outside its frame at " << x << "," << y;
                ++letters;
            }
        }
    }
    EXPECT_GT(letters, 100) << "the title is hardly drawn";

    // The command it prints makes the same menu: a shell reads the title
    // and each label as one argument, and the tool given those arguments
    // writes the same pictures.
    const std::string intro = "demo: the same menu by hand:\n  ";
    const size_t start = result.out.find(intro);
    ASSERT_NE(start, std::string::npos) << result.out;
    const size_t from = start + intro.size();
    const std::string command = result.out.substr(from, result.out.find('\n', from) - from);
    tamo::test::WriteFileBytes(File("command.sh"), "tamomakemenu() { printf '%s\\n' \"$@\"; }\n" + command + "\n");
    std::istringstream lines(tamo::test::Output("bash '" + File("command.sh") + "'"));
    std::vector<std::string> arguments;
    for (std::string line; std::getline(lines, line);) arguments.push_back(line);
    const auto after = [&arguments](const std::string& option) {
        std::vector<std::string> values;
        for (size_t index = 0; index + 1 < arguments.size(); ++index) {
            if (arguments[index] == option) values.push_back(arguments[index + 1]);
        }
        return values;
    };
    EXPECT_EQ(after("--title"), std::vector<std::string>{"TamoMakeMenu demo"}) << command;
    EXPECT_EQ(after("--label"), (std::vector<std::string>{"Colour bars", "Bouncing square", "Rings", "Chequers"}))
        << command;
    ASSERT_EQ(after("-o"), std::vector<std::string>{folder + "/menu.mpg"}) << command;
    const std::string again = File("again.mpg");
    for (size_t index = 0; index + 1 < arguments.size(); ++index) {
        if (arguments[index] == "-o") arguments[index + 1] = again;
    }
    arguments.push_back("-q");
    const ToolResult byHand = Run(arguments);
    ASSERT_TRUE(byHand.exited && byHand.status == 0) << command << "\n" << byHand.err;
    const auto frameSums = [this](const std::string& menuFile) {
        const std::string sums = File("sums.txt");
        EXPECT_TRUE(tamo::test::Ffmpeg("-i '" + menuFile + "' -map 0:v -f framemd5 '" + sums + "'"));
        std::istringstream text(tamo::test::ReadFileBytes(sums));
        std::string kept;
        for (std::string line; std::getline(text, line);) {
            if (!line.empty() && line[0] != '#') kept += line.substr(line.rfind(',') + 1) + "\n";
        }
        return kept;
    };
    const std::string demoSums = frameSums(folder + "/menu.mpg");
    EXPECT_FALSE(demoSums.empty());
    EXPECT_TRUE(frameSums(again) == demoSums) << "the printed command makes another menu: " << command;
}

}  // namespace

namespace {

TEST_F(Tool, StartLoopAndAspectReachTheMenu) {
    // One second of red, then one of blue.
    const std::string clip = File("red-blue.mp4");
    // The concat filter joins the two sources into one stream: frames 0 to 24 are red and 25 to 49
    // blue.
    ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i color=c=red:s=32x24:r=25:d=1 -f lavfi -i color=c=blue:s=32x24:r=25:d=1 "
                                   "-filter_complex [0][1]concat=n=2:v=1:a=0 -c:v mpeg4 " + clip));
    const std::string menu = File("menu.vob");
    // Video 1 from its blue second, looped: blue all along, for all 3 seconds.
    // Video 2 looped from its start: red, blue, red again.
    const ToolResult result = Run({"-q", "-b", Picture("bg.png"), "-o", menu, "-s", "128x96", "-t", "3", "--aspect",
                                   "16:9", clip + "@8,8,32x24@1s@loop", clip + "@loop@64,8,32x24"});
    ASSERT_TRUE(result.exited && result.status == 0) << result.err;

    const DecodedVideo video = DecodeVideoFile(menu, Pixels::Keep);
    ASSERT_EQ(video.frames.size(), 76u);
    // The blue part lasts only 25 frames from the start point. A loop that went back to the clip's
    // beginning would show red at frame 30, so blue there proves that it returns to the 1 s mark.
    for (size_t k : {0, 30, 75}) EXPECT_TRUE(IsBlue(At(video.frames[k], 24, 20))) << k;
    // Video 2 repeats every 50 frames: frame 10 is in the red second, 35 in the blue one, and 60
    // is 10 frames into the second round, red again.
    EXPECT_TRUE(IsRed(At(video.frames[10], 80, 20)));
    EXPECT_TRUE(IsBlue(At(video.frames[35], 80, 20)));
    EXPECT_TRUE(IsRed(At(video.frames[60], 80, 20)));

    const std::string probe = File("probe.txt");
    ASSERT_EQ(tamo::test::RunCommand("ffprobe -v error -select_streams v:0 -show_entries stream=display_aspect_ratio "
                                     "-of csv=p=0 '" + menu + "' > '" + probe + "'"),
              0);
    // Contains is used and not equality, because ffprobe ends its output with a newline.
    EXPECT_TRUE(Contains(tamo::test::ReadFileBytes(probe), "16:9")) << tamo::test::ReadFileBytes(probe);
}

}  // namespace
