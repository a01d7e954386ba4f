// Script files: their names, text and zero byte, and how names that cannot
// be created are passed over.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "input/input_fixtures.h"
#include "input/held_script.h"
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

bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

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

TEST(ScriptText, HoldsANameBeyondAsciiAsTheNarrowCallsGiveIt) {
    const std::string line = "\",fps=29.97,convertfps=true)";
    // The library holds names as UTF-8: "café" and "日本".
    const std::string cafe = "caf\xC3\xA9.rm", nihon = "\xE6\x97\xA5\xE6\x9C\xAC.rm";
#ifdef _WIN32
    // In the ANSI code page (1252 here) where it holds the name; else UTF-8
    // after its byte-order mark.
    EXPECT_EQ(tamo::ScriptText(cafe), "DirectShowSource(\"caf\xE9.rm" + line);
    EXPECT_EQ(tamo::ScriptText(nihon), "\xEF\xBB\xBF" "DirectShowSource(\"" + nihon + line);
#else
    EXPECT_EQ(tamo::ScriptText(cafe), "DirectShowSource(\"" + cafe + line);
    EXPECT_EQ(tamo::ScriptText(nihon), "DirectShowSource(\"" + nihon + line);
#endif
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
    tamo::HeldScript held;
    ASSERT_EQ(tamo::GetScriptPath("first.rm", path, held), ScriptWrite::Written);
    EXPECT_EQ(path, m_script);
    // The script held before is let go of first, so its name is free again.
    ASSERT_EQ(tamo::GetScriptPath("second.rm", path, held), ScriptWrite::Written);
    EXPECT_EQ(path, m_script);
    EXPECT_EQ(ReadFileBytes(m_script), tamo::test::ExpectedScriptText("second.rm") + '\0');
    EXPECT_FALSE(Exists(m_dir.File("tmp1.avs")));
}

TEST_F(ScriptFile, AScriptLetGoOfIsRemoved) {
    std::string first;
    std::string second;
    {
        tamo::HeldScript one;
        tamo::HeldScript two;
        ASSERT_EQ(tamo::GetScriptPath("first.rm", first, one), ScriptWrite::Written);
        ASSERT_EQ(tamo::GetScriptPath("second.rm", second, two), ScriptWrite::Written);
        EXPECT_EQ(second, m_dir.File("tmp1.avs")) << "a held script's name is passed over";
        one.Release();
        EXPECT_FALSE(Exists(first));
        EXPECT_EQ(ReadFileBytes(second), tamo::test::ExpectedScriptText("second.rm") + '\0');
    }
    EXPECT_FALSE(Exists(second));
}

TEST_F(ScriptFile, NameThatCannotBeCreatedMovesOnToTheNext) {
    ASSERT_EQ(RunCommand("mkdir " + m_script), 0);
    std::string path;
    tamo::HeldScript held;
    const std::string trace = tamo::test::CaptureTrace(
        [&] { ASSERT_EQ(tamo::GetScriptPath("clip.rm", path, held), ScriptWrite::Written); });
    EXPECT_EQ(path, m_dir.File("tmp1.avs"));
    EXPECT_EQ(ReadFileBytes(path), tamo::test::ExpectedScriptText("clip.rm") + '\0');
    const std::string expected =
        "GetScriptPath....err=" + std::to_string(kNameTakenError) + " strInputPathNew=" + m_script +
        tamo::test::ExpectedScriptText("clip.rm");
    EXPECT_EQ(trace, expected);
}

#ifndef _WIN32
// Symbolic links, as POSIX systems make them.
TEST_F(ScriptFile, LinkInPlaceOfTheNameIsRemovedNotFollowed) {
    const std::string target = m_dir.File("precious.txt");
    tamo::test::WriteFileBytes(target, "keep me");
    ASSERT_EQ(RunCommand("ln -s " + target + " " + m_script), 0);
    std::string path;
    tamo::HeldScript held;
    ASSERT_EQ(tamo::GetScriptPath("clip.rm", path, held), ScriptWrite::Written);
    EXPECT_EQ(path, m_script);
    EXPECT_EQ(ReadFileBytes(target), "keep me");
    EXPECT_EQ(RunCommand("test -L " + m_script), 1);
    EXPECT_EQ(ReadFileBytes(m_script), tamo::test::ExpectedScriptText("clip.rm") + '\0');
}
#endif

