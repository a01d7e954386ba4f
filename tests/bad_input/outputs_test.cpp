// Outputs and script folders that cannot be written, or not to the end: a
// folder of the process or system file systems, below a file, missing, on a
// read-only or full file system, the always-full device; and output names
// that pick no container or one without video.
#include <memory>
#include <string>
#include <unistd.h>

#include "bad_input/bad_input_fixture.h"

namespace {

using namespace tamo::test;
namespace code = tamo::code;
using tamo::ResultCode;

enum class OutputKind {
    ProcFolder,     // a folder of the process file system, where nothing can be created
    SysFolder,      // a read-only system folder
    FileAsFolder,   // below an ordinary file
    MissingFolder,
    ReadOnlyMount,  // a read-only file system
    DevFull,        // a link to the device that is always full
    FullDisk,       // a file system with no room left
    FillingDisk,    // a file system with room for the first 4 KiB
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
    {"ReadOnlyMount", OutputKind::ReadOnlyMount, "menu.mpg", code::kOutFileOpen},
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

class Outputs : public BadInput, public ::testing::WithParamInterface<OutputCase> {
protected:
    // The output path of the case, with what it needs on disk; empty when
    // this machine cannot give the case.
    std::string MakeOutputPath(const OutputCase& c) {
        const std::string name = c.fileName;
        switch (c.kind) {
        case OutputKind::ProcFolder: return "/proc/" + name;
        case OutputKind::SysFolder: return "/sys/" + name;
        case OutputKind::FileAsFolder:
            WriteFileBytes(m_dir.File("plain.txt"), "text");
            return m_dir.File("plain.txt/" + name);
        case OutputKind::MissingFolder: return m_dir.File("missing/" + name);
        case OutputKind::ReadOnlyMount:
            m_fileSystem = std::make_unique<SmallFileSystem>(m_dir.File("mount"), "size=64k,mode=0555");
            if (!m_fileSystem->Available()) return {};
            m_fileSystem->MakeReadOnly();
            return m_dir.File("mount/" + name);
        case OutputKind::DevFull:
            EXPECT_EQ(symlink("/dev/full", m_dir.File(name).c_str()), 0);
            return m_dir.File(name);
        case OutputKind::FullDisk:
        case OutputKind::FillingDisk:
            m_fileSystem = std::make_unique<SmallFileSystem>(m_dir.File("mount"), "size=64k");
            if (!m_fileSystem->Available()) return {};
            m_fileSystem->FillLeaving(c.kind == OutputKind::FullDisk ? 0 : 4096);
            return m_dir.File("mount/" + name);
        case OutputKind::Named: return m_dir.File(name);
        }
        return {};
    }

    std::unique_ptr<SmallFileSystem> m_fileSystem;
};

TEST_P(Outputs, GiveTheirCodeAndNeverASuccess) {
    const OutputCase& c = GetParam();
    SetGoodBackground();
    AddGoodVideo();
    const std::string output = MakeOutputPath(c);
    if (output.empty()) GTEST_SKIP() << "no mount namespace on this machine";
    SetShortMenu(output);
    EXPECT_EQ(TamoMakeMenu_Make(Menu()), 0);
    EXPECT_EQ(LastError(), c.code) << std::hex << LastError();
    EXPECT_LT(TamoMakeMenu_GetProgress(Menu()), 100) << "a failed menu is not finished";
}

INSTANTIATE_TEST_SUITE_P(BadInput, Outputs, ::testing::ValuesIn(kOutputCases), CaseName<OutputCase>);

// ---------------------------------------------------------------------------
// Script folders where no script can be written

enum class ScriptFolderKind { FileAsFolder, ReadOnlyMount, FullDisk };

struct ScriptFolderCase {
    const char* name;
    ScriptFolderKind kind;
    Role role;
    const char* extension;
    ResultCode code;
};

std::ostream& operator<<(std::ostream& out, const ScriptFolderCase& c) { return out << c.name; }

const ScriptFolderCase kScriptFolderCases[] = {
    {"VideoRmBelowAFile", ScriptFolderKind::FileAsFolder, Role::Video, ".rm", code::kVideoScriptNotWritten},
    {"VideoPmpReadOnly", ScriptFolderKind::ReadOnlyMount, Role::Video, ".pmp", code::kVideoScriptNotWritten},
    {"VideoRmvbFullDisk", ScriptFolderKind::FullDisk, Role::Video, ".rmvb", code::kVideoScriptNotWritten},
    {"BkPmpBelowAFile", ScriptFolderKind::FileAsFolder, Role::Background, ".pmp", code::kBkScriptNotWritten},
    {"BkRmReadOnly", ScriptFolderKind::ReadOnlyMount, Role::Background, ".rm", code::kBkScriptNotWritten},
    {"BkRmFullDisk", ScriptFolderKind::FullDisk, Role::Background, ".rm", code::kBkScriptNotWritten},
};

class ScriptFolders : public BadInput, public ::testing::WithParamInterface<ScriptFolderCase> {};

TEST_P(ScriptFolders, RefuseTheInputWithTheirCode) {
    const ScriptFolderCase& c = GetParam();
    const std::string input = m_dir.File(std::string("clip") + c.extension);
    WriteFileBytes(input, ReadFileBytes(m_sources.Good(c.extension)));
    if (c.role == Role::Video) SetGoodBackground();

    std::string folder = m_dir.File("mount");
    std::unique_ptr<SmallFileSystem> fileSystem;
    if (c.kind == ScriptFolderKind::FileAsFolder) {
        WriteFileBytes(m_dir.File("plain.txt"), "text");
        folder = m_dir.File("plain.txt");
    } else {
        fileSystem = std::make_unique<SmallFileSystem>(folder, "size=64k");
        if (!fileSystem->Available()) GTEST_SKIP() << "no mount namespace on this machine";
        if (c.kind == ScriptFolderKind::FullDisk) fileSystem->FillLeaving(0);
        else fileSystem->MakeReadOnly();
    }
    ScopedScriptFolder scripts(folder);
    int32_t number = -7;
    const int32_t result = c.role == Role::Video ? TamoMakeMenu_AddVideo(Menu(), input.c_str(), &number)
                                                 : TamoMakeMenu_SetBkPicture(Menu(), input.c_str());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(number, -7);
    EXPECT_EQ(LastError(), c.code) << std::hex << LastError();
    EXPECT_FALSE(Exists(folder + "/tmp.avs")) << "a script that could not be written is not left";
}

INSTANTIATE_TEST_SUITE_P(BadInput, ScriptFolders, ::testing::ValuesIn(kScriptFolderCases), CaseName<ScriptFolderCase>);

}  // namespace
