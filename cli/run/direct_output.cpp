/*
 * Ties an output name to one file by its device and inode. IdentityOf takes the pair beforehand;
 * OpenDirectOutput opens the name and compares the pair with that of the descriptor it got, so
 * renaming the file afterwards changes nothing. On Windows no identity is known and opening fails.
 */
#include "cli/run/direct_output.h"

#include <cerrno>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

namespace tamomakemenu {

#ifdef _WIN32
FileIdentity IdentityOf(const std::string&) { return {}; }

int OpenDirectOutput(const std::string&, const FileIdentity&, std::error_code& error) {
    error = std::make_error_code(std::errc::function_not_supported);
    return -1;
}
#else
namespace {

// 10 ms: about a hundred tries a second while no reader has come.
constexpr long kReaderPollNanoseconds = 10 * 1000 * 1000;

}  // namespace

FileIdentity IdentityOf(const std::string& name) {
    struct stat status {};
    if (stat(name.c_str(), &status) != 0) return {};
    return {static_cast<unsigned long long>(status.st_dev), static_cast<unsigned long long>(status.st_ino), true};
}

int OpenDirectOutput(const std::string& name, const FileIdentity& expected, std::error_code& error) {
    error.clear();
    int descriptor = -1;
    // Non-blocking, so that a FIFO without a reader says so (ENXIO) instead
    // of waiting where no interrupt may end the wait.
    while ((descriptor = open(name.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO) {
        const struct timespec pause = {0, kReaderPollNanoseconds};
        nanosleep(&pause, nullptr);
    }
    if (descriptor < 0) {
        error = std::error_code(errno, std::generic_category());
        return -1;
    }
    struct stat status {};
    // An identity that was never known is refused as well, with the same error as another file.
    if (fstat(descriptor, &status) != 0 || !expected.known ||
        static_cast<unsigned long long>(status.st_dev) != expected.device ||
        static_cast<unsigned long long>(status.st_ino) != expected.inode) {
        close(descriptor);
        error = std::make_error_code(std::errc::cross_device_link);
        return -1;
    }
    // Only the open had to be non-blocking: left set, a write to a full FIFO would fail with
    // EAGAIN instead of waiting.
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags >= 0) fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    return descriptor;
}
#endif

}  // namespace tamomakemenu
