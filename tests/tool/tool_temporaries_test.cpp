// The files a run makes on its way belong to it alone: two runs on one
// output never write into one file nor remove each other's work, whatever
// lies at a name beside the output (a link, a hard link, a FIFO planted by
// someone else) is left alone, the run's folder may be renamed under it
// without effect, an interrupt in a wait no stop reaches ends the tool at
// once with its last line, and nothing of the run is left after it.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/decoded_video.h"
#include "support/test_support.h"
#include "tool_process.h"

namespace {

namespace fs = std::filesystem;
using tamo::test::Output;
using tamo::test::RunningTool;
using tamo::test::TempDir;
using tamo::test::ToolResult;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

void Make(const std::string& arguments) { ASSERT_TRUE(tamo::test::Ffmpeg(arguments)) << arguments; }

// Everything in the folder but the fixtures: what a run made or left.
std::vector<std::string> Leftovers(const TempDir& dir) {
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        if (Contains(name, ".partial-")) left.push_back(name);
    }
    return left;
}

// The last line of standard error, parsed by Python's json module: its
// "status" and "message", or "unparsed".
std::string LastJsonLine(const TempDir& dir, const std::string& err) {
    tamo::test::WriteFileBytes(dir.File("stderr.txt"), err);
    return Output(TAMO_PYTHON3 " -c \"import json,sys; l=open(sys.argv[1]).read().splitlines()[-1]; o=json.loads(l); "
                               "print(o['status'], o.get('message',''))\" '" + dir.File("stderr.txt") + "' 2>&1");
}

// The name of the folder a running run made beside its output, once it
// has made it; empty when the run ends without one. A loaded machine may
// take many seconds to start the run and open its inputs: the wait is for
// the run, with a bound only against one that hangs.
std::string RunsFolder(const TempDir& dir, RunningTool& run) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < giveUp) {
        const auto left = Leftovers(dir);
        if (!left.empty()) return left.front();
        if (run.EndsWithin(std::chrono::milliseconds(0))) return "";
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return "";
}

// ThreadSanitizer holds a signal back while the thread it comes to waits in
// an open of a FIFO or a read from it: in such a build the other end is
// opened and closed once the signal is sent, so that the wait ends and the
// tool goes on, seeing the signal or the end of the FIFO first, whichever
// the sanitizer lets come. What must hold then is less: a last line that
// parses and nothing left. (That the signal ends the wait at once is shown
// by the other builds.) A writer's end opens only once the tool has the
// FIFO open to read, which a tool still on its way there has not: the open
// is tried again until it takes or the tool has ended.
void LetTheWaitEndUnderThreadSanitizer(const std::string& fifo, int otherEnd, RunningTool& tool) {
#ifdef TAMO_SANITIZED_THREAD
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < giveUp) {
        const int end = open(fifo.c_str(), otherEnd | O_NONBLOCK);
        if (end >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            close(end);
            return;
        }
        if (tool.EndsWithin(std::chrono::milliseconds(0))) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
#else
    (void)fifo;
    (void)otherEnd;
    (void)tool;
#endif
}

#ifdef TAMO_SANITIZED_THREAD
constexpr bool kInterruptedStatusSure = false;
#else
constexpr bool kInterruptedStatusSure = true;
#endif

// How soon an interrupted wait must end: at once, but a sanitizer's build
// under the load of other tests may take its time over the way out.
#ifdef TAMO_SANITIZED
constexpr std::chrono::seconds kInterruptedEndsWithin{60};
#else
constexpr std::chrono::seconds kInterruptedEndsWithin{10};
#endif

// Whether the tool's main thread waits for the other end of a FIFO: in an
// open that waits for it, or in the short sleeps between tries to open one
// for writing that has no reader yet.
bool WaitsOnAFifo(const RunningTool& tool) {
    const std::string where = Output("cat /proc/" + std::to_string(tool.Pid()) + "/wchan 2>/dev/null");
    return Contains(where, "wait_for_partner") || Contains(where, "nanosleep");
}

