#include "cli/run/same_file.h"

#include <filesystem>
#include <system_error>

#include "cli/run/file_path.h"

namespace tamomakemenu {

namespace {

// The old file while the new one takes its name: the user's, never removed
// with the run's folder unless the new one took its place.
constexpr const char* kAside = "replaced";

}  // namespace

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
    folder.Keep(kAside);
    const std::string aside = folder.PathOf(kAside);
    std::error_code moved;
    if (std::filesystem::exists(std::filesystem::symlink_status(FilePath(aside), moved))) return;
    std::filesystem::rename(FilePath(to), FilePath(aside), moved);
    if (moved) return;
    std::filesystem::rename(FilePath(from), FilePath(to), error);
    std::error_code ignored;
    if (error) {
        std::filesystem::rename(FilePath(aside), FilePath(to), ignored);
    } else {
        // Still held by that program, it stays in the run's folder until
        // it lets go, and the folder with it.
        std::filesystem::remove(FilePath(aside), ignored);
    }
}

}  // namespace tamomakemenu
