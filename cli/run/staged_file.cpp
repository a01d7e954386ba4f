#include "cli/run/staged_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "cli/file_path.h"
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
constexpr size_t kCopyChunk = 1 << 16;

#ifndef _WIN32
// A name for an open descriptor of the process: /dev/stdout, /dev/fd/N,
// /proc/self/fd/N, /proc/PID/fd/N.
bool LeadsToADescriptor(const std::string& name) {
    if (name == "/dev/stdin" || name == "/dev/stdout" || name == "/dev/stderr") return true;
    if (name.rfind("/dev/fd/", 0) == 0) return true;
    const size_t fd = name.find("/fd/");
    return name.rfind("/proc/", 0) == 0 && fd != std::string::npos && name.find('/', 6) == fd;
}
#endif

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
    // they lead to: replacing the file one leads to would take it from
    // under whoever holds it open (a shell's >>). Below /dev and /proc the
    // rest are devices unless they are plain files (/dev/shm holds those).
    if (name.rfind("/dev/", 0) != 0 && name.rfind("/proc/", 0) != 0) return false;
    std::error_code error;
    const fs::file_status status = fs::status(name, error);
    if (error || !fs::exists(status)) return false;
    return LeadsToADescriptor(name) || (!fs::is_regular_file(status) && !fs::is_directory(status));
#endif
}

std::error_code LastError(int fallback) {
    return std::error_code(errno != 0 ? errno : fallback, std::generic_category());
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

std::string NameWithSuffix(const std::string& file, const std::string& suffix) {
    if (file.size() + suffix.size() <= kLongestFileName || suffix.size() + kMarkLength >= kLongestFileName) {
        return file + suffix;
    }
    // Two long names that begin alike keep names of their own.
    char mark[kMarkLength + 1];
    std::snprintf(mark, sizeof mark, "~%016llx", static_cast<unsigned long long>(std::hash<std::string>{}(file)));
    size_t keep = kLongestFileName - suffix.size() - kMarkLength;
    // Never half a character.
    while (keep > 0 && (static_cast<unsigned char>(file[keep]) & 0xC0) == 0x80) --keep;
    return file.substr(0, keep) + mark + suffix;
}

bool WrittenDirectly(const std::string& name) {
    if (IsStandardOutput(name) || NamesADevice(name)) return true;
    std::error_code error;
    const fs::file_status status = fs::status(FilePath(name), error);
    return fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
}

StagedFile::StagedFile(const std::string& name, std::string inner, WhenDirect whenDirect)
    : m_name(name),
      m_target(WrittenDirectly(name) ? name : FollowLinks(name)),
      m_inner(std::move(inner)),
      m_direct(WrittenDirectly(name)),
      m_whenDirect(whenDirect),
      m_identity(m_direct ? IdentityOf(name) : FileIdentity{}) {}

void StagedFile::Prepare(RunFolders& folders) {
    if (m_folder != nullptr || (m_direct && m_whenDirect == WhenDirect::WrittenInPlace)) return;
    m_folder = m_direct ? &folders.InSystemTemporaries() : &folders.Beside(m_target);
    m_temporary = m_folder->PathOf(m_inner);
}

std::string StagedFile::ShownTemporary() const { return m_folder ? m_folder->ShownPathOf(m_inner) : m_target; }

std::string StagedFile::Shown(const std::string& text) const { return m_folder ? m_folder->Shown(text) : text; }

void StagedFile::Reserve(std::error_code& error) {
    error.clear();
    if (m_folder != nullptr) m_folder->CreateFile(m_inner, error);
}

void StagedFile::Commit(std::error_code& error) {
    error.clear();
    if (m_folder == nullptr) return;
    if (m_direct) return CopyToDirectOutput(m_temporary, m_target, m_identity, error);
    // The new file takes the old one's mode, as writing it in place did: a
    // private menu stays private, a shared one shared.
    std::error_code ignored;
    const fs::file_status old = fs::status(FilePath(m_target), ignored);
    // Its set-user-ID and set-group-ID bits stay behind: they belonged to
    // the old file's owner.
    constexpr fs::perms kModeBits = fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all;
    if (fs::is_regular_file(old)) fs::permissions(FilePath(m_temporary), old.permissions() & kModeBits, ignored);
    m_folder->MoveOut(m_inner, m_target, error);
}

void CopyToDirectOutput(const std::string& from, const std::string& to, const FileIdentity& identity,
                        std::error_code& error) {
    error.clear();
    std::ifstream in(FilePath(from), std::ios::binary);
    if (!in) {
        error = std::make_error_code(std::errc::io_error);
        return;
    }
    errno = 0;
    std::FILE* out = nullptr;
    if (IsStandardOutput(to)) {
        std::fflush(stdout);
#ifdef _WIN32
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        out = stdout;
    } else {
#ifdef _WIN32
        (void)identity;
        out = _wfopen(FilePath(to).c_str(), L"wb");
#else
        // Opened as the file it was when checked, never through a link
        // someone put at its name since.
        const int descriptor = OpenDirectOutput(to, identity, error);
        if (descriptor < 0) return;
        out = fdopen(descriptor, "wb");
        if (out == nullptr) close(descriptor);
#endif
    }
    if (out == nullptr) {
        error = LastError(EACCES);
        return;
    }
    std::string chunk(kCopyChunk, '\0');
    while (!error && in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const size_t count = static_cast<size_t>(in.gcount());
        errno = 0;
        if (count > 0 && std::fwrite(chunk.data(), 1, count, out) != count) error = LastError(EIO);
    }
    errno = 0;
    if (std::fflush(out) != 0 && !error) error = LastError(EIO);
    if (out != stdout && std::fclose(out) != 0 && !error) error = LastError(EIO);
    if (!error && in.bad()) error = std::make_error_code(std::errc::io_error);
}

}  // namespace tamomakemenu
