#include "cli/run/same_file.h"

#include <filesystem>
#include <system_error>

namespace tamomakemenu {

bool IsSameFile(const std::string& first, const std::string& second) {
    std::error_code error;
    const bool same = std::filesystem::equivalent(first, second, error);
    return !error && same;
}

void ReplaceFile(const std::string& from, const std::string& to, std::error_code& error) {
    std::filesystem::rename(from, to, error);
    // Only a regular file gives way: never a folder, empty or not.
    std::error_code status;
    if (!error || !std::filesystem::is_regular_file(std::filesystem::symlink_status(to, status))) return;
    std::error_code removed;
    if (!std::filesystem::remove(to, removed)) return;
    std::filesystem::rename(from, to, error);
}

}  // namespace tamomakemenu
