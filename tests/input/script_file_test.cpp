// Script files: their names, text and zero byte, and how names that cannot
// be created are passed over.
#include <cerrno>

#include <gtest/gtest.h>

#include "input/input_fixtures.h"
#include "input/script_file.h"
#include "menu/menu_maker.h"
#include "base/result_codes.h"
#include "platform/platform.h"

namespace {

using tamo::ScriptWrite;
using tamo::test::ReadFileBytes;
using tamo::test::RunCommand;
using tamo::test::TempDir;
namespace code = tamo::code;

// The system's error number for a name that is taken.
#ifdef _WIN32
constexpr int kNameTakenError = 80;  // ERROR_FILE_EXISTS
#else
constexpr int kNameTakenError = EEXIST;
#endif

class ScriptFile : public ::testing::Test {
protected:
    // The order of these members matters: the two below are built from m_dir, and the script
    // folder setting is undone before m_dir is destroyed.
    TempDir m_dir;
    tamo::test::ScopedScriptFolder m_scripts{m_dir.Path()};
    std::string m_script = m_dir.File("tmp.avs");
};

TEST(ScriptText, HoldsThePathUnchanged) {
    const std::string text = tamo::ScriptText("D:\\Media\\clip.rmvb");
    EXPECT_EQ(text, "DirectShowSource(\"D:\\Media\\clip.rmvb\",fps=29.97,convertfps=true)");
    // The fixed text takes 46 characters and the path 18; each doubled backslash in the literal is
    // a single one in the text.
    EXPECT_EQ(text.size(), 64u);
}

// A plain TEST without the fixture, so no test's own folder is in force while the default is read.
TEST(ScriptText, DefaultFolderIsTheHostExecutables) {
    EXPECT_EQ(tamo::ScriptFolder(), tamo::platform::GetHostExecutableFolder());
#ifdef _WIN32
    EXPECT_EQ(tamo::ScriptFolder().back(), '\\');
#else
    EXPECT_EQ(tamo::ScriptFolder().back(), '/');
#endif
}

TEST_F(ScriptFile, TwoInARowReuseTmpAvs) {
    std::string path;
    ASSERT_EQ(tamo::GetScriptPath("first.rm", path), ScriptWrite::Written);
    EXPECT_EQ(path, m_script);
    ASSERT_EQ(tamo::GetScriptPath("second.rm", path), ScriptWrite::Written);
    EXPECT_EQ(path, m_script);
    // The zero byte is added as a char; appending the literal "\0" would add nothing, since it
    // reads as an empty C string.
    EXPECT_EQ(ReadFileBytes(m_script), tamo::test::ExpectedScriptText("second.rm") + '\0');
    // The exit code 1 of test -e means that the file does not exist, so the second call replaced
    // tmp.avs and did not move on to the next name.
    EXPECT_EQ(RunCommand("test -e " + m_dir.File("tmp1.avs")), 1);
}

TEST_F(ScriptFile, NameThatCannotBeCreatedMovesOnToTheNext) {
    // A directory holds the name. Unlike an older script or a link, it is not replaced, so the
    // writer has to go on to tmp1.avs.
    ASSERT_EQ(RunCommand("mkdir " + m_script), 0);
    std::string path;
    // The ASSERT within the lambda only leaves the lambda, so the checks after it run even when it
    // fails.
    const std::string trace =
        tamo::test::CaptureTrace([&] { ASSERT_EQ(tamo::GetScriptPath("clip.rm", path), ScriptWrite::Written); });
    EXPECT_EQ(path, m_dir.File("tmp1.avs"));
    EXPECT_EQ(ReadFileBytes(path), tamo::test::ExpectedScriptText("clip.rm") + '\0');
    // The trace names the path that failed, not the one used in the end, and the script text
    // follows it with nothing in between.
    const std::string expected =
        "GetScriptPath....err=" + std::to_string(kNameTakenError) + " strInputPathNew=" + m_script +
        tamo::test::ExpectedScriptText("clip.rm");
    EXPECT_EQ(trace, expected);
}

#ifndef _WIN32
// Symbolic links, as POSIX systems make them.
TEST_F(ScriptFile, LinkInPlaceOfTheNameIsRemovedNotFollowed) {
    // Writing through the link would put the script text into this file, so its contents show
    // whether the link was followed.
    const std::string target = m_dir.File("precious.txt");
    tamo::test::WriteFileBytes(target, "keep me");
    ASSERT_EQ(RunCommand("ln -s " + target + " " + m_script), 0);
    std::string path;
    ASSERT_EQ(tamo::GetScriptPath("clip.rm", path), ScriptWrite::Written);
    EXPECT_EQ(path, m_script);
    EXPECT_EQ(ReadFileBytes(target), "keep me");
    // The exit code 1 of test -L means that the name is no longer a link; the next line shows that
    // a file with the script took its place.
    EXPECT_EQ(RunCommand("test -L " + m_script), 1);
    EXPECT_EQ(ReadFileBytes(m_script), tamo::test::ExpectedScriptText("clip.rm") + '\0');
}
#endif

TEST_F(ScriptFile, UnsafePathsAreRefusedBeforeAnything) {
    // An older script stands in place, so that a refusal coming only after the old file was
    // removed or overwritten would show below.
    tamo::test::WriteFileBytes(m_script, "an older script");
    // The literals are split after \x7f and \x01 because a hex escape takes in every hex digit
    // that follows, and the b of "b.rm" is one.
    for (const char* path : {"a\"b.rm", "a\nb.rm", "a\rb.rm", "a\tb.rm", "a\x7f" "b.rm", "a\x01" "b.rm"}) {
        std::string scriptPath;
        EXPECT_EQ(tamo::GetScriptPath(path, scriptPath), ScriptWrite::UnsafePath) << path;
    }
    EXPECT_EQ(ReadFileBytes(m_script), "an older script");
    std::string scriptPath;
    // The space after \xe9 ends the escape, so this literal needs no split.
    EXPECT_EQ(tamo::GetScriptPath("caf\xe9 menu\\clip (1).rm", scriptPath), ScriptWrite::Written)
        << "bytes of the code page and spaces go in unchanged";
}

TEST_F(ScriptFile, FolderWhereNoNameCanBeCreated) {
    // Replaces the fixture's folder for the rest of the test with one that is never created, so
    // every name tried in it fails.
    tamo::test::ScopedScriptFolder nowhere(m_dir.File("missing-folder"));
    std::string path;
    EXPECT_EQ(tamo::GetScriptPath("clip.rm", path), ScriptWrite::NotWritten);

    const std::string background = m_dir.File("bk.png");
    ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i color=s=32x24 -frames:v 1 " + background));
    tamo::CMakeMenu menu;
    ASSERT_EQ(menu.SetBkPicture(background.c_str()), 1);
    const std::string pmp = m_dir.File("movie.pmp");
    tamo::test::WriteFileBytes(pmp, "left to the frame server");
    EXPECT_EQ(menu.AddVideo(pmp.c_str(), nullptr), 0);
    // The same failure has a code of its own for each caller: one for menu video here, another for
    // the background below.
    EXPECT_EQ(menu.LastError(), code::kVideoScriptNotWritten);
    EXPECT_EQ(menu.SetBkPicture(pmp.c_str()), 0);
    EXPECT_EQ(menu.LastError(), code::kBkScriptNotWritten);
}

// The writer within AddVideo traces the object's latest result code for a
// name that cannot be created, not the system's reason.
TEST_F(ScriptFile, RealMediaWriterTracesTheObjectsCode) {
    ASSERT_EQ(RunCommand("mkdir " + m_script), 0);
    const std::string background = m_dir.File("bk.png");
    const std::string clip = m_dir.File("clip.rm");
    ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i color=s=32x24 -frames:v 1 " + background));
    ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i testsrc=s=32x32:r=5:d=1 -c:v rv10 " + clip));
    tamo::CMakeMenu menu;
    ASSERT_EQ(menu.SetBkPicture(background.c_str()), 1);
    // No video has been added yet, so number 1 is refused. That leaves a known result code in the
    // object, which the trace of AddVideo is then expected to show.
    EXPECT_EQ(menu.SetVideoPos(1, 0, 0, 8, 8), 0);
    const std::string trace = tamo::test::CaptureTrace([&] { menu.AddVideo(clip.c_str(), nullptr); });
    const std::string expected = "err=" + std::to_string(code::kVideoPosBadNumber) + " strInputPathNew=" + m_script;
    EXPECT_NE(trace.find(expected), std::string::npos) << trace;
    // The prefix belongs to the trace of GetScriptPath, so its absence shows that AddVideo reports
    // the failure in its own form.
    EXPECT_EQ(trace.find("GetScriptPath...."), std::string::npos) << trace;
    // Only the trace differs: this writer also passes over the taken name and puts the same bytes
    // into tmp1.avs.
    EXPECT_EQ(ReadFileBytes(m_dir.File("tmp1.avs")), tamo::test::ExpectedScriptText(clip) + '\0');
}

}  // namespace
