// A run's folder on POSIX: made with mode 0700 in a folder held open, opened
// as a descriptor that the run reaches it through, files in it created with
// O_EXCL and never through a link, and moved out with renameat.
#include "cli/run/run_folder_native.h"
#include "cli/run/run_folder.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace tamomakemenu::native_folder {

namespace {

// How long a run waits for another to put its files in place: 5 s.
constexpr int kLockTries = 500;
constexpr long kLockPollNanoseconds = 10 * 1000 * 1000;

std::error_code LastError() { return std::error_code(errno != 0 ? errno : EIO, std::generic_category()); }

// The folder through its descriptor, where the system offers that (Linux's
// /proc), so that its name may be swapped without effect; else its path.
std::string ReachedThrough(int descriptor, const std::string& path) {
    const std::string viaDescriptor = "/proc/self/fd/" + std::to_string(descriptor);
    struct stat opened {};
    struct stat reached {};
    if (fstat(descriptor, &opened) == 0 && stat(viaDescriptor.c_str(), &reached) == 0 &&
        opened.st_dev == reached.st_dev && opened.st_ino == reached.st_ino) {
        return viaDescriptor;
    }
    return path;
}

}  // namespace

Made MakePrivateFolder(const std::string& parent, const std::string& name, std::error_code& error) {
    error.clear();
    const std::string path = parent.empty() ? name : (parent.back() == '/' ? parent : parent + "/") + name;
    const int parentDescriptor = open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentDescriptor < 0) {
        error = LastError();
        return {};
    }
    if (mkdirat(parentDescriptor, name.c_str(), S_IRWXU) != 0) {
        error = LastError();
        close(parentDescriptor);
        return {};
    }
    const int descriptor = openat(parentDescriptor, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status {};
    // Between the two calls another user who may write the folder it lies in
    // could have put something of theirs in its place: only the folder made
    // here, this user's and private, is taken.
    if (descriptor < 0 || fstat(descriptor, &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != geteuid() || (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        // Something other than a folder at the name, or nothing, is the
        // same taking: the name is passed over for another, as a taken one is.
        const bool nameTaken = descriptor >= 0 || errno == ENOTDIR || errno == ELOOP || errno == ENOENT;
        error = nameTaken ? std::error_code(EEXIST, std::generic_category()) : LastError();
        if (descriptor >= 0) close(descriptor);
        // Only an empty folder goes: what someone else put there stays.
        unlinkat(parentDescriptor, name.c_str(), AT_REMOVEDIR);
        close(parentDescriptor);
        return {};
    }
    return Made{path, ReachedThrough(descriptor, path), name, descriptor, parentDescriptor};
}

void CreateNewFile(const Made& folder, const std::string& name, std::error_code& error) {
    error.clear();
    const int file = openat(static_cast<int>(folder.handle), name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file < 0) {
        error = LastError();
        return;
    }
    close(file);
}

void CreateLink(const Made& folder, const std::string& name, const std::string& target, std::error_code& error) {
    error.clear();
    if (symlinkat(target.c_str(), static_cast<int>(folder.handle), name.c_str()) != 0) error = LastError();
}

void MoveOut(const Made& folder, const std::string& name, const std::string& target, std::error_code& error) {
    error.clear();
    // rename replaces a file and refuses a folder (EISDIR) on its own.
    if (renameat(static_cast<int>(folder.handle), name.c_str(), static_cast<int>(folder.parent),
                 FileNameOf(target).c_str()) != 0) {
        error = LastError();
    }
}

Handle Lock(const Made& folder, const std::string& key) {
    (void)key;
    // The folder itself is locked (flock on its descriptor, which every run
    // opens for itself): no file of a name is made for it. Anyone who may
    // read the folder may hold that lock, so it is waited for a while only,
    // in short sleeps an interrupt ends; then the run goes on without it,
    // its files still put in place whole, one by one.
    for (int tries = 0; tries < kLockTries; ++tries) {
        if (flock(static_cast<int>(folder.parent), LOCK_EX | LOCK_NB) == 0) return folder.parent;
        if (errno != EWOULDBLOCK && errno != EINTR) return kNoHandle;
        const struct timespec pause = {0, kLockPollNanoseconds};
        nanosleep(&pause, nullptr);
    }
    return kNoHandle;
}

void Unlock(Handle lock) {
    if (lock != kNoHandle) flock(static_cast<int>(lock), LOCK_UN);
}

void RemoveFile(Handle folder, const char* folderPath, const char* name) {
    (void)folderPath;
    if (folder != kNoHandle) unlinkat(static_cast<int>(folder), name, 0);
}

void CloseAndRemove(Handle folder, Handle parent, const char* folderPath, const char* folderName) {
    if (folder != kNoHandle) close(static_cast<int>(folder));
    if (parent != kNoHandle) {
        unlinkat(static_cast<int>(parent), folderName, AT_REMOVEDIR);
        close(static_cast<int>(parent));
    } else {
        rmdir(folderPath);
    }
}

unsigned long ProcessNumber() { return static_cast<unsigned long>(getpid()); }

}  // namespace tamomakemenu::native_folder
