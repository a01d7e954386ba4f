// The tool reading .rm, .rmvb and .pmp files from a folder it may not write
// into, as an installed program run by an ordinary user is: the scripts go
// to the library's own folder under the user's temporary folder and are gone
// when the tool ends; where that folder cannot be made either, the message
// names both folders.
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/decoded_video.h"
#include "support/test_support.h"
#include "tool_process.h"

namespace {

using tamo::test::TempDir;
using tamo::test::ToolResult;

bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

class ToolScripts : public ::testing::Test {
protected:
    void SetUp() override {
        // The tool in a folder nobody may write into, root included once its
        // right to override permissions is gone (filePermissionsHold).
        ASSERT_EQ(mkdir(m_programFolder.c_str(), 0755), 0);
        std::filesystem::copy_file(TAMOMAKEMENU_PATH, m_setup.program);
        ASSERT_EQ(chmod(m_programFolder.c_str(), 0555), 0);
        m_setup.filePermissionsHold = true;
        ASSERT_EQ(mkdir(m_temporary.c_str(), 0755), 0);
        ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i color=c=gray:s=176x144:r=25:d=2 -c:v rv10 -f rm " + File("back.rm")));
        ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i color=c=red:s=176x144:r=25:d=2 -c:v rv10 -f rm " + File("red.pmp")));
        ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i color=c=blue:s=176x144:r=25:d=2 -c:v rv20 -f rm " + File("blue.rmvb")));
    }
    void TearDown() override { chmod(m_programFolder.c_str(), 0755); }

    ToolResult Run() {
        return tamo::test::RunTool({"-q", "-b", File("back.rm"), "-o", File("menu.mpg"), "-s", "352x288", "-t", "1",
                                    "--grid", "2x1", File("red.pmp"), File("blue.rmvb")},
                                   File("stdout.txt"), m_setup);
    }
    std::string File(const std::string& name) const { return m_dir.File(name); }
    // No script in the program's folder, and no folder of the library's.
    void ExpectNothingLeft() {
        for (const auto& entry : std::filesystem::directory_iterator(m_programFolder)) {
            EXPECT_EQ(entry.path().filename(), "tamomakemenu") << "left in the program's folder";
        }
        EXPECT_FALSE(Exists(m_ownFolder)) << "the library's own folder is left";
    }

