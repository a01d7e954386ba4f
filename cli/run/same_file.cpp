/*
 * Compares what two paths lead to, so different spellings can match.
 */
#include "cli/run/same_file.h"

#include <filesystem>
#include <system_error>

#include "cli/file_path.h"

namespace tamomakemenu {

bool IsSameFile(const std::string& first, const std::string& second) {
    std::error_code error;
    const bool same = std::filesystem::equivalent(FilePath(first), FilePath(second), error);
    // A failed lookup counts as different.
    return !error && same;
}

}  // namespace tamomakemenu
