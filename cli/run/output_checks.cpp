#include "cli/run/output_checks.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "cli/file_path.h"
#include "cli/run/run_folder.h"
#include "cli/run/same_file.h"
#include "cli/run/staged_file.h"

namespace tamomakemenu {

namespace {

namespace fs = std::filesystem;

// Bytes on Linux, UTF-16 units on Windows.
constexpr size_t kLongestFileName = 255;
// Longer chains of links are taken for a loop.
constexpr int kMostLinks = 40;

bool IsFolder(const std::string& path) {
    std::error_code error;
    return fs::is_directory(FilePath(path), error);
}

// Whether two names lead to one file, existing or not yet.
bool SameName(const std::string& first, const std::string& second) {
    if (IsSameFile(first, second)) return true;
    std::error_code error;
    // Resolves the part of the path that exists and normalises the rest, so with only 'out'
    // existing, 'out/x/../a.mkv' equals 'out/a.mkv'.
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

#ifdef _WIN32
bool KeptByStickyFolder(const std::string&) { return false; }
bool LeadsThroughForeignLink(const std::string&) { return false; }
#else
std::string FolderOrCurrent(const std::string& path) {
    const std::string folder = FolderOf(path);
    return folder.empty() ? "." : folder;
}

bool KeptByStickyFolder(const std::string& path) {
    struct stat file {};
    struct stat folder {};
    if (lstat(path.c_str(), &file) != 0 || geteuid() == 0 || file.st_uid == geteuid()) return false;
    if (stat(FolderOrCurrent(path).c_str(), &folder) != 0) return false;
    return (folder.st_mode & S_ISVTX) != 0 && folder.st_uid != geteuid();
}

// Whether the system protects symbolic links in sticky folders
// (fs.protected_symlinks), as it does by default.
bool SymlinksProtected() {
    std::ifstream setting("/proc/sys/fs/protected_symlinks");
    int value = 0;
    return setting >> value && value != 0;
}

// Whether following `path`'s links passes one that the system would not
// follow for this user: in a sticky folder that others may write, owned
// neither by this user nor by the folder's owner. Root is no exception.
bool LeadsThroughForeignLink(const std::string& path) {
    if (!SymlinksProtected()) return false;
    std::string link = path;
    for (int hop = 0; hop < kMostLinks; ++hop) {
        struct stat status {};
        if (lstat(link.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return false;
        struct stat folder {};
        if (stat(FolderOrCurrent(link).c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
            (folder.st_mode & S_IWOTH) != 0 && status.st_uid != geteuid() && status.st_uid != folder.st_uid) {
            return true;
        }
        std::error_code error;
        const fs::path target = fs::read_symlink(link, error);
        if (error) return false;
        link = target.is_absolute() ? target.string() : (fs::path(FolderOrCurrent(link)) / target).string();
    }
    return false;
}
#endif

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
        // Only earlier names are compared, so each pair is met once and the message starts with
        // the later one.
        for (size_t other = 0; other < index; ++other) {
            if (SameName(name.path, written[other].path)) {
                return Named(name) + " is also " + Named(written[other]) + "; " + name.hint;
            }
        }
    }
    return "";
}

std::string UnreplaceableName(const std::vector<WrittenName>& written) {
    for (const WrittenName& name : written) {
        if (LeadsThroughForeignLink(name.path)) {
            return Named(name) + " leads through another user's symbolic link in a folder others may write, which "
                                 "the system does not follow; nothing was written";
        }
        if (ReadOnlyFile(name.path)) return Named(name) + " is read-only; nothing was written";
        if (KeptByStickyFolder(FollowLinks(name.path))) {
            return Named(name) + " is another user's file in a folder that keeps each user's files to them, so it "
                                 "cannot be replaced; nothing was written";
        }
    }
    return "";
}

}  // namespace tamomakemenu
