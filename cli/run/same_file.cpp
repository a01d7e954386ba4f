#include "cli/run/same_file.h"

#include <filesystem>
#include <system_error>

#include "cli/run/file_path.h"

namespace tamomakemenu {

bool IsSameFile(const std::string& first, const std::string& second) {
    std::error_code error;
    const bool same = std::filesystem::equivalent(FilePath(first), FilePath(second), error);
    return !error && same;
}

void ReplaceFile(const std::string& from, const std::string& to, RunFolder& folder, std::error_code& error) {
    std::filesystem::rename(FilePath(from), FilePath(to), error);
    // Only a regular file gives way: never a folder, empty or not.
    std::error_code status;
    if (!error || !std::filesystem::is_regular_file(std::filesystem::symlink_status(FilePath(to), status))) return;
    // Removing it instead would only mark it for deletion while another
    // program holds it: the name stays taken, the rename fails again, and the
    // old file is gone once that program lets go.
    // Beside the run's folder, named after it, so that no other run has the
    // name and the old file goes on its own once that program lets go (a
    // file waiting to be deleted would keep the folder from going).
    const std::string aside = folder.Shown() + "-replaced";
    std::error_code moved;
    if (std::filesystem::exists(std::filesystem::symlink_status(FilePath(aside), moved))) return;
    std::filesystem::rename(FilePath(to), FilePath(aside), moved);
    if (moved) return;
    std::filesystem::rename(FilePath(from), FilePath(to), error);
    std::error_code ignored;
    if (error) {
        std::filesystem::rename(FilePath(aside), FilePath(to), ignored);
    } else {
        std::filesystem::remove(FilePath(aside), ignored);
    }
}

}  // namespace tamomakemenu