// Where a thread waits in the kernel (its wchan); empty for a thread that
// has ended meanwhile, whose file no longer reads.
std::string WaitOfTask(const std::string& task) {
    const int file = open((task + "/wchan").c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return "";
    char where[256];
    const ssize_t length = read(file, where, sizeof where);
    close(file);
    return length > 0 ? std::string(where, static_cast<size_t>(length)) : "";
}

// Whether a thread of the tool is in `wait`, a name of the kernel's (its
// wchan): not the main thread's alone. The tool's threads come and go
// while they are looked at.
bool AThreadWaitsIn(const RunningTool& tool, const std::string& wait) {
    std::error_code error;
    for (fs::directory_iterator task("/proc/" + std::to_string(tool.Pid()) + "/task", error), end;
         !error && task != end; task.increment(error)) {
        if (Contains(WaitOfTask(task->path().string()), wait)) return true;
    }
    return false;
}

int Frames(const std::string& path) {
    const auto video = tamo::test::DecodeVideoFile(path);
    return video.opened && video.decodeErrors == 0 ? static_cast<int>(video.frames.size()) : -1;
}

class ToolTemporaries : public ::testing::Test {
protected:
    void SetUp() override {
        Make("-f lavfi -i color=c=blue:s=64x48 -frames:v 1 " + m_dir.File("bg.png"));
        Make("-f lavfi -i testsrc=s=64x48:r=25:d=1 -c:v mpeg4 " + m_dir.File("short.mp4"));
        Make("-f lavfi -i testsrc=s=320x240:r=25:d=20 -c:v mpeg4 " + m_dir.File("long.mp4"));
    }
    std::string File(const std::string& name) const { return m_dir.File(name); }
    // A menu of 25 frames (video 1 of one second), quick.
    std::vector<std::string> ShortMenu(const std::string& output) const {
        return {"-q", "-b", File("bg.png"), "-o", output, "-s", "64x48", "--grid", "1x1", File("short.mp4")};
    }
    // A menu of 500 frames at 1280x720 on one thread, long enough (a few
    // seconds however many processors) to overlap another run or be
    // stopped.
    std::vector<std::string> LongMenu(const std::string& output) const {
        return {"-q", "-j", "1", "-b", File("bg.png"), "-o", output, "-s", "1280x720", "-t", "20", "--grid", "1x1",
                File("long.mp4")};
    }
    ToolResult Run(const std::vector<std::string>& arguments) const {
        return tamo::test::RunTool(arguments, File("stdout.txt"));
    }

    TempDir m_dir;
};

constexpr int kShortFrames = 25;
constexpr int kLongFrames = 500;

// Two runs on one output, the second starting at a random moment of the
// first: each that says it succeeded put its own complete menu there, the
// file holds one of them whole, and neither leaves anything.
TEST_F(ToolTemporaries, TwoRunsOnOneOutputNeverMix) {
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> offset(0, 1500);
    const std::string menu = File("same.mpg");
#ifdef TAMO_SANITIZED
    const int rounds = 3;  // each several times slower
#else
    const int rounds = 8;
#endif
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove(menu);
        RunningTool first(LongMenu(menu), File("stdout-a.txt"));
        std::this_thread::sleep_for(std::chrono::milliseconds(offset(random)));
        const ToolResult second = Run(ShortMenu(menu));
        const ToolResult firstResult = first.Finish();
        ASSERT_TRUE(firstResult.exited && second.exited);
        EXPECT_EQ(firstResult.status, 0) << firstResult.err;
        EXPECT_EQ(second.status, 0) << second.err;
        const int frames = Frames(menu);
        EXPECT_TRUE(frames == kShortFrames || frames == kLongFrames) << frames << " frames";
        EXPECT_TRUE(Leftovers(m_dir).empty());
    }
}

// A second run that fails while the first works never takes the first's
// work with it.
TEST_F(ToolTemporaries, AFailingRunLeavesAnotherRunsWorkAlone) {
    const std::string menu = File("same.mpg");
    RunningTool first(LongMenu(menu), File("stdout-a.txt"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<std::string> failing = ShortMenu(menu);
    failing.push_back(File("missing.mp4"));
    failing[failing.size() - 3] = "2x1";  // --grid 2x1 for the two videos
    const ToolResult second = Run(failing);
    const ToolResult firstResult = first.Finish();
    EXPECT_EQ(second.status, 1) << second.err;
    EXPECT_EQ(firstResult.status, 0) << firstResult.err;
    EXPECT_EQ(Frames(menu), kLongFrames);
    EXPECT_TRUE(Leftovers(m_dir).empty());
}

// Whatever another user may have put at a name an earlier version used, or
// at any name beside the files the run writes, is neither followed nor
// opened nor removed: the victim's file keeps its bytes, the planted name
// stays what it was, and the run makes its files.
TEST_F(ToolTemporaries, NamesPlantedBesideTheFilesAreLeftAlone) {
    const std::string victim = File("victim.txt");
    tamo::test::WriteFileBytes(victim, "a private file\n");
    struct Plant {
        const char* name;
        std::function<void(const std::string& at)> make;
    };
    const std::vector<Plant> plants = {
        {"symbolic link", [&](const std::string& at) { fs::create_symlink(victim, at); }},
        {"hard link", [&](const std::string& at) { fs::create_hard_link(victim, at); }},
        {"FIFO", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0666), 0); }},
    };
    const std::vector<std::string> names = {"m.mpg.partial-video.mpg", "m.mpg.partial", "b.xml.partial",
                                            "b-highlight.png.partial", "p.png.partial.png",
                                            "p.png.partial-video.mpg"};
    for (const Plant& plant : plants) {
        SCOPED_TRACE(plant.name);
        for (const std::string& name : names) plant.make(File(name));
        std::vector<std::string> menu = ShortMenu(File("m.mpg"));
        menu.insert(menu.begin(), {"--silence", "--buttons", File("b.xml")});
        RunningTool render(menu, File("stdout.txt"));
        ASSERT_TRUE(render.EndsWithin(std::chrono::seconds(60))) << "the run waited on a planted name";
        EXPECT_EQ(render.Finish().status, 0);
        std::vector<std::string> preview = {"-q", "-b", File("bg.png"), "--preview", File("p.png"), "-s", "64x48",
                                            "--grid", "1x1", File("short.mp4")};
        RunningTool first(preview, File("stdout.txt"));
        ASSERT_TRUE(first.EndsWithin(std::chrono::seconds(60))) << "the preview waited on a planted name";
        EXPECT_EQ(first.Finish().status, 0);

        EXPECT_EQ(tamo::test::ReadFileBytes(victim), "a private file\n");
        for (const std::string& name : names) {
            std::error_code error;
            const fs::file_status status = fs::symlink_status(File(name), error);
            EXPECT_TRUE(plant.name != std::string("FIFO") || fs::is_fifo(status)) << name;
            EXPECT_TRUE(plant.name != std::string("symbolic link") || fs::is_symlink(status)) << name;
            EXPECT_TRUE(fs::exists(status)) << name << " was removed";
            fs::remove(File(name));
        }
        EXPECT_EQ(Frames(File("m.mpg")), kShortFrames);
        EXPECT_EQ(tamo::test::DecodeVideoFile(File("p.png")).width, 64);
        EXPECT_TRUE(Contains(tamo::test::ReadFileBytes(File("b.xml")), "<button"));
        EXPECT_TRUE(Leftovers(m_dir).empty());
    }
}

