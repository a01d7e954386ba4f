#include "base/device_name.h"

#include <array>
#include <cctype>

namespace tamo {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool SameLetters(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size()) return false;
    for (size_t index = 0; index < text.size(); ++index) {
        if (std::toupper(static_cast<unsigned char>(text[index])) != upper[index]) return false;
    }
    return true;
}

bool IsReservedName(std::string_view name) {
    static constexpr std::array<std::string_view, 6> kNames = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const std::string_view reserved : kNames) {
        if (SameLetters(name, reserved)) return true;
    }
    // COM1 to COM9 and LPT1 to LPT9.
    return name.size() == 4 && (SameLetters(name.substr(0, 3), "COM") || SameLetters(name.substr(0, 3), "LPT")) &&
           name[3] >= '1' && name[3] <= '9';
}

// The last part of a path, as the system reads a device name in it: up to
// its first "." or ":", without the spaces before that.
bool LastPartIsReserved(std::string_view path) {
    size_t start = 0;
    for (size_t index = 0; index < path.size(); ++index) {
        if (IsSeparator(path[index])) start = index + 1;
    }
    // "D:com1" names COM1 on drive D's current folder.
    if (start == 0 && path.size() >= 2 && path[1] == ':') start = 2;
    std::string_view name = path.substr(start);
    name = name.substr(0, name.find_first_of(".:"));
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return IsReservedName(name);
}

// "\\.\" or "\\?\", either slash.
bool HasNamespacePrefix(std::string_view path) {
    return path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && (path[2] == '.' || path[2] == '?') &&
           IsSeparator(path[3]);
}

// After the prefix: a drive ("C:\"), a share ("UNC\server\..."), a volume
// ("Volume{...}\") or the root of every object ("GLOBALROOT\"), each with a
// path of files below it.
bool NamespaceNameIsFileSystem(std::string_view rest) {
    const size_t end = rest.find_first_of("\\/");
    if (end == std::string_view::npos) return false;
    const std::string_view first = rest.substr(0, end);
    if (first.size() == 2 && std::isalpha(static_cast<unsigned char>(first[0])) && first[1] == ':') return true;
    if (SameLetters(first, "UNC") || SameLetters(first, "GLOBALROOT")) return true;
    return first.size() > 7 && SameLetters(first.substr(0, 7), "VOLUME{");
}

}  // namespace

bool IsWindowsDeviceName(std::string_view path) {
    if (HasNamespacePrefix(path)) return !NamespaceNameIsFileSystem(path.substr(4));
    return LastPartIsReserved(path);
}

bool NamesDevice(std::string_view path) {
#ifdef _WIN32
    return IsWindowsDeviceName(path);
#else
    (void)path;
    return false;
#endif
}

}  // namespace tamo
