// The POSIX side of the platform layer.
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "support/test_support.h"

namespace {

namespace platform = tamo::platform;
using tamo::test::TempDir;
using tamo::test::WriteFileBytes;

TEST(GetPathFileSize, SizesFromTheDirectoryEntry) {
    TempDir dir;
    WriteFileBytes(dir.File("five"), "12345");
    WriteFileBytes(dir.File("empty"), "");
    // A star is an ordinary character in a POSIX name. The size must come from the file called
    // "a*", while "f*" must give -1 although "five" would match it as a pattern.
    WriteFileBytes(dir.File("a*"), "xy");
    ASSERT_EQ(symlink(dir.File("five").c_str(), dir.File("link").c_str()), 0);
    struct Case { std::string path; int64_t size; };
    const Case cases[] = {
        {dir.File("five"), 5},       {dir.File("empty"), 0}, {dir.Path(), 0},
        {dir.File("missing"), -1},   {dir.File("f*"), -1},   {dir.File("a*"), 2},
        {dir.File("link"), 5},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::GetPathFileSize(c.path.c_str()), c.size) << c.path;
    // A null path gives the same answer as a missing file.
    EXPECT_EQ(platform::GetPathFileSize(nullptr), -1);
}

TEST(GetHostExecutableFolder, IsTheFolderOfThisTestProgramWithItsSeparator) {
    char exe[4096];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(length, 0);
    std::string path(exe, static_cast<size_t>(length));
    // The + 1 keeps the slash: "/a/b/test" becomes "/a/b/".
    EXPECT_EQ(platform::GetHostExecutableFolder(), path.substr(0, path.rfind('/') + 1));
}

TEST(CreateNewFile, NeverOpensAnExistingEntryOrFollowsALink) {
    TempDir dir;
    const std::string target = dir.File("target");
    const std::string name = dir.File("tmp.avs");
    WriteFileBytes(target, "keep");
    // The name is taken by a link to an existing file, so opening through it would succeed; "keep"
    // then shows that the target was neither emptied nor written.
    ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0);
    EXPECT_FALSE(platform::CreateNewFile(name.c_str()).IsOpen());
    EXPECT_EQ(tamo::test::ReadFileBytes(target), "keep");

    // Must remove the link itself, which frees the name and leaves the target for the last check.
    ASSERT_TRUE(platform::RemoveFile(name.c_str()));
    platform::File created = platform::CreateNewFile(name.c_str());
    ASSERT_TRUE(created.IsOpen());
    // The fourth byte is the literal's terminating zero, so a write that stopped at a zero would
    // leave only three.
    EXPECT_TRUE(created.WriteAll("abc", 4));
    EXPECT_TRUE(created.Close());
    EXPECT_EQ(tamo::test::ReadFileBytes(name), std::string("abc\0", 4));
    EXPECT_EQ(tamo::test::ReadFileBytes(target), "keep");
}

TEST(OpenFileForReading, ReadsAndSizes) {
    TempDir dir;
    WriteFileBytes(dir.File("data"), "0123456789");
    platform::File file = platform::OpenFileForReading(dir.File("data").c_str());
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Size(), 10);
    // Zeroed, so the four bytes read are followed by a zero and can be taken as a string.
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer), "0123");
    EXPECT_FALSE(platform::OpenFileForReading(dir.File("missing").c_str()).IsOpen());
}

TEST(WriteDebuggerOutput, WritesTheTextExactly) {
    // The empty text must add nothing, and neither call may add a line break.
    testing::internal::CaptureStderr();
    platform::WriteDebuggerOutput("a line");
    platform::WriteDebuggerOutput("");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "a line");
}

}  // namespace