// The run's folder is renamed away under it and something else put in its
// place, as another user who may write the folder beside it could: the run
// neither writes there nor fails, and its menu arrives whole.
TEST_F(ToolTemporaries, TheRunsFolderSwappedUnderItChangesNothing) {
    const std::string menu = File("m.mpg");
    fs::create_directory(File("elsewhere"));
    RunningTool render(LongMenu(menu), File("stdout.txt"));
    const std::string folder = RunsFolder(m_dir, render);
    ASSERT_FALSE(folder.empty()) << "no folder of the run's own beside the output";
    // Named for the file, the process and a random part, so that a killed
    // run's folder says whose it was.
    EXPECT_TRUE(std::regex_match(folder, std::regex("m\\.mpg\\.partial-" + std::to_string(render.Pid()) +
                                                    "-[0-9a-f]{8}")))
        << folder;
    EXPECT_EQ(fs::status(File(folder)).permissions(), fs::perms::owner_all) << "the run's folder is not private";
    fs::rename(File(folder), File("moved-away"));
    fs::create_directory_symlink(File("elsewhere"), File(folder));
    const ToolResult result = render.Finish();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Frames(menu), kLongFrames);
    EXPECT_TRUE(fs::is_empty(File("elsewhere"))) << "the run wrote into the swapped-in folder";
    fs::remove(File(folder));
}

// The same swap in the moment between the folder's making and its opening:
// the run does not take what was put in its place, nor fail, but makes
// another folder of its own.
TEST_F(ToolTemporaries, TheRunsFolderSwappedBeforeItIsOpenedChangesNothing) {
    const std::string menu = File("m.mpg");
    fs::create_directory(File("elsewhere"));
    tamo::test::ChildSetup setup;
    setup.preload = TAMO_SWAPPED_FOLDER_LIBRARY;
    const ToolResult result = tamo::test::RunTool(ShortMenu(menu), File("stdout.txt"), setup);
    ASSERT_TRUE(fs::is_directory(File("moved-away"))) << "no folder was swapped";
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Frames(menu), kShortFrames);
    EXPECT_TRUE(fs::is_empty(File("elsewhere"))) << "the run wrote into the swapped-in folder";
}

