#include "cli/run/staged_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>
#include <random>

#include "cli/run/file_path.h"
#include "cli/run/same_file.h"

namespace tamomakemenu {

namespace fs = std::filesystem;

namespace {

// Longer chains are taken for a loop; the name is then used as it is.
constexpr int kMostLinks = 40;
// The longest name of one file the file systems take (in bytes on Linux, in
// UTF-16 units on Windows, which a name's bytes never undercount).
constexpr size_t kLongestFileName = 255;
// The mark of a shortened name: a tilde and 16 hexadecimal digits.
constexpr size_t kMarkLength = 17;

bool NamesADevice(const std::string& name) {
#ifdef _WIN32
    if (name.rfind("\\\\.\\", 0) == 0 || name.rfind("//./", 0) == 0) return true;
    std::string stem = FilePath(name).stem().string();
    std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return std::toupper(c); });
    if (stem == "NUL" || stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "CONIN$" || stem == "CONOUT$") {
        return true;
    }
    return stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) &&
           std::isdigit(static_cast<unsigned char>(stem[3]));
#else
    // Standard output and its kin (/dev/stdout, /proc/self/fd/1) whatever
    // they lead to.
    std::error_code error;
    return (name.rfind("/dev/", 0) == 0 || name.rfind("/proc/", 0) == 0) && fs::exists(name, error);
#endif
}

}  // namespace

std::string FollowLinks(const std::string& name) {
    std::error_code linkError;
    // Most names are no link: they stay exactly as given.
    if (!fs::is_symlink(fs::symlink_status(FilePath(name), linkError))) return name;
    fs::path path = FilePath(name);
    for (int hop = 0; hop < kMostLinks; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) return path.string();
        const fs::path target = fs::read_symlink(path, error);
        if (error) return path.string();
        // Not normalised: a ".." after a folder that is itself a link leads
        // out of where the link points, not back up the name as written.
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return name;
}

std::string TemporaryBeside(const std::string& name, const std::string& suffix) {
    // Joined as strings: the name keeps the bytes it was given in.
    const std::string target = FollowLinks(name);
    const size_t slash = target.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string file = target.substr(folder.size());
    if (file.size() + suffix.size() <= kLongestFileName || suffix.size() + kMarkLength >= kLongestFileName) {
        return target + suffix;
    }
    // Two long names that begin alike keep temporaries of their own.
    char mark[kMarkLength + 1];
    std::snprintf(mark, sizeof mark, "~%016llx", static_cast<unsigned long long>(std::hash<std::string>{}(file)));
    size_t keep = kLongestFileName - suffix.size() - kMarkLength;
    // Never half a character.
    while (keep > 0 && (static_cast<unsigned char>(file[keep]) & 0xC0) == 0x80) --keep;
    return folder + file.substr(0, keep) + mark + suffix;
}

bool WrittenDirectly(const std::string& name) {
    if (NamesADevice(name)) return true;
    std::error_code error;
    const fs::file_status status = fs::status(FilePath(name), error);
    return fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
}

StagedFile::StagedFile(const std::string& name, const std::string& temporary)
    : m_name(name), m_target(WrittenDirectly(name) ? name : FollowLinks(name)) {
    if (!WrittenDirectly(name)) m_temporary = temporary;
}

StagedFile::~StagedFile() {
    if (!m_claimed || m_committed || m_temporary.empty()) return;
    std::error_code ignored;
    fs::remove(FilePath(m_temporary), ignored);
}

void StagedFile::Reserve(std::error_code& error) {
    if (Direct()) return;
    Claim();
    errno = 0;
    std::ofstream file(m_temporary, std::ios::binary | std::ios::trunc);
    error.clear();
    if (!file) error = std::error_code(errno != 0 ? errno : EACCES, std::generic_category());
}

void StagedFile::Commit(std::error_code& error) {
    error.clear();
    if (Direct()) return;
    // The new file takes the old one's mode, as writing it in place did: a
    // private menu stays private, a shared one shared.
    std::error_code ignored;
    const fs::file_status old = fs::status(FilePath(m_target), ignored);
    if (fs::is_regular_file(old)) fs::permissions(FilePath(m_temporary), old.permissions(), ignored);
    ReplaceFile(m_temporary, m_target, error);
    if (!error) m_committed = true;
}

TemporaryFile::~TemporaryFile() {
    std::error_code ignored;
    if (m_claimed && !m_path.empty()) fs::remove(FilePath(m_path), ignored);
}

std::string SystemTemporaryName(const std::string& suffix) {
    std::random_device source;
    const uint64_t unique = (static_cast<uint64_t>(source()) << 32) ^ source();
    std::error_code error;
    fs::path folder = fs::temp_directory_path(error);
    if (error) folder = ".";
    return (folder / ("tamomakemenu-" + std::to_string(unique) + suffix)).string();
}

}  // namespace tamomakemenu