    TempDir m_dir;
    std::string m_programFolder = m_dir.File("program");
    std::string m_temporary = m_dir.File("temporary");
    std::string m_ownFolder = m_temporary + "/tamomakemenu-" + std::to_string(geteuid());
    tamo::test::ScopedEnv m_temporaryFolder{"TMPDIR", m_temporary};
    tamo::test::ChildSetup m_setup{0, false, "", false, false, m_programFolder + "/tamomakemenu", std::nullopt};
};

TEST_F(ToolScripts, GoToTheLibrarysOwnFolderAndAreGoneAfterwards) {
    const ToolResult result = Run();
    ASSERT_TRUE(result.exited);
    ASSERT_EQ(result.status, 0) << result.err;
    const tamo::test::DecodedVideo menu = tamo::test::DecodeVideoFile(File("menu.mpg"), tamo::test::Pixels::Keep);
    ASSERT_TRUE(menu.opened);
    EXPECT_EQ(menu.frames.size(), 26u);
    ExpectNothingLeft();
}

TEST_F(ToolScripts, ThatNoFolderTakesNameBothFolders) {
    ASSERT_EQ(chmod(m_temporary.c_str(), 0555), 0);
    const ToolResult result = Run();
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("background picture '" + File("back.rm") + "'"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("(" + m_programFolder + "/)"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("(" + m_ownFolder + "/)"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("(error 0x00F3B001)"), std::string::npos) << result.err;
    EXPECT_FALSE(Exists(File("menu.mpg")));
    ExpectNothingLeft();
}

// An interrupt while the inputs are opened lets the open in progress return
// and closes the inputs before the tool ends, so that no script is left:
// here the background is a FIFO read through its script, and what it holds
// comes only after the interrupt.
TEST_F(ToolScripts, AnInterruptWhileOpeningLeavesNoScript) {
    // Every kind of name the library reads through a script, in any case.
    for (const char* name : {"fifo.rm", "fifo.PMP", "fifo.Rmvb"}) {
        SCOPED_TRACE(name);
        const std::string fifo = File(name);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        const std::string menu = File("menu.mpg");
        tamo::test::RunningTool tool({"-b", fifo, "-o", menu, "-s", "352x288", "-t", "1", "--grid", "1x1", File("red.pmp")},
                                     File("stdout.txt"), m_setup);
        // The script is written before the FIFO is opened through it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int writer = -1;
        while ((!Exists(m_ownFolder + "/tmp.avs") || (writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GE(writer, 0) << "the tool never read the background through its script";
        // Signalled before the FIFO is closed, lest the open end at its end first.
        tool.Signal(SIGINT);
        close(writer);
        // The open goes on: the picture arrives, to every open of the FIFO (a
        // reader that leaves early is no fault).
        const std::string picture = tamo::test::ReadFileBytes(File("back.rm"));
        std::atomic<bool> ended{false};
        std::thread feeder([&] {
            void (*earlier)(int) = signal(SIGPIPE, SIG_IGN);
            while (!ended.load()) {
                const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd < 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    continue;
                }
                fcntl(fd, F_SETFL, 0);
                for (size_t at = 0; at < picture.size();) {
                    const ssize_t written = write(fd, picture.data() + at, picture.size() - at);
                    if (written <= 0) break;
                    at += static_cast<size_t>(written);
                }
                close(fd);
            }
            signal(SIGPIPE, earlier);
        });
        const bool endedInTime = tool.EndsWithin(std::chrono::seconds(30));
        ended.store(true);
        feeder.join();
        EXPECT_TRUE(endedInTime) << "the tool was still running long after the signal";
        const ToolResult result = tool.Finish();
        ASSERT_TRUE(result.exited) << "ended by the signal itself:\n" << result.err;
        EXPECT_EQ(result.status, 130) << result.err;
        EXPECT_EQ(result.err, "tamomakemenu: stopped while opening the inputs; nothing was written\n");
        EXPECT_FALSE(Exists(menu));
        ExpectNothingLeft();
        unlink(fifo.c_str());
    }
}

// A folder of the library's name that someone else made, or left open, is
// never used; the message says why and what this user can do, which is not
// to make it writable.
TEST_F(ToolScripts, AnOwnFolderThatIsNotTheUsersSaysWhatToDo) {
    struct Case {
        const char* name;
        void (*make)(const std::string& folder);
        const char* says;
    };
    const char* const kOpen =
        "which others may open, so it is not used; close it to them (chmod 700) or set TMPDIR to a folder of your own";
    std::vector<Case> cases = {
        {"a link", [](const std::string& folder) { ASSERT_EQ(symlink("elsewhere", folder.c_str()), 0); },
         "which is not a folder but a file or link that someone put there, so it is not used; set TMPDIR to a "
         "folder of your own"},
        {"open to its group",
         [](const std::string& folder) {
             ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
             ASSERT_EQ(chmod(folder.c_str(), 0750), 0);
         },
         kOpen},
        {"open to everyone",
         [](const std::string& folder) {
             ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
             ASSERT_EQ(chmod(folder.c_str(), 0705), 0);
         },
         kOpen},
    };
    // Only root can give a folder to another user (nobody's number here).
    if (geteuid() == 0) {
        cases.push_back({"another user's",
                         [](const std::string& folder) {
                             ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
                             ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
                         },
                         "which belongs to another user, so it is not used; set TMPDIR to a folder of your own"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(m_ownFolder);
        const ToolResult result = Run();
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_NE(result.err.find("(" + m_ownFolder + "/), " + c.says + " (error 0x00F3B001)"), std::string::npos)
            << result.err;
        EXPECT_EQ(result.err.find("writable"), std::string::npos) << result.err;
        EXPECT_TRUE(Exists(m_ownFolder)) << "someone else's folder was removed";
        std::filesystem::remove(m_ownFolder);
    }
}

}  // namespace
