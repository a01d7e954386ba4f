// Whatever way a run of the tool fails or is refused, the files that were
// there before stay byte for byte as they were, no temporary file is left,
// and the last line of --progress json parses; a sound that changes midway
// is carried over at its pitch. A table of cases per behaviour: each case
// makes its own files, runs the tool once and says what must hold after.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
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

namespace fs = std::filesystem;
using tamo::test::ChildSetup;
using tamo::test::Output;
using tamo::test::TempDir;
using tamo::test::ToolResult;


// An empty `part` is found in every text, so a case whose message is empty passes the message
// check whatever was printed.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ASSERT_TRUE returns from this helper alone, which is why it is a void function: the test is
// marked as failed, but the caller goes on to its next step.
void Make(const std::string& arguments) { ASSERT_TRUE(tamo::test::Ffmpeg(arguments)) << arguments; }

// A tone of `hertz` for two seconds, then one of twice that, each part
// encoded on its own with its own settings, the parts joined byte by byte.
void TwoPartTone(const TempDir& dir, const std::string& name, const std::string& first, const std::string& second) {
    // `name` stays at the end of the part's name, so the ffmpeg command can still pick the
    // container from the extension when the settings give no -f.
    Make("-f lavfi -i sine=f=440:d=2 " + first + " " + dir.File("part1-" + name));
    Make("-f lavfi -i sine=f=880:d=2 " + second + " " + dir.File("part2-" + name));
    // Joining by bytes works for the formats used here (ADTS, MPEG-TS, bare MP2) because they have
    // no file-wide header: each frame or packet describes itself. A reader therefore meets the new
    // sample rate or channel count in mid-stream, about two seconds in.
    tamo::test::WriteFileBytes(dir.File(name), tamo::test::ReadFileBytes(dir.File("part1-" + name)) +
                                                   tamo::test::ReadFileBytes(dir.File("part2-" + name)));
}

// The frequency of the menu's sound between two times, from its rising zero
// crossings, decoded back to 48 kHz mono by the ffmpeg command.
double ToneFrequency(const std::string& menu, double from, double to) {
    // Forcing one channel and 48000 samples a second makes a sample's index divided by 48000 its
    // time in seconds, whatever the menu's own sound format. Each sample takes two bytes, the low
    // one first.
    const std::string pcm = Output("ffmpeg -v error -i '" + menu + "' -map 0:a:0 -ac 1 -ar 48000 -f s16le -");
    const auto sample = [&](size_t index) {
        // The bytes go through uint8_t first, because a plain char may be signed and a negative
        // low byte would then overwrite the high one with ones. For example, 0x38 0xFF becomes
        // 0xFF38, which as int16_t is -200.
        return static_cast<int16_t>(static_cast<uint8_t>(pcm[2 * index]) | (static_cast<uint8_t>(pcm[2 * index + 1]) << 8));
    };
    // From 0.5 to 1.5 seconds gives the samples 24000 up to, but not including, 72000.
    const size_t first = static_cast<size_t>(from * 48000), last = static_cast<size_t>(to * 48000);
    // A sound that ends before the window would make the loop read past the end of the string.
    // Returning 0 avoids that and falls outside the range of either expected pitch, so a missing
    // or short sound fails the check.
    if (pcm.size() / 2 < last) return 0;
    int rising = 0;
    for (size_t index = first + 1; index < last; ++index) {
        // A sine rises through zero once a period, so the count is the number of periods. Zero
        // itself counts as already risen, so a crossing that lands exactly on a zero sample is
        // counted once, not twice.
        if (sample(index - 1) < 0 && sample(index) >= 0) ++rising;
    }
    return rising / (to - from);
}

void ExpectPitchAfterTheChange(const TempDir& dir, const ToolResult&) {
    const std::string menu = dir.File("old.mpg");
    // Both windows stay half a second away from the ends and from the change at two seconds, where
    // a codec's padding or the switch itself could disturb the count. Two percent of 440 is 8.8
    // Hz, while a sound played at the wrong rate is far outside: 880 Hz made at 22050 and played
    // at 48000 would come out near 1916 Hz.
    EXPECT_NEAR(ToneFrequency(menu, 0.5, 1.5), 440, 440 * 0.02) << "before the change";
    EXPECT_NEAR(ToneFrequency(menu, 2.5, 3.5), 880, 880 * 0.02) << "after the change";
}

