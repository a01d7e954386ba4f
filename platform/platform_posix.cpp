// POSIX implementation of the platform layer. The registry is a folder tree:
// a key is a folder under the registry root and a value is a file in it.
#include "platform/platform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace tamo::platform {

namespace {

constexpr const char* kDefaultRegistryRoot = "/etc/tamoline/registry";

const char* RegistryRoot() {
    const char* fromEnvironment = std::getenv("TAMOLINE_REGISTRY");
    return fromEnvironment != nullptr ? fromEnvironment : kDefaultRegistryRoot;
}

// The longest registry path looked up. The lookup runs for every trace line
// while the trace is off, so it works in a fixed buffer and allocates nothing.
constexpr size_t kMaxRegistryPath = 4096;

// root/key (with "SOFTWARE\Tamoline\Debug" as "SOFTWARE/Tamoline/Debug"),
// then /valueName when one is given; false when it does not fit.
bool RegistryPath(const char* key, const char* valueName, char (&path)[kMaxRegistryPath]) {
    const int length = valueName != nullptr
                           ? std::snprintf(path, sizeof path, "%s/%s/%s", RegistryRoot(), key, valueName)
                           : std::snprintf(path, sizeof path, "%s/%s", RegistryRoot(), key);
    if (length < 0 || static_cast<size_t>(length) >= sizeof path) return false;
    const size_t keyStart = std::strlen(RegistryRoot()) + 1;
    for (size_t i = keyStart; i < keyStart + std::strlen(key); ++i) {
        if (path[i] == '\\') path[i] = '/';
    }
    return true;
}

}  // namespace

int64_t GetPathFileSize(const char* path) {
    struct stat entry {};
    if (path == nullptr || lstat(path, &entry) != 0) return -1;
    if (S_ISDIR(entry.st_mode)) return 0;
    if (S_ISLNK(entry.st_mode)) {
        // A link's directory entry tells nothing of the data; take its target's.
        if (stat(path, &entry) != 0) return -1;
        if (S_ISDIR(entry.st_mode)) return 0;
    }
    return static_cast<int64_t>(entry.st_size);
}

std::string GetHostExecutableFolder() {
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return {};
    std::string path(buffer, static_cast<size_t>(length));
    const size_t lastSeparator = path.rfind('/');
    if (lastSeparator == std::string::npos) return {};
    return path.substr(0, lastSeparator + 1);
}