TEST_F(ScriptFile, UnsafePathsAreRefusedBeforeAnything) {
    tamo::test::WriteFileBytes(m_script, "an older script");
    tamo::HeldScript held;
    for (const char* path : {"a\"b.rm", "a\nb.rm", "a\rb.rm", "a\tb.rm", "a\x7f" "b.rm", "a\x01" "b.rm"}) {
        std::string scriptPath;
        EXPECT_EQ(tamo::GetScriptPath(path, scriptPath, held), ScriptWrite::UnsafePath) << path;
    }
    EXPECT_EQ(ReadFileBytes(m_script), "an older script");
    std::string scriptPath;
    EXPECT_EQ(tamo::GetScriptPath("caf\xe9 menu\\clip (1).rm", scriptPath, held), ScriptWrite::Written)
        << "bytes of the code page and spaces go in unchanged";
}

// A folder that takes no script, and the library's own folder under the
// user's temporary folder, where the script goes then.
class ScriptFolderFallback : public ScriptFile {
protected:
    // The temporary folder as the system tells it to programs.
#ifdef _WIN32
    // Windows gives it with backslashes, however it was set.
    static std::string Backslashed(std::string path) {
        for (char& c : path) {
            if (c == '/') c = '\\';
        }
        return path;
    }
    tamo::test::ScopedEnv m_temporary{"TMP", m_dir.File("temp")};
    std::string m_ownFolder = Backslashed(m_dir.File("temp")) + "\\TamoMakeMenu\\";
#else
    tamo::test::ScopedEnv m_temporary{"TMPDIR", m_dir.File("temp")};
    std::string m_ownFolder = m_dir.File("temp") + "/tamomakemenu-" + std::to_string(geteuid()) + "/";
#endif
    void SetUp() override { ASSERT_EQ(RunCommand("mkdir " + m_dir.File("temp")), 0); }
};

TEST_F(ScriptFolderFallback, AMissingFolderSendsTheScriptToTheLibrarysOwnOnce) {
    const std::string missing = m_dir.File("missing-folder") + "/";
    tamo::test::ScopedScriptFolder nowhere(missing);
    std::string path;
    {
        tamo::HeldScript held;
        const std::string trace = tamo::test::CaptureTrace(
            [&] { ASSERT_EQ(tamo::GetScriptPath("clip.rm", path, held), ScriptWrite::Written); });
        EXPECT_EQ(path, m_ownFolder + "tmp.avs");
        EXPECT_EQ(ReadFileBytes(path), tamo::test::ExpectedScriptText("clip.rm") + '\0');
        // One name of the missing folder is tried, not all of them.
        EXPECT_TRUE(tamo::test::AppearInOrder(trace, {"strInputPathNew=" + missing + "tmp.avs",
                                                      tamo::test::ExpectedScriptText("clip.rm")}));
        EXPECT_EQ(trace.find(missing + "tmp1.avs"), std::string::npos) << trace;
    }
    EXPECT_FALSE(Exists(path));
    EXPECT_FALSE(Exists(m_ownFolder)) << "the library's own folder goes with its last script";
}

TEST_F(ScriptFolderFallback, NamesHeldInTheOwnFolderArePassedOver) {
    tamo::test::ScopedScriptFolder nowhere(m_dir.File("missing-folder"));
    std::string first;
    std::string second;
    tamo::HeldScript one;
    tamo::HeldScript two;
    ASSERT_EQ(tamo::GetScriptPath("first.rm", first, one), ScriptWrite::Written);
    ASSERT_EQ(tamo::GetScriptPath("second.rm", second, two), ScriptWrite::Written);
    EXPECT_EQ(first, m_ownFolder + "tmp.avs");
    EXPECT_EQ(second, m_ownFolder + "tmp1.avs");
    one.Release();
    EXPECT_FALSE(Exists(first));
    EXPECT_TRUE(Exists(m_ownFolder)) << "a script is still in it";
    two.Release();
    EXPECT_FALSE(Exists(m_ownFolder));
}

TEST_F(ScriptFolderFallback, NeitherFolderTakingOneRefusesTheInput) {
    tamo::test::ScopedScriptFolder nowhere(m_dir.File("missing-folder"));
    tamo::test::ScopedEnv noTemporary(
#ifdef _WIN32
        "TMP",
#else
        "TMPDIR",
#endif
        m_dir.File("missing-temp"));
    std::string path;
    tamo::HeldScript held;
    EXPECT_EQ(tamo::GetScriptPath("clip.rm", path, held), ScriptWrite::NotWritten);

    const std::string background = m_dir.File("bk.png");
    ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i color=s=32x24 -frames:v 1 " + background));
    tamo::CMakeMenu menu;
    ASSERT_EQ(menu.SetBkPicture(background.c_str()), 1);
    const std::string pmp = m_dir.File("movie.pmp");
    tamo::test::WriteFileBytes(pmp, "left to the frame server");
    EXPECT_EQ(menu.AddVideo(pmp.c_str(), nullptr), 0);
    EXPECT_EQ(menu.LastError(), code::kVideoScriptNotWritten);
    EXPECT_EQ(menu.SetBkPicture(pmp.c_str()), 0);
    EXPECT_EQ(menu.LastError(), code::kBkScriptNotWritten);
    EXPECT_FALSE(Exists(m_dir.File("missing-temp")));
}