// For cases that must be refused before any rendering: a single progress line with a percentage on
// standard error shows that the tool had already started on the work.
void ExpectNoProgress(const TempDir&, const ToolResult& result) {
    EXPECT_FALSE(Contains(result.err, "\"percent\"")) << "the failure came after a render:\n" << result.err;
}

// One row of the table, filled in by position. The order of the fields is therefore part of every
// row, and a new field belongs at the end with a default, so that the rows which stop early keep
// their meaning.
struct KeepCase {
    const char* name;
    // Runs after RunCase has made the common files and before the snapshot is taken, so it may add
    // to those files or change them. It is nullptr where the common files are enough.
    std::function<void(const TempDir&)> setup;  // the case's own files
    std::vector<std::string> arguments;         // "{dir}" stands for the case's folder
    int status;
    std::vector<std::string> kept;  // names in the folder that stay as they were (a folder stays a folder)
    std::string message;            // a part of the last line's message
    // Runs last, while the case's folder is still there, for what the common checks cannot tell,
    // such as the number of frames in the result.
    std::function<void(const TempDir&, const ToolResult&)> check = nullptr;
    // Handed to RunTool only. A row that sets interruptWhileOpening takes the other path, where
    // this field is not used.
    ChildSetup child = ChildSetup();
    bool interruptWhileOpening = false;  // the background is a FIFO; SIGINT once the tool holds it
};

std::string Expand(const std::string& argument, const TempDir& dir) {
    std::string expanded = argument;
    // The search starts again from the front after each replacement, so it ends only as long as
    // the folder's own path does not contain "{dir}". The 5 below is the length of that mark.
    for (size_t at = expanded.find("{dir}"); at != std::string::npos; at = expanded.find("{dir}")) {
        expanded.replace(at, 5, dir.Path());
    }
    return expanded;
}

// The bytes of each kept file, or a mark for a folder.
std::map<std::string, std::string> Snapshot(const TempDir& dir, const std::vector<std::string>& names) {
    std::map<std::string, std::string> contents;
    for (const std::string& name : names) {
        const std::string path = dir.File(name);
        // A folder is compared by its kind alone: one that was replaced by a file shows up as a
        // difference, but changes inside it do not.
        contents[name] = fs::is_directory(path) ? "<folder>" : tamo::test::ReadFileBytes(path);
    }
    return contents;
}

