#include "input/script_file.h"

#include "base/debug_trace.h"
#include "base/host_file_name.h"
#include "base/script_folders.h"
#include "platform/platform.h"

namespace tamo {

namespace {

// A folder where no name can be created would otherwise be tried for ever.
constexpr int kMaxScriptNames = 100;
// How often the library's own folder is made again for one name, should
// other programs keep removing it.
constexpr int kOwnFolderRemakes = 10;

std::string g_scriptFolderForTesting;

std::string ScriptName(const std::string& folder, int attempt) {
    if (attempt == 0) return folder + "tmp.avs";
    return folder + "tmp" + std::to_string(attempt) + ".avs";
}

// Taken while the library's own folder is made ready and a script created
// in it, and while an empty one is removed, so that neither comes between
// the other's two steps within this process.
std::mutex& OwnFolderMutex() {
    static std::mutex ownFolder;
    return ownFolder;
}

// Removes the name's old file unless a live input holds it, then creates it
// anew and holds it; an invalid file when the name cannot be created. The
// library's own folder is made first, where it is gone; ownFolderReady says
// whether it was there as it must be (a folder found otherwise is left alone).
platform::File CreateScriptName(const std::string& name, const std::string& ownFolder, bool& ownFolderReady) {
    platform::RemoveUnheldFile(name.c_str());
    if (ownFolder.empty()) return platform::CreateHeldFile(name.c_str());
    std::lock_guard<std::mutex> lock(OwnFolderMutex());
    // Another program that uses the same folder removes it with its last
    // script, and may make it again for its next, which can fall between
    // the folder's making and its check, or the script's making, here: the
    // folder is made ready again then, for a name that was not taken.
    for (int attempt = 0;; ++attempt) {
        ownFolderReady = platform::PrepareOwnFolder(ownFolder);
        platform::File file = ownFolderReady ? platform::CreateHeldFile(name.c_str()) : platform::File();
        if (file.IsOpen() || attempt == kOwnFolderRemakes) return file;
        if (ownFolderReady && platform::IsNameTakenError(platform::LastSystemError())) return file;
        // A folder found that is not as it must be is refused at once; one
        // gone, or made again meanwhile, is tried again.
        if (!ownFolderReady && platform::FaultOfOwnFolder(ownFolder) != platform::OwnFolderFault::None) return file;
    }
}

// The first name of the folder that can be created, held; an invalid file
// when the folder takes none. A name that exists is passed over; a free name
// that cannot be created says the folder takes no file. An own folder made
// ready for nothing is removed again.
platform::File CreateFirstFreeName(const std::string& folder, const std::string& ownFolder,
                                   const ScriptNameFailure& onNameFailure, std::string& name) {
    bool ownFolderReady = false;
    for (int attempt = 0; attempt < kMaxScriptNames; ++attempt) {
        name = ScriptName(folder, attempt);
        platform::File file = CreateScriptName(name, ownFolder, ownFolderReady);
        if (file.IsOpen()) return file;
        const int error = platform::LastSystemError();
        onNameFailure(error, name);
        // A name that was taken may be free again by now (another program's
        // script gone meanwhile); only a free name that could not be created
        // says the folder takes no file.
        if (!platform::IsNameTakenError(error) && platform::NameIsFree(name.c_str())) break;
    }
    if (ownFolderReady) RemoveOwnFolderIfEmpty(ownFolder);
    return platform::File();
}

// Writes the script into the folder: Written, or NotWritten with nothing
// left there.
ScriptWrite WriteIntoFolder(const std::string& folder, const std::string& ownFolder, const std::string& text,
                            const ScriptNameFailure& onNameFailure, std::string& scriptPath, HeldScript& held) {
    std::string name;
    platform::File file = CreateFirstFreeName(folder, ownFolder, onNameFailure, name);
    if (!file.IsOpen()) return ScriptWrite::NotWritten;
    DebugTrace(text.c_str());
    // The text and its terminating zero byte.
    if (!file.WriteAll(text.c_str(), text.size() + 1)) {
        // Removed through its own hold, as a script let go of is.
        HeldScript unwritten(std::move(file), name, ownFolder);
        return ScriptWrite::NotWritten;
    }
    held = HeldScript(platform::HoldForReading(std::move(file), name.c_str()), name, ownFolder);
    scriptPath = name;
    return ScriptWrite::Written;
}

}  // namespace

std::string ScriptText(const std::string& inputPath) {
    // In the narrow calls' form where that holds the name, as it always
    // does for a name a narrow call gave; else UTF-8, marked as such.
    const std::optional<std::string> narrow = NarrowCallForm(inputPath);
    const std::string line = "DirectShowSource(\"" + narrow.value_or(inputPath) + "\",fps=29.97,convertfps=true)";
    return narrow ? line : kUtf8ScriptMark + line;
}

bool IsPathSafeForScript(const std::string& inputPath) {
    for (char c : inputPath) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

std::string ScriptFolder() {
    if (!g_scriptFolderForTesting.empty()) return g_scriptFolderForTesting;
    return ProgramScriptFolder();
}

void SetScriptFolderForTesting(const std::string& folder) { g_scriptFolderForTesting = folder; }

std::unique_lock<std::mutex> LockScriptWriting() {
    static std::mutex writing;
    return std::unique_lock<std::mutex>(writing);
}

void RemoveOwnFolderIfEmpty(const std::string& folder) noexcept {
    try {
        std::lock_guard<std::mutex> lock(OwnFolderMutex());
        platform::RemoveEmptyFolder(folder);
    } catch (...) {
        // The lock failed: the folder stays, which only leaves an empty folder.
    }
}

ScriptWrite WriteScriptFile(const std::string& inputPath, const ScriptNameFailure& onNameFailure,
                            std::string& scriptPath, HeldScript& held) {
    if (!IsPathSafeForScript(inputPath)) return ScriptWrite::UnsafePath;
    // The script held before goes first: its name is free for the new one.
    held.Release();
    const std::string text = ScriptText(inputPath);
    // Without the host's folder the script goes to the library's own at once.
    const std::string programFolder = ScriptFolder();
    if (!programFolder.empty() &&
        WriteIntoFolder(programFolder, "", text, onNameFailure, scriptPath, held) == ScriptWrite::Written) {
        return ScriptWrite::Written;
    }
    const std::string ownFolder = OwnScriptFolder();
    if (ownFolder.empty()) return ScriptWrite::NotWritten;
    return WriteIntoFolder(ownFolder, ownFolder, text, onNameFailure, scriptPath, held);
}

ScriptWrite GetScriptPath(const std::string& inputPath, std::string& scriptPath, HeldScript& held) {
    return WriteScriptFile(
        inputPath,
        [](int systemError, const std::string& name) {
            DebugTraceFormat("GetScriptPath....err=%d strInputPathNew=%s", systemError, name.c_str());
        },
        scriptPath, held);
}

}  // namespace tamo
