#include "input/script_text.h"

namespace tamo {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kScriptStart = "DirectShowSource(\""sv;
// The closing quotation mark, the fixed arguments and the terminating zero byte.
constexpr std::string_view kScriptEnd = "\",fps=29.97,convertfps=true)\0"sv;

bool IsUsableSourcePath(std::string_view path) {
    return !path.empty() && path.find_first_of("\"\r\n\0"sv) == std::string_view::npos;
}

}  // namespace

std::optional<std::string> ScriptSourcePath(std::string_view scriptBytes) {
    if (scriptBytes.size() < kScriptStart.size() + kScriptEnd.size()) return std::nullopt;
    if (scriptBytes.substr(0, kScriptStart.size()) != kScriptStart) return std::nullopt;
    if (scriptBytes.substr(scriptBytes.size() - kScriptEnd.size()) != kScriptEnd) return std::nullopt;
    const std::string_view path =
        scriptBytes.substr(kScriptStart.size(), scriptBytes.size() - kScriptStart.size() - kScriptEnd.size());
    if (!IsUsableSourcePath(path)) return std::nullopt;
    return std::string(path);
}

}  // namespace tamo
