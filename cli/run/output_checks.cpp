#include "cli/run/output_checks.h"

#include <filesystem>
#include <system_error>

#include "cli/run/same_file.h"
#include "cli/run/staged_file.h"

namespace tamomakemenu {

namespace {

namespace fs = std::filesystem;

bool IsFolder(const std::string& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// Whether two names lead to one file, existing or not yet.
bool SameName(const std::string& first, const std::string& second) {
    if (IsSameFile(first, second)) return true;
    std::error_code error;
    const fs::path one = fs::weakly_canonical(FollowLinks(first), error);
    if (error) return false;
    const fs::path other = fs::weakly_canonical(FollowLinks(second), error);
    return !error && one == other;
}

std::string Named(const WrittenName& name) { return name.what + " '" + name.path + "'"; }

}  // namespace

std::string RefusalToWrite(const std::vector<WrittenName>& written, const std::vector<std::string>& inputs) {
    for (size_t index = 0; index < written.size(); ++index) {
        const WrittenName& name = written[index];
        for (const std::string& input : inputs) {
            if (!input.empty() && IsSameFile(name.path, input)) {
                return Named(name) + " is the input '" + input + "'; " + name.hint;
            }
        }
        if (IsFolder(name.path)) return Named(name) + " is a folder; " + name.hint;
        for (size_t other = 0; other < index; ++other) {
            if (SameName(name.path, written[other].path)) {
                return Named(name) + " is also " + Named(written[other]) + "; " + name.hint;
            }
        }
    }
    return "";
}

}  // namespace tamomakemenu
