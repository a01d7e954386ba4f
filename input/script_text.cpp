#include "input/script_text.h"

#include "input/script_file.h"

namespace tamo {

std::optional<std::string> ScriptSourcePath(std::string_view scriptBytes) {
    constexpr std::string_view kScriptStart = "DirectShowSource(\"";
    if (scriptBytes.substr(0, kScriptStart.size()) != kScriptStart) return std::nullopt;
    const size_t pathEnd = scriptBytes.find('"', kScriptStart.size());
    if (pathEnd == std::string_view::npos) return std::nullopt;
    std::string path(scriptBytes.substr(kScriptStart.size(), pathEnd - kScriptStart.size()));
    if (path.empty() || !IsPathSafeForScript(path)) return std::nullopt;
    // Exactly the bytes the script writer gives this path: its text and the zero byte.
    std::string written = ScriptText(path);
    written.push_back('\0');
    if (scriptBytes != written) return std::nullopt;
    return path;
}

}  // namespace tamo