void SleepMilliseconds(uint32_t milliseconds) {
#if defined(TAMO_FUZZING)
    // Fuzzing builds do not pause: a retry pause would only slow the engine.
    milliseconds = 0;
#endif
    timespec remaining{static_cast<time_t>(milliseconds / 1000),
                       static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

void WriteDebuggerOutput(const char* text) {
    if (text == nullptr) return;
    const ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

bool ReadMachineRegistryValue(const char* key, const char* valueName,
                              unsigned char* data, size_t dataSize) {
    char path[kMaxRegistryPath];
    struct stat keyEntry {};
    if (!RegistryPath(key, nullptr, path) || stat(path, &keyEntry) != 0 || !S_ISDIR(keyEntry.st_mode)) return false;

    if (!RegistryPath(key, valueName, path)) return false;
    File value = OpenFileForReading(path);
    if (!value.IsOpen()) return false;
    unsigned char buffer[64];
    const int64_t length = value.Read(buffer, sizeof buffer);
    if (length < 0 || static_cast<size_t>(length) > dataSize) return false;
    std::memset(data, 0, dataSize);
    std::memcpy(data, buffer, static_cast<size_t>(length));
    return true;
}

int LastSystemError() { return errno; }

bool IsNameTakenError(int error) { return error == EEXIST; }

File::~File() { Close(); }

File::File(File&& other) noexcept : m_descriptor(other.m_descriptor) { other.m_descriptor = -1; }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        m_descriptor = other.m_descriptor;
        other.m_descriptor = -1;
    }
    return *this;
}

bool File::IsOpen() const { return m_descriptor >= 0; }

bool File::WriteAll(const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(m_descriptor, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

int64_t File::Read(void* data, size_t size) {
    size_t total = 0;
    char* bytes = static_cast<char*>(data);
    while (total < size) {
        const ssize_t got = read(m_descriptor, bytes + total, size - total);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        total += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(total);
}

int64_t File::Size() {
    struct stat entry {};
    if (fstat(m_descriptor, &entry) != 0) return -1;
    return static_cast<int64_t>(entry.st_size);
}

bool File::Close() {
    if (m_descriptor < 0) return true;
    const int result = close(m_descriptor);
    m_descriptor = -1;
    return result == 0;
}

bool RemoveFile(const char* path) { return unlink(path) == 0; }

File CreateNewFile(const char* path) {
    return File(open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
}

File CreateHeldFile(const char* path) {
    File file = CreateNewFile(path);
    if (!file.IsOpen()) return file;
    // A remover may hold the lock for a moment to look at the new file; it
    // leaves an empty one alone. A file system without locks leaves the file
    // unheld.
    while (flock(file.m_descriptor, LOCK_EX) != 0 && errno == EINTR) {
    }
    return file;
}

bool RemoveUnheldFile(const char* path) {
    const int descriptor = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return errno == ENOENT || unlink(path) == 0;  // a link, or unreadable: removed as it is
    File file(descriptor);
    struct stat opened {};
    struct stat named {};
    // Held by a live owner, or created a moment ago and not yet held.
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0 || fstat(descriptor, &opened) != 0 || opened.st_size == 0) {
        return false;
    }
    // Still the file that was found and locked: another one may have taken its name since.
    if (lstat(path, &named) != 0) return errno == ENOENT;
    if (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) return false;
    return unlink(path) == 0;
}

File HoldForReading(File written, const char* /*path*/) {
    // The lock goes with the descriptor, which readers do not mind.
    return written;
}

File OpenFileForReading(const char* path) {
    return File(open(path, O_RDONLY | O_CLOEXEC));
}

bool RemoveHeldFile(File& held, const char* path) {
    // Removed while still locked, and only while the name is still the
    // held file's.
    struct stat opened {};
    struct stat named {};
    const bool same = held.IsOpen() && fstat(held.m_descriptor, &opened) == 0 && lstat(path, &named) == 0 &&
                      named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
    const bool removed = same && unlink(path) == 0;
    held.Close();
    return removed;
}

bool NameIsFree(const char* path) {
    struct stat entry {};
    return lstat(path, &entry) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

std::string LibraryTemporaryFolder() {
    // TMPDIR where it names a folder by its full path, as programs take it.
    const char* fromEnvironment = std::getenv("TMPDIR");
    std::string folder = fromEnvironment != nullptr && fromEnvironment[0] == '/' ? fromEnvironment : "/tmp";
    if (folder.back() != '/') folder += '/';
    // The temporary folder is often everyone's: the user's number keeps each one's apart.
    return folder + "tamomakemenu-" + std::to_string(geteuid()) + "/";
}

namespace {

std::string WithoutTrailingSeparators(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

OwnFolderFault FaultOf(const struct stat& entry) {
    if (!S_ISDIR(entry.st_mode)) return OwnFolderFault::NotAFolder;
    if (entry.st_uid != geteuid()) return OwnFolderFault::OtherOwner;
    if ((entry.st_mode & 077) != 0) return OwnFolderFault::OpenToOthers;
    return OwnFolderFault::None;
}

}  // namespace

bool PrepareOwnFolder(const std::string& folder) {
    const std::string path = WithoutTrailingSeparators(folder);
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // Made now or before, by this user or someone else: what is there decides.
    struct stat entry {};
    if (lstat(path.c_str(), &entry) != 0) return false;
    if (FaultOf(entry) == OwnFolderFault::None) return true;
    errno = EPERM;  // the reason a trace of the refusal gives
    return false;
}

OwnFolderFault FaultOfOwnFolder(const std::string& folder) {
    struct stat entry {};
    if (lstat(WithoutTrailingSeparators(folder).c_str(), &entry) != 0) return OwnFolderFault::None;
    return FaultOf(entry);
}

bool RemoveEmptyFolder(const std::string& folder) {
    return rmdir(WithoutTrailingSeparators(folder).c_str()) == 0;
}

}  // namespace tamo::platform
