#include "cli/file_path.h"

#ifdef _WIN32
#include <optional>

#include "base/host_file_name.h"
#endif

namespace tamomakemenu {

#ifdef _WIN32
std::filesystem::path FilePath(const std::string& name) {
    // The tool's names are UTF-8 from the command line's UTF-16; its own
    // (the run folder's and the like) are ASCII.
    const std::optional<std::u16string> utf16 = tamo::WideCallForm(name);
    if (!utf16) return std::filesystem::path(name);
    return std::filesystem::path(std::wstring(utf16->begin(), utf16->end()));
}
#else
std::filesystem::path FilePath(const std::string& name) { return std::filesystem::path(name); }
#endif

}  // namespace tamomakemenu
