#include "input/script_file.h"

#include "base/debug_trace.h"
#include "platform/platform.h"

namespace tamo {

namespace {

// A folder where no name can be created would otherwise be tried for ever.
constexpr int kMaxScriptNames = 100;

std::string g_scriptFolderForTesting;

std::string ScriptName(const std::string& folder, int attempt) {
    if (attempt == 0) return folder + "tmp.avs";
    return folder + "tmp" + std::to_string(attempt) + ".avs";
}

// Removes the name's old file unless a live input holds it, then creates it
// anew and holds it; an invalid file when the name cannot be created.
platform::File CreateScriptName(const std::string& name) {
    platform::RemoveUnheldFile(name.c_str());
    return platform::CreateHeldFile(name.c_str());
}

}  // namespace

std::string ScriptText(const std::string& inputPath) {
    return "DirectShowSource(\"" + inputPath + "\",fps=29.97,convertfps=true)";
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
    return platform::GetHostExecutableFolder();
}

void SetScriptFolderForTesting(const std::string& folder) { g_scriptFolderForTesting = folder; }

std::unique_lock<std::mutex> LockScriptWriting() {
    static std::mutex writing;
    return std::unique_lock<std::mutex>(writing);
}

ScriptWrite WriteScriptFile(const std::string& inputPath, const ScriptNameFailure& onNameFailure,
                            std::string& scriptPath, platform::File* held) {
    if (!IsPathSafeForScript(inputPath)) return ScriptWrite::UnsafePath;
    const std::string folder = ScriptFolder();
    // Without the host's folder a script would land wherever the process happens to be.
    if (folder.empty()) return ScriptWrite::NotWritten;

    platform::File file;
    std::string name;
    for (int attempt = 0; attempt < kMaxScriptNames && !file.IsOpen(); ++attempt) {
        name = ScriptName(folder, attempt);
        file = CreateScriptName(name);
        if (!file.IsOpen()) onNameFailure(platform::LastSystemError(), name);
    }
    if (!file.IsOpen()) return ScriptWrite::NotWritten;

    const std::string text = ScriptText(inputPath);
    DebugTrace(text.c_str());
    // The text and its terminating zero byte.
    const bool written = file.WriteAll(text.c_str(), text.size() + 1);
    if (!written || (held == nullptr && !file.Close())) {
        file.Close();
        platform::RemoveFile(name.c_str());
        return ScriptWrite::NotWritten;
    }
    if (held != nullptr) *held = platform::HoldForReading(std::move(file), name.c_str());
    scriptPath = name;
    return ScriptWrite::Written;
}

ScriptWrite GetScriptPath(const std::string& inputPath, std::string& scriptPath, platform::File* held) {
    return WriteScriptFile(
        inputPath,
        [](int systemError, const std::string& name) {
            DebugTraceFormat("GetScriptPath....err=%d strInputPathNew=%s", systemError, name.c_str());
        },
        scriptPath, held);
}

}  // namespace tamo
