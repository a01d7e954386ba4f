/*
 * Turns a narrow name into a filesystem path, on Windows through UTF-16 and elsewhere directly.
 */
#include "cli/run/file_path.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tamomakemenu {

#ifdef _WIN32
std::filesystem::path FilePath(const std::string& name) {
    const int length = MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    // Zero means an empty name or a failed conversion; the narrow name is then used as it stands.
    if (length <= 0) return std::filesystem::path(name);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide.data(), length);
    return std::filesystem::path(wide);
}
#else
std::filesystem::path FilePath(const std::string& name) { return std::filesystem::path(name); }
#endif

}  // namespace tamomakemenu
