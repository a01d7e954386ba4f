#include "input/script_text.h"

#include "base/host_file_name.h"
#include "input/script_file.h"

namespace tamo {

std::optional<std::string> ScriptSourcePath(std::string_view scriptBytes) {
    constexpr std::string_view kScriptStart = "DirectShowSource(\"";
    const std::string_view mark = kUtf8ScriptMark;
    const bool utf8 = scriptBytes.substr(0, mark.size()) == mark;
    const std::string_view line = utf8 ? scriptBytes.substr(mark.size()) : scriptBytes;
    if (line.substr(0, kScriptStart.size()) != kScriptStart) return std::nullopt;
    const size_t pathEnd = line.find('"', kScriptStart.size());
    if (pathEnd == std::string_view::npos) return std::nullopt;
    const std::string written(line.substr(kScriptStart.size(), pathEnd - kScriptStart.size()));
    // The name as the library holds it.
    std::string path = utf8 ? written : NameFromNarrowCall(written.c_str());
    if (path.empty() || !IsPathSafeForScript(path)) return std::nullopt;
    // Exactly the bytes the script writer gives this path: its text and the zero byte.
    std::string expected = ScriptText(path);
    expected.push_back('\0');
    if (scriptBytes != expected) return std::nullopt;
    return path;
}

}  // namespace tamo