// Stops the tool at a known point instead of after a guessed delay. The background is a FIFO that
// never gets a byte, so once the tool has opened it, it has nothing to read and can only wait
// until the signal comes.
ToolResult InterruptWhileOpening(const std::vector<std::string>& arguments, const TempDir& dir) {
    const std::string fifo = dir.File("bg-fifo.png");
    tamo::test::RunningTool tool(arguments, dir.File("stdout.txt"));
    int writer = -1;
    // Opening a FIFO for writing with O_NONBLOCK fails until some process has it open for reading,
    // so the first success shows that the tool has reached its background. 6000 tries of 5 ms are
    // about 30 seconds; after that the signal is sent anyway, so the test does not wait here for
    // ever.
    for (int tries = 0; tries < 6000 && (writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    tool.Signal(SIGINT);
    ToolResult result = tool.Finish();
    // Closed only after the tool has finished. Closing it earlier would give the tool an end of
    // file, and the run could then fail on an empty picture instead of on the interrupt.
    if (writer >= 0) close(writer);
    return result;
}

void RunCase(const KeepCase& c) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Make("-f lavfi -i color=c=blue:s=64x48 -frames:v 1 " + dir.File("bg.png"));
    Make("-f lavfi -i color=c=red:s=32x24:r=25:d=1 -c:v mpeg4 " + dir.File("clip.mp4"));
    Make("-f lavfi -i testsrc=s=64x48:r=25:d=4 -c:v mpeg4 " + dir.File("clip4.mp4"));
    for (const char* old : {"old.mpg", "old.mp4", "old.gxf"}) {
        tamo::test::WriteFileBytes(dir.File(old), std::string("the menu that was here before\n") + old);
    }
    if (c.setup) c.setup(dir);
    const auto before = Snapshot(dir, c.kept);

    std::vector<std::string> arguments = {"--progress", "json"};
    for (const std::string& argument : c.arguments) arguments.push_back(Expand(argument, dir));
    const ToolResult result = c.interruptWhileOpening ? InterruptWhileOpening(arguments, dir)
                                                      : tamo::test::RunTool(arguments, dir.File("stdout.txt"), c.child);
    ASSERT_TRUE(result.exited) << "ended by a signal:\n" << result.err;
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(Snapshot(dir, c.kept), before);
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
        EXPECT_FALSE(Contains(entry.path().filename().string(), ".partial") && !Contains(c.name, "named like the temporary"))
            << entry.path() << " was left";
    }
    if (!c.child.errorReaderGone) {
        tamo::test::WriteFileBytes(dir.File("stderr.txt"), result.err);
        const std::string checked =
            Output(TAMO_PYTHON3 " " TAMO_TOOL_TEST_DIR "/check_json_lines.py '" + dir.File("stderr.txt") + "' 2>&1");
        EXPECT_EQ(checked.substr(0, checked.find('\n')), std::to_string(c.status)) << checked << "\n" << result.err;
        EXPECT_TRUE(Contains(checked, c.message)) << checked;
    }
    if (c.check) c.check(dir, result);
}

void Copy(const TempDir& dir, const std::string& from, const std::string& to) {
    tamo::test::WriteFileBytes(dir.File(to), tamo::test::ReadFileBytes(dir.File(from)));
}

// A path of more than 8191 bytes once its non-ASCII letters are escaped.
std::string LongNonAsciiOutput() {
    std::string component;
    for (int letter = 0; letter < 120; ++letter) component += "\xc3\xa9";
    std::string path = "{dir}";
    for (int level = 0; level < 12; ++level) path += "/" + component;
    return path + "/menu.mpg";
}

