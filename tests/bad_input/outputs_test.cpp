// Outputs and script folders that cannot be written, or not to the end: a
// folder of the process or system file systems, below a file, missing,
// without write permission (for root too), a full disk, the always-full
// device; and output names that pick no container or one without video.
// Each step runs in a child process, where a write limit stands for the
// full disk and root gives up the right to write where permissions say no.
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "bad_input/bad_input_fixture.h"
#include "bad_input/limited_child.h"

namespace {

using namespace tamo::test;
namespace code = tamo::code;
using tamo::ResultCode;

enum class OutputKind {
    ProcFolder,     // a folder of the process file system, where nothing can be created
    SysFolder,      // a read-only system folder
    FileAsFolder,   // below an ordinary file
    MissingFolder,
    ReadOnly,       // a folder without write permission
    DevFull,        // a link to the device that is always full
    FullDisk,       // no room left: no file may grow at all
    FillingDisk,    // room for the first 4 KiB of a file
    Named,          // an ordinary folder; the case's name decides
};

struct OutputCase {
    const char* name;
    OutputKind kind;
    const char* fileName;
    ResultCode code;
};

std::ostream& operator<<(std::ostream& out, const OutputCase& c) { return out << c.name; }

const OutputCase kOutputCases[] = {
    {"ProcFolder", OutputKind::ProcFolder, "menu.mpg", code::kOutFileOpen},
    {"SysFolder", OutputKind::SysFolder, "menu.mpg", code::kOutFileOpen},
    {"FileAsFolder", OutputKind::FileAsFolder, "menu.mpg", code::kOutFileOpen},
    {"MissingFolder", OutputKind::MissingFolder, "menu.mpg", code::kOutFileOpen},
    {"ReadOnlyFolder", OutputKind::ReadOnly, "menu.mpg", code::kOutFileOpen},
    {"DevFullMpg", OutputKind::DevFull, "menu.mpg", code::kLoopWriteFrame},
    // The mp4 header is written at once: its failure is the header's.
    {"DevFullMp4", OutputKind::DevFull, "menu.mp4", code::kOutParameters},
    {"DevFullAvi", OutputKind::DevFull, "menu.avi", code::kLoopWriteFrame},
    {"FullDiskMpg", OutputKind::FullDisk, "menu.mpg", code::kLoopWriteFrame},
    {"FillingDiskAvi", OutputKind::FillingDisk, "menu.avi", code::kLoopWriteFrame},
    {"NoExtension", OutputKind::Named, "menu", code::kOutNoFormat},
    {"UnknownExtension", OutputKind::Named, "menu.xyz", code::kOutNoFormat},
    {"OnlyADot", OutputKind::Named, ".", code::kOutNoFormat},
    {"SoundOnlyContainer", OutputKind::Named, "menu.wav", code::kOutNoVideoCodec},
    {"PictureFormat", OutputKind::Named, "menu.png", code::kOutEncoderOpen},
    {"PaletteFormat", OutputKind::Named, "menu.gif", code::kOutEncoderOpen},
};

// A folder that nobody may write into, root included once it has dropped
// the right to override permissions.
std::string ReadOnlyFolder(const std::string& folder) {
    EXPECT_EQ(mkdir(folder.c_str(), 0755), 0);
    EXPECT_EQ(chmod(folder.c_str(), 0555), 0);
    return folder;
}

ChildLimits Limits(bool readOnly, int64_t room) {
    ChildLimits limits;
    limits.permissionsHold = readOnly;
    limits.fileSizeLimit = room;
    return limits;
}

class Outputs : public BadInput, public ::testing::WithParamInterface<OutputCase> {
protected:
    // The output path of the case, with what it needs on disk.
    std::string MakeOutputPath(const OutputCase& c) {
        const std::string name = c.fileName;
        switch (c.kind) {
        case OutputKind::ProcFolder: return "/proc/" + name;
        case OutputKind::SysFolder: return "/sys/" + name;
        case OutputKind::FileAsFolder:
            WriteFileBytes(m_dir.File("plain.txt"), "text");
            return m_dir.File("plain.txt/" + name);
        case OutputKind::MissingFolder: return m_dir.File("missing/" + name);
        case OutputKind::ReadOnly: return ReadOnlyFolder(m_dir.File("read-only")) + "/" + name;
        case OutputKind::DevFull:
            EXPECT_EQ(symlink("/dev/full", m_dir.File(name).c_str()), 0);
            return m_dir.File(name);
        case OutputKind::FullDisk:
        case OutputKind::FillingDisk:
        case OutputKind::Named: return m_dir.File(name);
        }
        return {};
    }
};

ChildLimits LimitsOf(OutputKind kind) {
    const int64_t room = kind == OutputKind::FullDisk ? 0 : kind == OutputKind::FillingDisk ? 4096 : -1;
    return Limits(kind == OutputKind::ReadOnly, room);
}

TEST_P(Outputs, GiveTheirCodeAndNeverASuccess) {
    const OutputCase& c = GetParam();
    SetGoodBackground();
    AddGoodVideo();
    SetShortMenu(MakeOutputPath(c));
    const ChildOutcome made = RunLimitedChild(LimitsOf(c.kind), [this] {
        const int32_t result = TamoMakeMenu_Make(Menu());
        return std::vector<int64_t>{result, LastError(), TamoMakeMenu_GetProgress(Menu())};
    });
    ASSERT_TRUE(made.finished) << made.failure;
    EXPECT_EQ(made.values[0], 0);
    EXPECT_EQ(made.values[1], c.code) << std::hex << made.values[1];
    EXPECT_LT(made.values[2], 100) << "a failed menu is not finished";
}

INSTANTIATE_TEST_SUITE_P(BadInput, Outputs, ::testing::ValuesIn(kOutputCases), CaseName<OutputCase>);

// ---------------------------------------------------------------------------
// Script folders where no script can be written: the script goes to the
// library's own folder under the user's temporary folder, and is gone with
// its input; where that cannot take it either, the input is refused.

enum class ScriptFolderKind { FileAsFolder, ReadOnly, FullDisk };

struct ScriptFolderCase {
    const char* name;
    ScriptFolderKind kind;
    bool temporaryFolderReadOnly;
    Role role;
    const char* extension;
    ResultCode code;  // kNoCode: the input is taken
};

std::ostream& operator<<(std::ostream& out, const ScriptFolderCase& c) { return out << c.name; }

const ScriptFolderCase kScriptFolderCases[] = {
    {"VideoRmBelowAFile", ScriptFolderKind::FileAsFolder, false, Role::Video, ".rm", kNoCode},
    {"VideoPmpReadOnly", ScriptFolderKind::ReadOnly, false, Role::Video, ".pmp", kNoCode},
    {"VideoRmvbReadOnlyTemporaryToo", ScriptFolderKind::ReadOnly, true, Role::Video, ".rmvb",
     code::kVideoScriptNotWritten},
    {"VideoRmvbFullDisk", ScriptFolderKind::FullDisk, false, Role::Video, ".rmvb", code::kVideoScriptNotWritten},
    {"BkPmpBelowAFile", ScriptFolderKind::FileAsFolder, false, Role::Background, ".pmp", kNoCode},
    {"BkRmReadOnly", ScriptFolderKind::ReadOnly, false, Role::Background, ".rm", kNoCode},
    {"BkPmpReadOnlyTemporaryToo", ScriptFolderKind::ReadOnly, true, Role::Background, ".pmp",
     code::kBkScriptNotWritten},
    {"BkRmFullDisk", ScriptFolderKind::FullDisk, false, Role::Background, ".rm", code::kBkScriptNotWritten},
};

class ScriptFolders : public BadInput, public ::testing::WithParamInterface<ScriptFolderCase> {};

TEST_P(ScriptFolders, SendTheScriptToTheLibrarysOwnFolderOrRefuseTheInput) {
    const ScriptFolderCase& c = GetParam();
    const std::string input = m_dir.File(std::string("clip") + c.extension);
    WriteFileBytes(input, ReadFileBytes(m_sources.Good(c.extension)));
    if (c.role == Role::Video) SetGoodBackground();

    std::string folder = m_dir.File("scripts");
    switch (c.kind) {
    case ScriptFolderKind::FileAsFolder:
        WriteFileBytes(folder, "text");
        break;
    case ScriptFolderKind::ReadOnly: ReadOnlyFolder(folder); break;
    case ScriptFolderKind::FullDisk: ASSERT_EQ(mkdir(folder.c_str(), 0755), 0); break;
    }
    ScopedScriptFolder scripts(folder);
    const std::string temporary = m_dir.File("temporary");
    if (c.temporaryFolderReadOnly) {
        ReadOnlyFolder(temporary);
    } else {
        ASSERT_EQ(mkdir(temporary.c_str(), 0755), 0);
    }
    ScopedEnv temporaryFolder("TMPDIR", temporary);
    const std::string own = temporary + "/tamomakemenu-" + std::to_string(geteuid());
    const ChildLimits limits = Limits(c.kind == ScriptFolderKind::ReadOnly, c.kind == ScriptFolderKind::FullDisk ? 0 : -1);
    const ChildOutcome added = RunLimitedChild(limits, [this, &c, &input, &own] {
        int32_t number = -7;
        const int32_t result = c.role == Role::Video ? TamoMakeMenu_AddVideo(Menu(), input.c_str(), &number)
                                                     : TamoMakeMenu_SetBkPicture(Menu(), input.c_str());
        const int64_t code = LastError();
        const int64_t scriptWhileOpen = Exists(own + "/tmp.avs");
        TamoMakeMenu_Close(m_menu.release());
        return std::vector<int64_t>{result, number, code, scriptWhileOpen, Exists(own)};
    });
    ASSERT_TRUE(added.finished) << added.failure;
    EXPECT_EQ(added.values[2], c.code) << std::hex << added.values[2];
    if (c.code == kNoCode) {
        EXPECT_EQ(added.values[0], 1);
        EXPECT_EQ(added.values[3], 1) << "the script was not in the library's own folder";
    } else {
        EXPECT_EQ(added.values[0], 0);
        EXPECT_EQ(added.values[1], -7);
    }
    EXPECT_EQ(added.values[4], 0) << "the library's own folder is left once its input is closed";
    EXPECT_FALSE(Exists(folder + "/tmp.avs")) << "a script that could not be written is not left";
}

INSTANTIATE_TEST_SUITE_P(BadInput, ScriptFolders, ::testing::ValuesIn(kScriptFolderCases), CaseName<ScriptFolderCase>);

}  // namespace
