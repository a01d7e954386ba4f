/*
 * Compares what two paths resolve to on disk, not their spelling.
 */
#include "same_file.h"

#include <filesystem>
#include <system_error>

namespace tamomakemenu {

bool IsSameFile(const std::string& first, const std::string& second) {
    std::error_code error;
    const bool same = std::filesystem::equivalent(first, second, error);
    // A failed lookup, as when neither file exists, counts as different.
    return !error && same;
}

}  // namespace tamomakemenu