// A killed run leaves its folder, named for its output and its process,
// which the next run neither uses nor removes.
TEST_F(ToolTemporaries, AKilledRunsLeftoversAreItsOwn) {
    const std::string menu = File("m.mpg");
    RunningTool render(LongMenu(menu), File("stdout.txt"));
    const std::string folder = RunsFolder(m_dir, render);
    ASSERT_FALSE(folder.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    render.Signal(SIGKILL);
    render.Finish();
    EXPECT_FALSE(fs::exists(menu)) << "a killed run put something in place";
    const ToolResult next = Run(ShortMenu(menu));
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(Frames(menu), kShortFrames);
    EXPECT_EQ(Leftovers(m_dir), std::vector<std::string>{folder}) << "the killed run's folder was touched";
}

// Each wait that no stop request reaches ends at the first interrupt, with
// a last line that parses, and nothing of the run left.
TEST_F(ToolTemporaries, AnInterruptEndsEveryWaitAtOnce) {
    const tamo::test::ScopedEnv temporaries("TMPDIR", m_dir.Path());
    ASSERT_EQ(mkfifo(File("sound.fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(File("out.mpg").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(File("pic.png").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* words;
        std::string fifo;  // and the end the tool waits for
        int otherEnd;
    };
    const std::vector<Case> cases = {
        {"sound from a FIFO nobody writes", ShortMenu(File("m.mpg")), "stopped while adding the sound",
         File("sound.fifo"), O_WRONLY},
        {"output a FIFO nobody reads", ShortMenu(File("out.mpg")), "waiting for a reader of the output",
         File("out.mpg"), O_RDONLY},
        {"output a FIFO nobody reads, with sound", ShortMenu(File("out.mpg")),
         "stopped while writing the menu to the output", File("out.mpg"), O_RDONLY},
        {"preview to a FIFO nobody reads",
         {"-b", File("bg.png"), "--preview", File("pic.png"), "-s", "64x48", "--grid", "1x1", File("short.mp4")},
         "stopped while writing the preview", File("pic.png"), O_RDONLY},
    };
    for (size_t index = 0; index < cases.size(); ++index) {
        const Case& c = cases[index];
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"--progress", "json"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        if (index == 0) arguments.insert(arguments.end() - 1, {"--audio", File("sound.fifo")});
        if (index == 2) arguments.insert(arguments.end() - 1, "--silence");
        RunningTool tool(arguments, File("stdout.txt"));
        // Signalled once its main thread waits for the other end of a FIFO
        // to be opened, however long the render before took.
        bool waiting = false;
        for (int tries = 0; tries < 6000 && !waiting; ++tries) {
            waiting = WaitsOnAFifo(tool);
            if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(waiting) << "the tool never waited on the FIFO";
        tool.Signal(SIGINT);
        LetTheWaitEndUnderThreadSanitizer(c.fifo, c.otherEnd, tool);
        ASSERT_TRUE(tool.EndsWithin(kInterruptedEndsWithin)) << "the first interrupt did not end it";
        const ToolResult result = tool.Finish();
        EXPECT_TRUE(result.exited);
        const std::string last = LastJsonLine(m_dir, result.err);
        EXPECT_NE(last.find_first_of("0123456789"), std::string::npos) << "no last line that parses: " << last;
        if (kInterruptedStatusSure) {
            EXPECT_EQ(result.status, 130) << result.err;
            EXPECT_EQ(last.rfind("130 ", 0), 0u) << last;
            EXPECT_TRUE(Contains(last, c.words)) << last;
        }
        EXPECT_FALSE(fs::exists(File("m.mpg")));
        // The system's temporary folder is the test's own here.
        EXPECT_TRUE(Leftovers(m_dir).empty());
    }
}

// A file no one may write by its mode is kept even from root, who may write
// anything: the run is refused before it renders.
TEST_F(ToolTemporaries, AReadOnlyOutputIsRefusedWhoeverRuns) {
    const std::string menu = File("kept.mpg");
    tamo::test::WriteFileBytes(menu, "the menu that was here\n");
    fs::permissions(menu, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const ToolResult result = Run(ShortMenu(menu));
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_TRUE(Contains(result.err, "is read-only")) << result.err;
    EXPECT_EQ(tamo::test::ReadFileBytes(menu), "the menu that was here\n");
    EXPECT_TRUE(Leftovers(m_dir).empty());
}

// Text-mode messages keep a name's control characters from the terminal:
// escaped, the message one line.
TEST_F(ToolTemporaries, ControlCharactersInNamesAreShownEscaped) {
    const std::string odd = File("a\x1b[2Jb\acd\ne\x7f\xc2\x9b.mp4");
    std::vector<std::string> arguments = ShortMenu(File("m.mpg"));
    arguments.back() = odd;
    arguments.erase(arguments.begin());  // not -q
    const ToolResult result = Run(arguments);
    EXPECT_EQ(result.status, 1);
    const std::string line = result.err.substr(0, result.err.find('\n'));
    EXPECT_TRUE(Contains(line, "a\\x1b[2Jb\\acd\\ne\\x7f\\xc2\\x9b.mp4': the file does not exist")) << result.err;
    for (const char c : result.err) {
        EXPECT_TRUE(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)) << "raw control character";
    }
}

// An output without an extension takes its container from --format:
// standard output, a device and a plain file; without --format it is
// refused, saying so.
TEST_F(ToolTemporaries, FormatChoosesTheContainerOfAnOutputWithoutExtension) {
    std::vector<std::string> toStandardOutput = ShortMenu("-");
    toStandardOutput.insert(toStandardOutput.begin(), {"--format", "mpeg"});
    ToolResult result = Run(toStandardOutput);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Frames(File("stdout.txt")), kShortFrames);
    EXPECT_EQ(tamo::test::DecodeVideoFile(File("stdout.txt")).formatName, "mpeg");

    std::vector<std::string> withSound = ShortMenu("/dev/stdout");
    withSound.insert(withSound.begin(), {"--format", "matroska", "--silence"});
    result = Run(withSound);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(tamo::test::DecodeVideoFile(File("stdout.txt")).formatName, "matroska,webm");
    EXPECT_EQ(Frames(File("stdout.txt")), kShortFrames);

    std::vector<std::string> plain = ShortMenu(File("menu"));
    plain.insert(plain.begin(), {"-f", "avi"});
    result = Run(plain);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(tamo::test::DecodeVideoFile(File("menu")).formatName, "avi");

    // A DVD menu to standard output, and a raw stream whose container no
    // first extension of its own would choose (.mpg chooses a program
    // stream, .m1v the raw one).
    std::vector<std::string> dvd = {"-q", "--dvd", "pal", "--format", "dvd", "-b", File("bg.png"), "-o", "-",
                                    "--grid", "1x1", File("short.mp4")};
    result = Run(dvd);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(tamo::test::DecodeVideoFile(File("stdout.txt")).codecName, "mpeg2video");
    EXPECT_EQ(tamo::test::DecodeVideoFile(File("stdout.txt")).height, 576);
    std::vector<std::string> raw = ShortMenu("-");
    raw.insert(raw.begin(), {"--format", "mpeg1video"});
    result = Run(raw);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(tamo::test::DecodeVideoFile(File("stdout.txt")).formatName, "mpegvideo");

    result = Run(ShortMenu("/dev/null"));
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(Contains(result.err, "give one with --format")) << result.err;
    std::vector<std::string> unknown = ShortMenu("-");
    unknown.insert(unknown.begin(), {"--format", "nosuchformat"});
    result = Run(unknown);
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(Contains(result.err, "--format nosuchformat")) << result.err;
    EXPECT_TRUE(Leftovers(m_dir).empty());
}

// Names that lead to one file by a link are one name: the buttons' XML
// through a symbolic or a hard link to the output is refused before
// anything is written, and the output stays as it was.
TEST_F(ToolTemporaries, AButtonsNameThatIsTheOutputByALinkIsRefused) {
    const std::string menu = File("m.mpg");
    tamo::test::WriteFileBytes(menu, "the menu that was here\n");
    fs::create_symlink(menu, File("soft.xml"));
    fs::create_hard_link(menu, File("hard.xml"));
    fs::create_symlink(File("m-new.mpg"), File("ahead.xml"));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {menu, File("soft.xml")}, {menu, File("hard.xml")}, {File("m-new.mpg"), File("ahead.xml")}};
    for (const auto& [output, buttons] : cases) {
        SCOPED_TRACE(buttons);
        std::vector<std::string> arguments = ShortMenu(output);
        arguments.insert(arguments.begin(), {"--buttons", buttons});
        const ToolResult result = Run(arguments);
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_TRUE(Contains(result.err, "is also the output")) << result.err;
        EXPECT_EQ(tamo::test::ReadFileBytes(menu), "the menu that was here\n");
        EXPECT_FALSE(fs::exists(File("m-new.mpg")));
        EXPECT_TRUE(fs::is_symlink(File("soft.xml")));
    }
    EXPECT_TRUE(Leftovers(m_dir).empty());
}

// The output's own folder renamed away under the run and a link to another
// folder put at its name: the menu still lands in the folder the run began
// in, now under its new name, and the other folder is not touched.
TEST_F(ToolTemporaries, TheOutputsFolderSwappedUnderItChangesNothing) {
    fs::create_directory(File("sub"));
    fs::create_directory(File("private"));
    tamo::test::WriteFileBytes(File("private/m.mpg"), "somebody's private menu\n");
    RunningTool render(LongMenu(File("sub/m.mpg")), File("stdout.txt"));
    bool running = false;
    for (int tries = 0; tries < 2000 && !running; ++tries) {
        for (const auto& entry : fs::directory_iterator(File("sub"))) {
            running = running || Contains(entry.path().filename().string(), ".partial-");
        }
        if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(running) << "no folder of the run's own in sub";
    fs::rename(File("sub"), File("gone"));
    fs::create_directory_symlink(File("private"), File("sub"));
    const ToolResult result = render.Finish();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(tamo::test::ReadFileBytes(File("private/m.mpg")), "somebody's private menu\n");
    EXPECT_EQ(Frames(File("gone/m.mpg")), kLongFrames);
    for (const auto& entry : fs::directory_iterator(File("gone"))) {
        EXPECT_EQ(entry.path().filename().string(), "m.mpg") << "left in the renamed folder";
    }
}

// A replaced file keeps its mode bits, but not the set-user-ID and
// set-group-ID bits of its old owner.
TEST_F(ToolTemporaries, AReplacedFileKeepsItsModeButNotItsOwnersBits) {
    const std::string menu = File("m.mpg");
    tamo::test::WriteFileBytes(menu, "old\n");
    fs::permissions(menu, fs::perms::set_uid | fs::perms::set_gid | fs::perms::owner_all | fs::perms::group_read |
                              fs::perms::group_exec);
    const ToolResult result = Run(ShortMenu(menu));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(fs::status(menu).permissions(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(Frames(menu), kShortFrames);
}

// A render stopped by a first interrupt, then a wait no stop reaches (sound
// from a FIFO nobody writes): the second interrupt ends it, still with the
// wait's own last line; and a FIFO output whose reader stops reading ends
// at the first.
TEST_F(ToolTemporaries, AnInterruptAfterAStopOrIntoAStalledFifoSaysWhere) {
    const tamo::test::ScopedEnv temporaries("TMPDIR", m_dir.Path());
    // ThreadSanitizer holds the second signal back in the FIFO's open and
    // then in its own handling of the first: that build checks the stalled
    // reader only.
#ifndef TAMO_SANITIZED_THREAD
    ASSERT_EQ(mkfifo(File("sound.fifo").c_str(), 0600), 0);
    std::vector<std::string> arguments = {"--progress", "json", "--audio", File("sound.fifo")};
    for (const std::string& argument : LongMenu(File("m.mpg"))) arguments.push_back(argument);
    arguments.erase(std::find(arguments.begin(), arguments.end(), "-q"));
    RunningTool stopped(arguments, File("stdout.txt"));
    for (auto line = stopped.ReadErrorLine(); line && !Contains(*line, "\"percent\""); line = stopped.ReadErrorLine()) {
    }
    stopped.Signal(SIGINT);
    bool waiting = false;
    for (int tries = 0; tries < 6000 && !waiting; ++tries) {
        waiting = WaitsOnAFifo(stopped);
        if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(waiting) << "the stopped render never waited on the sound's FIFO";
    stopped.Signal(SIGINT);
    LetTheWaitEndUnderThreadSanitizer(File("sound.fifo"), O_WRONLY, stopped);
    ASSERT_TRUE(stopped.EndsWithin(kInterruptedEndsWithin));
    const ToolResult result = stopped.Finish();
    const std::string last = LastJsonLine(m_dir, result.err);
    if (kInterruptedStatusSure) {
        EXPECT_EQ(result.status, 130) << result.err;
        EXPECT_EQ(last, "130 stopped while adding the sound; nothing was written\n");
    }
    EXPECT_TRUE(Leftovers(m_dir).empty());

#endif

    ASSERT_EQ(mkfifo(File("slow.mpg").c_str(), 0600), 0);
    const int reader = open(File("slow.mpg").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::vector<std::string> intoFifo = {"--progress", "json"};
    for (const std::string& argument : LongMenu(File("slow.mpg"))) intoFifo.push_back(argument);
    RunningTool stalled(intoFifo, File("stdout.txt"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    stalled.Signal(SIGINT);
    const bool ended = stalled.EndsWithin(kInterruptedEndsWithin);
    if (!ended) stalled.Signal(SIGKILL);
    const ToolResult stalledResult = stalled.Finish();
    close(reader);
    ASSERT_TRUE(ended) << "the first interrupt did not end a render into a stalled FIFO";
    EXPECT_EQ(stalledResult.status, 130);
    const std::string stalledLast = LastJsonLine(m_dir, stalledResult.err);
    EXPECT_TRUE(Contains(stalledLast, "stopped while writing into the output's FIFO")) << stalledLast;
}

// Names the tool takes as they are meant: a preview to standard output,
// an output named only by its extension, and kinds of file made of many
// files refused before anything is made.
TEST_F(ToolTemporaries, NamesOfStandardOutputAndExtensionAloneAreTakenAsMeant) {
    ToolResult result = Run({"-q", "-b", File("bg.png"), "--preview", "-", "-s", "64x48", "--grid", "1x1",
                             File("short.mp4")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(tamo::test::DecodeVideoFile(File("stdout.txt")).width, 64) << "no picture on standard output";
    EXPECT_FALSE(fs::exists("-")) << "a file named '-' was written";

    result = Run(ShortMenu(File(".mpg")));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Frames(File(".mpg")), kShortFrames);

    for (const std::vector<std::string>& many : {ShortMenu(File("list.m3u8")), ShortMenu(File("pictures.png"))}) {
        result = Run(many);
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_TRUE(Contains(result.err, "made of files of its own")) << result.err;
    }
    std::vector<std::string> segments = ShortMenu("-");
    segments.insert(segments.begin(), {"--format", "hls"});
    EXPECT_EQ(Run(segments).status, 2);
    EXPECT_TRUE(Leftovers(m_dir).empty());
}

// A plain file below /dev (a tmpfs such as /dev/shm) is a file like any
// other: a failing run leaves it as it was.
TEST_F(ToolTemporaries, APlainFileBelowDevIsKeptByAFailedRun) {
    ASSERT_TRUE(fs::is_directory("/dev/shm")) << "this machine has no /dev/shm";
    const std::string menu = "/dev/shm/tamo-test-" + std::to_string(getpid()) + ".mpg";
    tamo::test::WriteFileBytes(menu, "the menu that was here\n");
    tamo::test::ChildSetup fullDisk;
    fullDisk.fileSizeLimit = 16 * 1024;
    const ToolResult result = tamo::test::RunTool(LongMenu(menu), File("stdout.txt"), fullDisk);
    const std::string kept = tamo::test::ReadFileBytes(menu);
    fs::remove(menu);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(kept, "the menu that was here\n");
    for (const auto& entry : fs::directory_iterator("/dev/shm")) {
        EXPECT_FALSE(Contains(entry.path().filename().string(), "tamo-test-" + std::to_string(getpid()) + ".mpg.partial-"));
    }
}

// Runs at once on one menu and one set of buttons, each with a layout of
// its own: whatever ends under the names is one run's set, never the menu
// of one with the buttons of another.
TEST_F(ToolTemporaries, ConcurrentRunsLeaveOneRunsMenuAndButtonsTogether) {
    const int runs = 5;
    std::vector<std::string> expectedXml;
    const auto menuOf = [&](int videos, const std::string& folder) {
        std::vector<std::string> arguments = {"-q", "-b", File("bg.png"), "-o", folder + "/m.mpg", "--buttons",
                                              folder + "/b.xml", "-j", "1", "-s", "320x240", "--grid",
                                              std::to_string(videos) + "x1"};
        for (int video = 0; video < videos; ++video) arguments.push_back(File("short.mp4"));
        return arguments;
    };
    // The XML names the pictures by their paths: the folder's part aside.
    const auto setIn = [](const std::string& folder) {
        std::string xml = tamo::test::ReadFileBytes(folder + "/b.xml");
        for (size_t at = xml.find(folder); at != std::string::npos; at = xml.find(folder)) xml.erase(at, folder.size());
        return xml + tamo::test::ReadFileBytes(folder + "/b-highlight.png") +
               tamo::test::ReadFileBytes(folder + "/b-select.png");
    };
    for (int videos = 1; videos <= runs; ++videos) {
        const std::string alone = File("alone" + std::to_string(videos));
        fs::create_directory(alone);
        ASSERT_EQ(Run(menuOf(videos, alone)).status, 0);
        expectedXml.push_back(setIn(alone));
    }
    fs::create_directory(File("shared"));
    for (int round = 0; round < 6; ++round) {
        std::vector<std::unique_ptr<RunningTool>> running;
        for (int videos = 1; videos <= runs; ++videos) {
            running.push_back(std::make_unique<RunningTool>(menuOf(videos, File("shared")), File("stdout.txt")));
        }
        for (auto& tool : running) EXPECT_EQ(tool->Finish().status, 0);
        const std::string set = setIn(File("shared"));
        const auto match = std::find(expectedXml.begin(), expectedXml.end(), set);
        ASSERT_NE(match, expectedXml.end()) << "round " << round << ": buttons of different runs";
        const int videos = static_cast<int>(match - expectedXml.begin()) + 1;
        EXPECT_EQ(tamo::test::DecodeVideoFile(File("shared/m.mpg")).frames.size(), 25u);
        // The menu is that run's: its layout decodes to that run's first
        // picture.
        EXPECT_EQ(Output("cmp -s '" + File("shared/m.mpg") + "' '" + File("alone" + std::to_string(videos)) +
                         "/m.mpg' && echo same"),
                  "same\n")
            << "round " << round << ": the menu is not the buttons' run's";
    }
}

// A file that is replaced is replaced whole, by a new one taking its name,
// never written into: a hard link the user keeps to the old one (a backup)
// keeps the old bytes, for the menu, the buttons' files and the preview.
TEST_F(ToolTemporaries, AReplacedFileIsNeverWrittenInto) {
    const std::vector<std::string> names = {"m.mpg", "b.xml", "b-highlight.png", "b-select.png", "p.png"};
    for (const std::string& name : names) {
        tamo::test::WriteFileBytes(File(name), "old " + name + "\n");
        fs::create_hard_link(File(name), File("backup-" + name));
    }
    std::vector<std::string> menu = ShortMenu(File("m.mpg"));
    menu.insert(menu.begin(), {"--buttons", File("b.xml")});
    ToolResult result = Run(menu);
    EXPECT_EQ(result.status, 0) << result.err;
    result = Run({"-q", "-b", File("bg.png"), "--preview", File("p.png"), "-s", "64x48", "--grid", "1x1",
                  File("short.mp4")});
    EXPECT_EQ(result.status, 0) << result.err;
    for (const std::string& name : names) {
        EXPECT_EQ(tamo::test::ReadFileBytes(File("backup-" + name)), "old " + name + "\n") << name << " was written into";
        EXPECT_NE(tamo::test::ReadFileBytes(File(name)), "old " + name + "\n") << name << " was not replaced";
    }
}

// Two interrupts in a row during the render end the tool at once, and still
// nothing of the run is left.
TEST_F(ToolTemporaries, ASecondInterruptLeavesNothingOfTheRun) {
    std::vector<std::string> arguments = {"--progress", "json", "--silence", "--buttons", File("b.xml")};
    for (const std::string& argument : LongMenu(File("m.mpg"))) arguments.push_back(argument);
    arguments.erase(std::find(arguments.begin(), arguments.end(), "-q"));
    RunningTool tool(arguments, File("stdout.txt"));
    for (auto line = tool.ReadErrorLine(); line && !Contains(*line, "\"percent\""); line = tool.ReadErrorLine()) {
    }
    tool.Signal(SIGINT);
    tool.Signal(SIGINT);
    const ToolResult result = tool.Finish();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 130) << result.err;
    // The stopped menu may have been put in place before the second came.
    if (fs::exists(File("m.mpg"))) EXPECT_GT(Frames(File("m.mpg")), 0);
    EXPECT_TRUE(Leftovers(m_dir).empty());
}

// Under a limit of the process's memory (ulimit -v), a step that fails for
// want of it says so, with the limit as set; a limit high enough makes the
// menu. (A sanitizer's runtime reserves more than any such limit allows.)
TEST_F(ToolTemporaries, AFailureForWantOfMemorySaysSoWithTheLimit) {
#ifndef TAMO_SANITIZED
    int failures = 0;
    int limitsNamed = 0;
    bool made = false;
    for (int kilobytes = 150000; kilobytes <= 3000000 && !made; kilobytes += 50000) {
        const std::string script = File("limited.sh");
        std::string command = "ulimit -v " + std::to_string(kilobytes) + "\n'" TAMOMAKEMENU_PATH "' -q -j 4 -b '" +
                              File("bg.png") + "' -o '" + File("m.mpg") + "' -s 1920x1080 -t 1 --grid 2x2";
        for (int video = 0; video < 4; ++video) command += " '" + File("short.mp4") + "'";
        tamo::test::WriteFileBytes(script, command + " 2>&1\necho \"status $?\"\n");
        const std::string said = Output("bash '" + script + "'");
        if (Contains(said, "status 0\n")) {
            made = true;
        } else if (Contains(said, "status 1\n") && Contains(said, "tamomakemenu: ")) {
            ++failures;
            EXPECT_TRUE(Contains(said, "ran out of memory")) << kilobytes << ": " << said;
            if (Contains(said, "ulimit -v")) {
                ++limitsNamed;
                EXPECT_TRUE(Contains(said, "(ulimit -v " + std::to_string(kilobytes) + ")")) << said;
            }
        }
        // Any other end: the program could not even be loaded in so little.
    }
    EXPECT_TRUE(made) << "no limit up to 3 GB made the menu";
    EXPECT_GT(failures, 0) << "no limit was low enough to fail";
    EXPECT_GT(limitsNamed, 0) << "no failure named the limit";
#endif
}

// The menu and its buttons are put in place under a lock on their folder
// that a run holds alone: while someone else holds even a shared lock on
// it, nothing arrives; once it is let go, the waiting run puts its files in
// place. (The run waits a few seconds at most: the lock is let go as soon as
// the run is seen waiting for it.)
TEST_F(ToolTemporaries, NothingIsPutInPlaceWhileAnotherHoldsTheFoldersLock) {
    const int folder = open(m_dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(flock(folder, LOCK_SH), 0);
    std::vector<std::string> arguments = ShortMenu(File("m.mpg"));
    arguments.insert(arguments.begin(), {"--buttons", File("b.xml")});
    RunningTool tool(arguments, File("stdout.txt"));
    bool waiting = false;
    bool ended = false;
    for (int tries = 0; tries < 6000 && !waiting && !ended; ++tries) {
        waiting = !Leftovers(m_dir).empty() && AThreadWaitsIn(tool, "nanosleep");
        ended = !waiting && tool.EndsWithin(std::chrono::milliseconds(0));
        if (!waiting && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const bool putInPlace = fs::exists(File("m.mpg")) || fs::exists(File("b.xml"));
    flock(folder, LOCK_UN);
    close(folder);
    EXPECT_FALSE(ended) << "the run did not wait for the lock";
    EXPECT_FALSE(putInPlace) << "files were put in place while another held the lock";
    const ToolResult result = tool.Finish();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Frames(File("m.mpg")), kShortFrames);
    EXPECT_TRUE(fs::exists(File("b.xml")) && fs::exists(File("b-highlight.png")));
    EXPECT_TRUE(Leftovers(m_dir).empty());
}

// A link in a folder that keeps each user's files to them is followed
// when the folder's owner made it, as the system follows it even where it
// protects such folders' links (fs.protected_symlinks; where it does not,
// it follows every link): the menu is written through it. Only root can
// give the folder and the link to another user (nobody's number here).
TEST_F(ToolTemporaries, ALinkOfTheStickyFoldersOwnerIsFollowed) {
    if (geteuid() != 0) return;
    const std::string shared = File("shared");
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(chown(shared.c_str(), 65534, 65534), 0);
    fs::create_symlink(File("menu.mpg"), shared + "/m.mpg");
    ASSERT_EQ(lchown((shared + "/m.mpg").c_str(), 65534, 65534), 0);
    const ToolResult result = Run(ShortMenu(shared + "/m.mpg"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::is_symlink(shared + "/m.mpg"));
    EXPECT_EQ(Frames(File("menu.mpg")), kShortFrames);
    EXPECT_TRUE(Leftovers(m_dir).empty());
}

// An output named by a link to a FIFO is the FIFO: the tool opens it
// itself, so an interrupt ends the wait for a reader at once, with nothing
// left; and a reader gets the whole menu through the link.
TEST_F(ToolTemporaries, AnOutputLinkToAFifoIsWrittenAsTheFifo) {
    const tamo::test::ScopedEnv temporaries("TMPDIR", m_dir.Path());
    ASSERT_EQ(mkfifo(File("out.fifo").c_str(), 0600), 0);
    fs::create_symlink("out.fifo", File("out.mpg"));
    std::vector<std::string> arguments = ShortMenu(File("out.mpg"));
    arguments.insert(arguments.begin(), {"--progress", "json"});
    {
        RunningTool tool(arguments, File("stdout.txt"));
        bool waiting = false;
        for (int tries = 0; tries < 6000 && !waiting; ++tries) {
            // The tool's own wait, or another thread's open of the FIFO.
            waiting = WaitsOnAFifo(tool) || AThreadWaitsIn(tool, "wait_for_partner");
            if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(waiting) << "the tool never waited on the FIFO";
        tool.Signal(SIGINT);
        LetTheWaitEndUnderThreadSanitizer(File("out.fifo"), O_RDONLY, tool);
        const bool ended = tool.EndsWithin(kInterruptedEndsWithin);
        if (!ended) tool.Signal(SIGKILL);
        const ToolResult result = tool.Finish();
        ASSERT_TRUE(ended) << "the interrupt did not end the wait for a reader";
        const std::string last = LastJsonLine(m_dir, result.err);
        if (kInterruptedStatusSure) {
            EXPECT_EQ(result.status, 130) << result.err;
            EXPECT_EQ(last, "130 stopped while waiting for a reader of the output; nothing was written\n");
        }
        EXPECT_TRUE(fs::is_symlink(File("out.mpg")));
        EXPECT_TRUE(Leftovers(m_dir).empty());
    }
    std::string received;
    std::atomic<bool> read{false};
    std::thread reader([&] {
        const int fifo = open(File("out.fifo").c_str(), O_RDONLY | O_CLOEXEC);
        char buffer[65536];
        for (ssize_t count; fifo >= 0 && (count = ::read(fifo, buffer, sizeof buffer)) > 0;) {
            received.append(buffer, static_cast<size_t>(count));
        }
        if (fifo >= 0) close(fifo);
        read = true;
    });
    const ToolResult result = Run(ShortMenu(File("out.mpg")));
    // A reader the tool never came to is let go.
    while (!read) {
        const int writer = open(File("out.fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) close(writer);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reader.join();
    EXPECT_EQ(result.status, 0) << result.err;
    tamo::test::WriteFileBytes(File("received.mpg"), received);
    EXPECT_EQ(Frames(File("received.mpg")), kShortFrames);
    EXPECT_TRUE(fs::is_symlink(File("out.mpg")));
    EXPECT_TRUE(Leftovers(m_dir).empty());
}

}  // namespace