#ifndef _WIN32
// An own folder that someone else could write to, or a link in its place,
// is not used, and left as it is.
TEST_F(ScriptFolderFallback, AnOwnFolderOthersMayWriteIsNotUsed) {
    tamo::test::ScopedScriptFolder nowhere(m_dir.File("missing-folder"));
    const std::string own = m_ownFolder.substr(0, m_ownFolder.size() - 1);
    const std::string elsewhere = m_dir.File("elsewhere");
    std::vector<std::string> makes = {"mkdir -m 0777 " + own, "mkdir " + elsewhere + " && ln -s " + elsewhere + " " + own};
    // Another user's, closed to everyone else: only root can make one here.
    if (geteuid() == 0) makes.push_back("mkdir -m 0700 " + own + " && chown 65534 " + own);
    for (const std::string& make : makes) {
        SCOPED_TRACE(make);
        ASSERT_EQ(RunCommand(make), 0);
        std::string path;
        tamo::HeldScript held;
        EXPECT_EQ(tamo::GetScriptPath("clip.rm", path, held), ScriptWrite::NotWritten);
        EXPECT_FALSE(Exists(own + "/tmp.avs"));
        EXPECT_TRUE(Exists(own));
        ASSERT_EQ(RunCommand("rm -r " + own), 0);
    }
}
#endif

#ifndef _WIN32
// Out of descriptors, no name can be created in the own folder either: the
// folder made for the script does not stay behind empty.
TEST_F(ScriptFolderFallback, AnOwnFolderThatTookNoScriptIsRemovedAgain) {
    tamo::test::ScopedScriptFolder nowhere(m_dir.File("missing-folder"));
    std::string path;
    tamo::HeldScript held;
    ScriptWrite written = ScriptWrite::Written;
    {
        // Every descriptor below the limit is in use, as in a process that ran out of them.
        const int lowestFree = dup(0);
        ASSERT_GE(lowestFree, 0);
        close(lowestFree);
        struct rlimit saved {};
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
        struct rlimit lowered = saved;
        lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
        written = tamo::GetScriptPath("clip.rm", path, held);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    }
    EXPECT_EQ(written, ScriptWrite::NotWritten);
    EXPECT_FALSE(Exists(m_ownFolder)) << "the empty own folder was left";
    EXPECT_TRUE(Exists(m_dir.File("temp")));
}

// A TMPDIR that is not a full path is not taken: it would name a folder
// under whatever the current folder happens to be.
TEST_F(ScriptFolderFallback, ARelativeTemporaryFolderIsNotTaken) {
    tamo::test::ScopedScriptFolder nowhere(m_dir.File("missing-folder"));
    const std::filesystem::path working = std::filesystem::current_path();
    std::filesystem::current_path(m_dir.Path());
    const tamo::test::ScopedEnv relative("TMPDIR", "temp");
    std::string path;
    ScriptWrite written = ScriptWrite::NotWritten;
    {
        tamo::HeldScript held;
        written = tamo::GetScriptPath("clip.rm", path, held);
    }
    std::filesystem::current_path(working);
    EXPECT_EQ(written, ScriptWrite::Written);
    EXPECT_EQ(path.rfind("/tmp/tamomakemenu-" + std::to_string(geteuid()) + "/tmp", 0), 0u) << path;
    EXPECT_TRUE(std::filesystem::is_empty(m_dir.File("temp"))) << "something was made under the relative folder";
}

// Two programs that share the library's own folder: each one's last script
// takes the folder with it, which must never take away the other's next
// script between the folder's making and the script's.
TEST_F(ScriptFolderFallback, TwoProgramsSharingTheOwnFolderEachGetEveryScript) {
    tamo::test::ScopedScriptFolder nowhere(m_dir.File("missing-folder"));
    constexpr int kScripts = 1500;
    const auto failures = [] {
        int failed = 0;
        for (int index = 0; index < kScripts; ++index) {
            std::string path;
            tamo::HeldScript held;
            if (tamo::GetScriptPath("clip.rm", path, held) != ScriptWrite::Written) ++failed;
        }
        return failed;
    };
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) _exit(std::min(failures(), 100));
    const int failedHere = failures();
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(failedHere, 0) << "scripts this program could not write";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "scripts the other program could not write";
    EXPECT_FALSE(Exists(m_ownFolder));
}
#endif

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