// A menu of the blue background and the given videos, into old.mpg.
std::vector<std::string> With(std::vector<std::string> more) {
    std::vector<std::string> arguments = {"-b", "{dir}/bg.png", "-o", "{dir}/old.mpg", "-s", "64x48", "--grid", "1x1"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// A full-size menu of four seconds, which a nearly full disk cannot hold.
std::vector<std::string> BigTo(const std::string& output, const std::vector<std::string>& more = {}) {
    std::vector<std::string> arguments = {"-b", "{dir}/bg.png", "-s", "720x576", "-t", "4", "{dir}/clip4.mp4@0,0,720x576"};
    arguments.insert(arguments.end(), {"-o", output});
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

ChildSetup FullDisk() {
    ChildSetup setup;
    setup.fileSizeLimit = 64 * 1024;
    return setup;
}
ChildSetup ShellLimit() {
    ChildSetup setup = FullDisk();
    setup.fileSizeSignal = true;
    return setup;
}
ChildSetup PreviewDisk() {
    ChildSetup setup;
    setup.fileSizeLimit = 256 * 1024;
    return setup;
}
ChildSetup NoThreads() {
    ChildSetup setup;
    setup.preload = TAMO_NO_THREADS_LIBRARY;
    return setup;
}
ChildSetup ReaderGone() {
    ChildSetup setup;
    setup.errorReaderGone = true;
    return setup;
}
ChildSetup PermissionsHold() {
    ChildSetup setup;
    setup.filePermissionsHold = true;
    return setup;
}

// A name that is an input, a folder or a name the tool makes for itself is
// refused before anything is written.
TEST(ToolKeepsFiles, ANameThatIsAnInputOrAFolderIsRefused) {
    const std::vector<KeepCase> cases = {
        // --preview over an input or a folder.
        {"preview over the background", nullptr,
         {"-b", "{dir}/bg.png", "--preview", "{dir}/bg.png", "--grid", "1x1", "{dir}/clip.mp4"}, 2, {"bg.png"},
         "is the input"},
        {"preview over a video", nullptr,
         {"-b", "{dir}/bg.png", "--preview", "{dir}/clip.mp4", "--grid", "1x1", "{dir}/clip.mp4"}, 2, {"clip.mp4"},
         "is the input"},
        {"preview over an empty folder", [](const TempDir& d) { fs::create_directory(d.File("folder")); },
         {"-b", "{dir}/bg.png", "--preview", "{dir}/folder", "--grid", "1x1", "{dir}/clip.mp4"}, 2, {"folder"},
         "is a folder"},
        // Names the tool makes.
        {"buttons' picture over the background", [](const TempDir& d) { Copy(d, "bg.png", "bb-highlight.png"); },
         {"-b", "{dir}/bb-highlight.png", "-o", "{dir}/old.mpg", "-s", "64x48", "--grid", "1x1", "--buttons",
          "{dir}/bb.xml", "{dir}/clip.mp4"},
         2, {"bb-highlight.png", "old.mpg"}, "is the input"},
        {"empty folder named like the output", [](const TempDir& d) { fs::create_directory(d.File("out.mpg")); },
         {"-b", "{dir}/bg.png", "-o", "{dir}/out.mpg", "--grid", "1x1", "{dir}/clip.mp4"}, 2, {"out.mpg"},
         "is a folder"},
    };
    for (const KeepCase& c : cases) RunCase(c);
}

// Whatever lies where an earlier version put its temporaries is left
// alone, and the run makes its menu: its own are in a folder no one else
// has.
TEST(ToolKeepsFiles, WhatLiesAtAnEarlierVersionsTemporaryNamesIsLeftAlone) {
    const std::vector<KeepCase> cases = {
        {"input named like the temporary file", [](const TempDir& d) { Copy(d, "clip.mp4", "vv.vob.partial-video.dvd"); },
         {"-b", "{dir}/bg.png", "-o", "{dir}/vv.vob", "--dvd", "pal", "--grid", "1x1", "{dir}/vv.vob.partial-video.dvd"},
         0, {"vv.vob.partial-video.dvd"}, ""},
        {"folder named like the temporary file",
         [](const TempDir& d) { fs::create_directory(d.File("out.mpg.partial-video.mpg")); },
         {"-b", "{dir}/bg.png", "-o", "{dir}/out.mpg", "--grid", "1x1", "{dir}/clip.mp4"}, 0,
         {"out.mpg.partial-video.mpg"}, ""},
    };
    for (const KeepCase& c : cases) RunCase(c);
}

// A render that fails keeps the file that was there, whatever it fails at.
TEST(ToolKeepsFiles, AFailedRenderKeepsTheFileThatWasThere) {
    const std::vector<KeepCase> cases = {
        {"disk full under an .mpg", nullptr, BigTo("{dir}/old.mpg"), 1, {"old.mpg"}, "(error 0x", nullptr, FullDisk()},
        {"disk full under an .mp4", nullptr, BigTo("{dir}/old.mp4"), 1, {"old.mp4"}, "(error 0x", nullptr, FullDisk()},
        {"write limit of the shell (ulimit -f)", nullptr, BigTo("{dir}/old.mpg"), 1, {"old.mpg"}, "(error 0x", nullptr,
         ShellLimit()},
        {"disk full while the sound is added", nullptr, BigTo("{dir}/old.mpg", {"--silence"}), 1, {"old.mpg"}, "", nullptr,
         FullDisk()},
        {"container refuses the header", nullptr,
         {"-b", "{dir}/bg.png", "-o", "{dir}/old.gxf", "-s", "352x288", "--grid", "1x1", "{dir}/clip.mp4"}, 1,
         {"old.gxf"}, "(error 0x02E6B001)"},
        {"video 1 without a picture",
         [](const TempDir& d) { Make("-f lavfi -i sine=d=1 -f wav " + d.File("talk.avi")); },
         With({"{dir}/talk.avi"}), 1, {"old.mpg"}, "it gave no picture"},
    };
    for (const KeepCase& c : cases) RunCase(c);
}

// A file that cannot be read or written is found before the render, and
// the run ends before it starts.
TEST(ToolKeepsFiles, WhatCannotBeReadOrWrittenIsRefusedBeforeTheRender) {
    const std::vector<KeepCase> cases = {
        {"read-only output", [](const TempDir& d) { fs::permissions(d.File("old.mpg"), fs::perms::owner_read); },
         With({"{dir}/clip.mp4"}), 1, {"old.mpg"}, "is read-only", ExpectNoProgress, PermissionsHold()},
        {"read-only preview",
         [](const TempDir& d) {
             Copy(d, "bg.png", "first.png");
             fs::permissions(d.File("first.png"), fs::perms::owner_read);
         },
         {"-b", "{dir}/bg.png", "--preview", "{dir}/first.png", "-s", "64x48", "--grid", "1x1", "{dir}/clip.mp4"}, 1,
         {"first.png"}, "is read-only", ExpectNoProgress, PermissionsHold()},
        {"read-only buttons' picture",
         [](const TempDir& d) {
             Copy(d, "bg.png", "bb-select.png");
             fs::permissions(d.File("bb-select.png"), fs::perms::owner_read);
         },
         With({"--buttons", "{dir}/bb.xml", "{dir}/clip.mp4"}), 1, {"bb-select.png", "old.mpg"}, "is read-only",
         ExpectNoProgress, PermissionsHold()},
        // Inputs and places to write, checked before the render.
        {"missing sound", nullptr, With({"--audio", "{dir}/none.wav", "{dir}/clip.mp4"}), 1, {"old.mpg"},
         "sound '", ExpectNoProgress},
        {"sound that is no media",
         [](const TempDir& d) { tamo::test::WriteFileBytes(d.File("noise.wav"), std::string(4000, '\x5a')); },
         With({"--audio", "{dir}/noise.wav", "{dir}/clip.mp4"}), 1, {"old.mpg"}, "cannot be read", ExpectNoProgress},
        {"buttons in a folder that cannot be written", nullptr,
         With({"--buttons", "/proc/no-such-folder/bb.xml", "{dir}/clip.mp4"}), 1, {"old.mpg"}, "buttons '",
         ExpectNoProgress},
    };
    for (const KeepCase& c : cases) RunCase(c);
}

// A link is written through to the file it points at, and stays a link; a
// file that is replaced keeps its mode.
TEST(ToolKeepsFiles, ALinkIsWrittenThroughAndAReplacedFileKeepsItsMode) {
    const std::vector<KeepCase> cases = {
        {"symbolic link as the output", [](const TempDir& d) { fs::create_symlink("old.mpg", d.File("link.mpg")); },
         {"-b", "{dir}/bg.png", "-o", "{dir}/link.mpg", "-s", "64x48", "--grid", "1x1", "--silence", "{dir}/clip.mp4"},
         0, {}, "",
         [](const TempDir& d, const ToolResult&) {
             EXPECT_TRUE(fs::is_symlink(d.File("link.mpg"))) << "the link was replaced";
             EXPECT_EQ(tamo::test::DecodeVideoFile(d.File("old.mpg")).frames.size(), 25u) << "not written through";
         }},
        {"symbolic link in a folder that is a link, pointing up",
         [](const TempDir& d) {
             fs::create_directories(d.File("far/deep"));
             tamo::test::WriteFileBytes(d.File("precious.mpg"), "not the link's file");
             tamo::test::WriteFileBytes(d.File("far/precious.mpg"), "the link's file");
             fs::create_directory_symlink("far/deep", d.File("near"));
             fs::create_symlink("../precious.mpg", d.File("far/deep/menu.mpg"));
         },
         {"-b", "{dir}/bg.png", "-o", "{dir}/near/menu.mpg", "-s", "64x48", "--grid", "1x1", "{dir}/clip.mp4"}, 0,
         {"precious.mpg"}, "",
         [](const TempDir& d, const ToolResult&) {
             EXPECT_EQ(tamo::test::DecodeVideoFile(d.File("far/precious.mpg")).frames.size(), 25u)
                 << "not written where the link points";
         }},
        {"private output",
         [](const TempDir& d) { fs::permissions(d.File("old.mpg"), fs::perms::owner_read | fs::perms::owner_write); },
         With({"--silence", "{dir}/clip.mp4"}), 0, {}, "",
         [](const TempDir& d, const ToolResult&) {
             EXPECT_EQ(fs::status(d.File("old.mpg")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
             EXPECT_EQ(tamo::test::DecodeVideoFile(d.File("old.mpg")).frames.size(), 25u);
         }},
    };
    for (const KeepCase& c : cases) RunCase(c);
}

// Names as long as a file's name may be: the temporaries beside them are
// shortened, a derived name that cannot exist is refused.
TEST(ToolKeepsFiles, NamesAsLongAsAFileNameMayBeGetShortTemporariesOrAreRefused) {
    const std::vector<KeepCase> cases = {
        {"output name of 250 bytes", nullptr,
         {"-b", "{dir}/bg.png", "-o", "{dir}/" + std::string(246, 'm') + ".mpg", "-s", "64x48", "--grid", "1x1",
          "--silence", "--buttons", "{dir}/" + std::string(240, 'b') + ".xml", "{dir}/clip.mp4"},
         0, {}, "",
         [](const TempDir& d, const ToolResult&) {
             EXPECT_EQ(tamo::test::DecodeVideoFile(d.File(std::string(246, 'm') + ".mpg")).frames.size(), 25u);
             EXPECT_TRUE(fs::exists(d.File(std::string(240, 'b') + "-highlight.png")));
         }},
        // The kind of file is told by the last dot alone: an early one
        // makes no longer name of the run's own.
        {"output name of 255 bytes with a dot near its start", nullptr,
         {"-b", "{dir}/bg.png", "-o", "{dir}/a." + std::string(249, 'm') + ".mpg", "-s", "64x48", "--grid", "1x1",
          "--silence", "{dir}/clip.mp4"},
         0, {}, "",
         [](const TempDir& d, const ToolResult&) {
             EXPECT_EQ(tamo::test::DecodeVideoFile(d.File("a." + std::string(249, 'm') + ".mpg")).frames.size(), 25u);
         }},
        {"buttons' picture name too long", nullptr, With({"--buttons", "{dir}/" + std::string(248, 'b') + ".xml",
                                                          "{dir}/clip.mp4"}),
         2, {"old.mpg"}, "longer than a file name may be", ExpectNoProgress},
    };
    for (const KeepCase& c : cases) RunCase(c);
}

// A sound that changes midway is carried over at its pitch.
TEST(ToolKeepsFiles, ASoundThatChangesMidwayKeepsItsPitch) {
    const std::vector<KeepCase> cases = {
        {"AAC in ADTS, stereo at 48 kHz, then mono at 8 kHz",
         [](const TempDir& d) { TwoPartTone(d, "tone.aac", "-ac 2 -ar 48000 -c:a aac", "-ac 1 -ar 8000 -c:a aac"); },
         With({"-t", "4", "--audio", "{dir}/tone.aac", "{dir}/clip4.mp4"}), 0, {}, "", ExpectPitchAfterTheChange},
        {"MP2 in MPEG-TS, stereo, then mono",
         [](const TempDir& d) {
             TwoPartTone(d, "tone.ts", "-ac 2 -c:a mp2 -f mpegts", "-ac 1 -c:a mp2 -f mpegts");
         },
         With({"-t", "4", "--audio", "{dir}/tone.ts", "{dir}/clip4.mp4"}), 0, {}, "", ExpectPitchAfterTheChange},
        {"MP2 at 22.05 kHz, then at 48 kHz",
         [](const TempDir& d) { TwoPartTone(d, "tone.mp2", "-ar 22050 -c:a mp2", "-ar 48000 -c:a mp2"); },
         With({"-t", "4", "--audio", "{dir}/tone.mp2", "{dir}/clip4.mp4"}), 0, {}, "", ExpectPitchAfterTheChange},
    };
    for (const KeepCase& c : cases) RunCase(c);
}

// A preview renders what it needs, no more: it fits where a whole menu
// would not.
TEST(ToolKeepsFiles, APreviewFitsWhereAWholeMenuWouldNot) {
    const std::vector<KeepCase> cases = {
        {"preview on a nearly full disk",
         [](const TempDir& d) {
             Make("-f lavfi -i testsrc=s=720x576 -frames:v 1 " + d.File("busy.png"));
             Make("-f lavfi -i testsrc2=s=320x240:r=25:d=4 -c:v mpeg4 -q:v 2 " + d.File("busy.mp4"));
         },
         {"-b", "{dir}/busy.png", "--preview", "{dir}/first.png", "--dvd", "pal", "--grid", "2x2", "{dir}/busy.mp4",
          "{dir}/busy.mp4", "{dir}/busy.mp4", "{dir}/busy.mp4"},
         0, {}, "",
         [](const TempDir& d, const ToolResult&) {
             EXPECT_EQ(tamo::test::DecodeVideoFile(d.File("first.png")).frames.size(), 1u);
         },
         PreviewDisk()},
    };
    for (const KeepCase& c : cases) RunCase(c);
}

// The JSON lines' contract: the last line parses however the run ends.
TEST(ToolKeepsFiles, TheLastJsonLineParsesHoweverTheRunEnds) {
    const std::vector<KeepCase> cases = {
        {"no thread to render with", nullptr, With({"-j", "1", "{dir}/clip.mp4"}), 1, {"old.mpg"}, "thread", nullptr,
         NoThreads()},
        {"long non-ASCII name, stopped while opening", [](const TempDir& d) { mkfifo(d.File("bg-fifo.png").c_str(), 0600); },
         {"-b", "{dir}/bg-fifo.png", "-o", LongNonAsciiOutput(), "--grid", "1x1", "{dir}/clip.mp4"}, 130, {"old.mpg"},
         "stopped while opening", nullptr, {}, true},
        {"help asked for", nullptr, {"--help"}, 0, {}, ""},
        {"version asked for", nullptr, {"--version"}, 0, {}, ""},
        {"FFmpeg's own lines", nullptr, With({"-v", "{dir}/clip.mp4"}), 0, {}, "",
         [](const TempDir&, const ToolResult& result) {
             EXPECT_TRUE(Contains(result.err, "{\"ffmpeg\":\"")) << result.err;
         }},
        {"standard error whose reader has gone", nullptr, BigTo("{dir}/old.mpg"), 1, {"old.mpg"}, "", nullptr,
         ReaderGone()},
        {"frames past 32 bits", nullptr,
         {"-b", "{dir}/bg.png", "-o", "{dir}/big.mkv", "-s", "64x48", "-t", "2147483647", "-r", "1000", "--grid",
          "1x1", "{dir}/clip.mp4"},
         0, {}, "",
         [](const TempDir&, const ToolResult& result) {
             EXPECT_TRUE(Contains(result.err, "\"frames\":2147483647001")) << result.err;
         }},
    };
    for (const KeepCase& c : cases) RunCase(c);
}

// A raw .yuv menu cannot be read back without its size, yet holds frames.
TEST(ToolKeepsFiles, ARawVideoMenuIsKept) {
    // Stands outside the table because it runs without --progress json and so has no JSON lines
    // for RunCase to check. It makes its own copies of the two inputs it needs.
    TempDir dir;
    Make("-f lavfi -i color=c=blue:s=64x48 -frames:v 1 " + dir.File("bg.png"));
    Make("-f lavfi -i color=c=red:s=32x24:r=25:d=1 -c:v mpeg4 " + dir.File("clip.mp4"));
    const ToolResult result = tamo::test::RunTool(
        {"-q", "-b", dir.File("bg.png"), "-o", dir.File("m.yuv"), "-s", "64x48", "--grid", "1x1", dir.File("clip.mp4")},
        dir.File("stdout.txt"));
    EXPECT_TRUE(result.exited && result.status == 0) << result.err;
    // 25 frames of 64x48 in 4:2:0.
    EXPECT_EQ(tamo::test::ReadFileBytes(dir.File("m.yuv")).size(), 25u * 64 * 48 * 3 / 2);
}

}  // namespace
