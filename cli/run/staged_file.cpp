#include "cli/run/staged_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>

#include "cli/run/same_file.h"

namespace tamomakemenu {

namespace fs = std::filesystem;

namespace {

// Longer chains are taken for a loop; the name is then used as it is.
constexpr int kMostLinks = 40;

bool NamesADevice(const std::string& name) {
#ifdef _WIN32
    if (name.rfind("\\\\.\\", 0) == 0 || name.rfind("//./", 0) == 0) return true;
    std::string stem = fs::path(name).stem().string();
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
    fs::path path(name);
    for (int hop = 0; hop < kMostLinks; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) return path.string();
        const fs::path target = fs::read_symlink(path, error);
        if (error) return path.string();
        path = target.is_absolute() ? target : (path.parent_path() / target).lexically_normal();
    }
    return name;
}

bool WrittenDirectly(const std::string& name) {
    if (NamesADevice(name)) return true;
    std::error_code error;
    const fs::file_status status = fs::status(name, error);
    return fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
}

StagedFile::StagedFile(const std::string& name, const std::string& temporary)
    : m_name(name), m_target(WrittenDirectly(name) ? name : FollowLinks(name)) {
    if (!WrittenDirectly(name)) m_temporary = temporary;
}

StagedFile::~StagedFile() {
    if (!m_claimed || m_committed || m_temporary.empty()) return;
    std::error_code ignored;
    fs::remove(m_temporary, ignored);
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
    ReplaceFile(m_temporary, m_target, error);
    if (!error) m_committed = true;
}

TemporaryFile::~TemporaryFile() {
    std::error_code ignored;
    if (m_claimed && !m_path.empty()) fs::remove(m_path, ignored);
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
