#include "cli/run/run_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

#include "cli/run/direct_output.h"
#include "cli/file_path.h"
#include "cli/run/run_folder_cleanup.h"
#include "cli/run/run_folder_native.h"
#include "cli/run/staged_file.h"

namespace tamomakemenu {

struct RunFolder::Native {
    native_folder::Made made;
};

namespace {

// Names taken by chance (or planted) are passed over for new ones.
constexpr int kTries = 64;

// What ends a folder's name: on POSIX a backslash is part of a file name.
#ifdef _WIN32
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kSeparators = "/";
#endif

std::string RandomPart() {
    static std::random_device source;
    static std::mt19937_64 numbers((static_cast<uint64_t>(source()) << 32) ^ source());
    char text[9];
    std::snprintf(text, sizeof text, "%08llx", static_cast<unsigned long long>(numbers() & 0xFFFFFFFFull));
    return text;
}

std::string Joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (std::string(kSeparators).find(folder.back()) != std::string::npos) return folder + name;
#ifdef _WIN32
    return folder + "\\" + name;
#else
    return folder + "/" + name;
#endif
}

// The folder's identity as the system knows it, so that one place reached
// by two names (a link, a second mount of it) has one key; where the system
// gives none (Windows), its canonical spelling.
std::string PlaceKey(const std::string& parent) {
    const std::string folder = parent.empty() ? "." : parent;
    const FileIdentity identity = IdentityOf(folder);
    if (identity.known) return std::to_string(identity.device) + ":" + std::to_string(identity.inode);
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(FilePath(folder), error);
    return error ? parent : canonical.string();
}

}  // namespace

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of(kSeparators);
    if (slash == std::string::npos) return "";
    // "/menu.mpg" lies in "/", not in "".
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of(kSeparators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

RunFolder::RunFolder(const std::string& parent, const std::string& stem) : m_native(std::make_unique<Native>()) {
    const std::string prefix = ".partial-" + std::to_string(native_folder::ProcessNumber()) + "-";
    std::error_code error;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        m_native->made = native_folder::MakePrivateFolder(parent, NameWithSuffix(stem, prefix + RandomPart()), error);
        if (!error) break;
        if (error != std::errc::file_exists) throw std::system_error(error);
    }
    if (error) throw std::system_error(error);
    m_shown = m_native->made.path;
    m_reached = m_native->made.reached;
    m_cleanupSlot = run_folder_cleanup::AddFolder(m_native->made);
}

RunFolder::~RunFolder() {
    // Taken from the interrupt's list first: it must not use the folder
    // while it is being removed here.
    run_folder_cleanup::Forget(m_cleanupSlot);
    const native_folder::Made& made = m_native->made;
    for (const std::string& name : m_names) native_folder::RemoveFile(made.handle, made.path.c_str(), name.c_str());
    native_folder::CloseAndRemove(made.handle, made.parent, made.path.c_str(), made.name.c_str());
}

std::string RunFolder::PathOf(const std::string& name) {
    if (std::find(m_names.begin(), m_names.end(), name) == m_names.end()) {
        m_names.push_back(name);
        run_folder_cleanup::AddFile(m_cleanupSlot, name);
    }
    return Joined(m_reached, name);
}

std::string RunFolder::ShownPathOf(const std::string& name) const { return Joined(m_shown, name); }

std::string RunFolder::Shown(const std::string& text) const {
    std::string shown = text;
    if (m_reached == m_shown) return shown;
    for (size_t at = shown.find(m_reached); at != std::string::npos; at = shown.find(m_reached, at + m_shown.size())) {
        shown.replace(at, m_reached.size(), m_shown);
    }
    return shown;
}

void RunFolder::MoveOut(const std::string& name, const std::string& target, std::error_code& error) {
    native_folder::MoveOut(m_native->made, name, target, error);
}

void RunFolder::CreateLink(const std::string& name, const std::string& target, std::error_code& error) {
    PathOf(name);
    native_folder::CreateLink(m_native->made, name, target, error);
}

void RunFolder::CreateFile(const std::string& name, std::error_code& error) {
    PathOf(name);
    native_folder::CreateNewFile(m_native->made, name, error);
}

RunFolder& RunFolders::In(const std::string& parent, const std::string& stem, bool systemTemporaries) {
    auto& place = m_folders[PlaceKey(parent)];
    if (!place.folder) place = Place{std::make_unique<RunFolder>(parent, stem), systemTemporaries};
    return *place.folder;
}

RunFolder& RunFolders::Beside(const std::string& target) { return In(FolderOf(target), FileNameOf(target), false); }

RunFolder& RunFolders::InSystemTemporaries() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) throw std::system_error(error);
    return In(folder.string(), "tamomakemenu", true);
}

long long RunFolder::Lock(const std::string& key) { return native_folder::Lock(m_native->made, key); }

void RunFolder::Unlock(long long lock) { native_folder::Unlock(lock); }

RunFolders::CommitLock::CommitLock(RunFolders& folders) {
    // In the order of their keys, which every run shares: two runs that
    // write into the same two folders never wait on each other in a ring.
    // Nothing is renamed out of the system's temporary folder.
    for (auto& [key, place] : folders.m_folders) {
        if (!place.systemTemporaries) m_locks.push_back(place.folder->Lock(key));
    }
}

RunFolders::CommitLock::~CommitLock() {
    for (auto lock = m_locks.rbegin(); lock != m_locks.rend(); ++lock) RunFolder::Unlock(*lock);
}

}  // namespace tamomakemenu
