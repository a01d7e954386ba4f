#include "input/extension.h"

namespace tamo {

std::optional<std::string> ExtensionText(const std::string& path) {
    const size_t lastDot = path.rfind('.');
    if (lastDot == std::string::npos || lastDot == 0) return std::nullopt;
    std::string extension = path.substr(lastDot);
    // ASCII letters only: bytes of the ANSI code page above 0x7F stay as they are.
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension;
}

}  // namespace tamo
