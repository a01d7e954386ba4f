#include "cli/run/same_file.h"

#include <filesystem>
#include <system_error>

#include "cli/run/staged_file.h"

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
    // Removing it instead would only mark it for deletion while another
    // program holds it: the name stays taken, the rename fails again, and the
    // old file is gone once that program lets go.
    const std::string aside = TemporaryBeside(to, ".partial-old");
    std::error_code moved;
    if (std::filesystem::exists(std::filesystem::symlink_status(aside, moved))) return;
    std::filesystem::rename(to, aside, moved);
    if (moved) return;
    std::filesystem::rename(from, to, error);
    std::error_code ignored;
    if (error) {
        std::filesystem::rename(aside, to, ignored);
    } else {
        std::filesystem::remove(aside, ignored);
    }
}

}  // namespace tamomakemenu
