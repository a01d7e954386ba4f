#include "cli/run/output_checks.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "cli/run/file_path.h"
#include "cli/run/same_file.h"
#include "cli/run/staged_file.h"

namespace tamomakemenu {

namespace {

namespace fs = std::filesystem;

// Bytes on Linux, UTF-16 units on Windows.
constexpr size_t kLongestFileName = 255;

bool IsFolder(const std::string& path) {
    std::error_code error;
    return fs::is_directory(FilePath(path), error);
}

// Whether two names lead to one file, existing or not yet.
bool SameName(const std::string& first, const std::string& second) {
    if (IsSameFile(first, second)) return true;
    std::error_code error;
    const fs::path one = fs::weakly_canonical(FilePath(FollowLinks(first)), error);
    if (error) return false;
    const fs::path other = fs::weakly_canonical(FilePath(FollowLinks(second)), error);
    return !error && one == other;
}

std::string Named(const WrittenName& name) { return name.what + " '" + name.path + "'"; }

// Whether an existing regular file is kept from being written: this user
// may not, or nobody may by its mode (which a user who may write anything,
// root, would otherwise pass over).
bool ReadOnlyFile(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(FilePath(path), error);
    if (error || !fs::is_regular_file(status)) return false;
    constexpr fs::perms kAnyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if ((status.permissions() & kAnyWrite) == fs::perms::none) return true;
#ifdef _WIN32
    return _waccess(FilePath(path).c_str(), 2) != 0;
#else
    return access(path.c_str(), W_OK) != 0;
#endif
}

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
        if (FilePath(name.path).filename().native().size() > kLongestFileName) {
            return Named(name) + " is longer than a file name may be; " + name.hint;
        }
        for (size_t other = 0; other < index; ++other) {
            if (SameName(name.path, written[other].path)) {
                return Named(name) + " is also " + Named(written[other]) + "; " + name.hint;
            }
        }
    }
    return "";
}

std::string ReadOnlyName(const std::vector<WrittenName>& written) {
    for (const WrittenName& name : written) {
        if (ReadOnlyFile(name.path)) {
            return Named(name) + " is read-only; nothing was written";
        }
    }
    return "";
}

}  // namespace tamomakemenu
