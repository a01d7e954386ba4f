// The command-line host given broken files, hostile paths and numbers that
// do not fit: a mistake on the command line exits with 2, a file or output
// that fails with 1 and one line naming it and the library's code, and never
// a crash or a 0.
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "tool_process.h"

namespace {

using tamo::test::TempDir;
using tamo::test::ToolResult;

struct ToolCase {
    const char* name;
    std::vector<std::string> arguments;  // {bg}, {clip}, {dir} stand for the fixtures
    int status;
    const char* message;  // a part of the one line of standard error
};

// Placeholders may stand anywhere in an argument, as in "{dir}/m.mpg".
std::string Expand(const std::string& argument, const TempDir& dir) {
    std::string expanded = argument;
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"{bg}", dir.File("bg.png")},
                                      {"{clip}", dir.File("clip.mp4")},
                                      {"{dir}", dir.Path()}}) {
        // The search starts from the front again after each replacement, so a value must not
        // contain its own placeholder, or the loop would not end.
        for (size_t at = expanded.find(name); at != std::string::npos; at = expanded.find(name)) {
            expanded.replace(at, name.size(), value);
        }
    }
    return expanded;
}

TEST(ToolBadInput, FailsWithItsStatusAndAMessage) {
    TempDir dir;
    ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i color=c=blue:s=64x48 -frames:v 1 " + dir.File("bg.png")));
    ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i color=c=red:s=32x24:r=25:d=1 -c:v mpeg4 " + dir.File("clip.mp4")));
    tamo::test::WriteFileBytes(dir.File("garbage.png"), std::string(3000, '\x5a'));
    tamo::test::WriteFileBytes(dir.File("garbage.amv"), std::string(3000, '\x5a'));
    tamo::test::WriteFileBytes(dir.File("empty.avi"), "");
    ASSERT_EQ(symlink("/dev/full", dir.File("full.mpg").c_str()), 0);
    const std::string tooLong = dir.File(std::string(5000, 'x') + ".mp4");
    const std::string place = "@0,0,16x16";

    const ToolCase cases[] = {
        {"garbage background", {"-b", "{dir}/garbage.png", "-o", "{dir}/m.mpg", "{clip}" + place}, 1,
         "background picture '"},
        {"empty video", {"-b", "{bg}", "-o", "{dir}/m.mpg", "{dir}/empty.avi" + place}, 1, "(error 0x00C2B002)"},
        {"garbage AMV", {"-b", "{bg}", "-o", "{dir}/m.mpg", "{dir}/garbage.amv" + place}, 1, "(error 0x0123B001)"},
        {"folder as video", {"-b", "{bg}", "-o", "{dir}/m.mpg", "{dir}" + place}, 1, "(error 0x00C2B002)"},
        {"path beyond the system's limit", {"-b", "{bg}", "-o", "{dir}/m.mpg", tooLong + place}, 1,
         "(error 0x00C2B002)"},
        {"full disk", {"-b", "{bg}", "-o", "{dir}/full.mpg", "{clip}" + place}, 1, "(error 0x0408B001)"},
        {"folder that cannot be written", {"-b", "{bg}", "-o", "/proc/m.mpg", "{clip}" + place}, 1,
         "output file '/proc/m.mpg': the file cannot be created; check that its folder exists and can be written ("},
        {"output names no format", {"-b", "{bg}", "-o", "{dir}/m.xyz", "{clip}" + place}, 1, "(error 0x02B4B001)"},
        {"size past 32 bits", {"-b", "{bg}", "-o", "{dir}/m.mpg", "-s", "99999999999x2", "{clip}" + place}, 2,
         "--size"},
        {"rate not a number", {"-b", "{bg}", "-o", "{dir}/m.mpg", "-r", "nan", "{clip}" + place}, 2, "--fps"},
        {"rate past a double", {"-b", "{bg}", "-o", "{dir}/m.mpg", "-r", "1e999", "{clip}" + place}, 2, "--fps"},
        {"length past 32 bits", {"-b", "{bg}", "-o", "{dir}/m.mpg", "-t", "99999999999", "{clip}" + place}, 2,
         "--length"},
        {"place past 32 bits", {"-b", "{bg}", "-o", "{dir}/m.mpg", "{clip}@-2147483649,0,8x8"}, 2, "place"},
        {"width past the largest picture", {"-b", "{bg}", "-o", "{dir}/m.mpg", "{clip}@0,0,2147483647x8"}, 2,
         "place"},
        {"option without its value", {"-b", "{bg}", "-o"}, 2, "needs a value"},
    };
    for (const ToolCase& c : cases) {
        std::vector<std::string> arguments = {"-q"};
        for (const std::string& argument : c.arguments) arguments.push_back(Expand(argument, dir));
        const ToolResult result = tamo::test::RunTool(arguments, dir.File("stdout.txt"));
        EXPECT_TRUE(result.exited) << c.name << ": ended by a signal";
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.name << ": " << result.err;
        EXPECT_EQ(result.err.find("tamomakemenu: "), 0u) << c.name << ": " << result.err;
        // The output's folder is the tool's to make: that failure gives the
        // system's reason in place of the library's code.
        if (c.status == 1 && std::string(c.message).find("its folder exists") == std::string::npos) {
            EXPECT_NE(result.err.find("(error 0x"), std::string::npos) << c.name;
        }
    }
    EXPECT_EQ(access(dir.File("m.mpg").c_str(), F_OK), -1) << "no failed run leaves a menu";
}

// Under a limit of the process on open files, whatever step fails for want
// of a descriptor says so in its one line, with the limit, after the code
// of the step; a limit high enough makes the menu.
TEST(ToolBadInput, AFailureForWantOfDescriptorsSaysSo) {
    TempDir dir;
    ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i color=c=blue:s=64x48 -frames:v 1 " + dir.File("bg.png")));
    ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i testsrc=s=64x48:r=25:d=1 -c:v libx264 -bf 2 " + dir.File("clip.mp4")));
    const std::string clip = dir.File("clip.mp4");
    int failures = 0;
    bool made = false;
    for (int limit = 5; limit <= 40 && !made; ++limit) {
        const std::string script = dir.File("limited.sh");
        tamo::test::WriteFileBytes(script, "ulimit -n " + std::to_string(limit) + "\n'" TAMOMAKEMENU_PATH "' -q -b '" +
                                               dir.File("bg.png") + "' -o '" + dir.File("m.mpg") +
                                               "' -s 64x48 --grid 2x2 " + clip + " " + clip + " " + clip + " " + clip +
                                               " 2>&1\necho \"status $?\"\n");
        const std::string said = tamo::test::Output("bash '" + script + "'");
        if (said.find("status 0") != std::string::npos) {
            made = true;
            break;
        }
#ifdef TAMO_SANITIZED
        // A sanitizer's runtime short of descriptors itself misreads the
        // program's types: no verdict on the tool at that limit.
        if (said.find("runtime error:") != std::string::npos || said.find("Sanitizer") != std::string::npos) continue;
#endif
        ++failures;
        EXPECT_NE(said.find("status 1"), std::string::npos) << said;
        EXPECT_NE(said.find("ran out of file descriptors (ulimit -n " + std::to_string(limit) + ")"), std::string::npos)
            << "at " << limit << ": " << said;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            EXPECT_EQ(entry.path().filename().string().find(".partial-"), std::string::npos)
                << "at " << limit << ": " << entry.path() << " was left";
        }
    }
    EXPECT_TRUE(made) << "no limit up to 40 made the menu";
#ifndef TAMO_SANITIZED
    EXPECT_GT(failures, 0) << "no limit was low enough to fail";
#endif
}

}  // namespace
