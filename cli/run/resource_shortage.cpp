#include "cli/run/resource_shortage.h"

#ifndef _WIN32
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace tamomakemenu {

std::string CannotCreate(const std::error_code& reason) {
    if (reason == std::errc::too_many_files_open || reason == std::errc::too_many_files_open_in_system ||
        reason == std::errc::not_enough_memory) {
        return "the file cannot be created (" + reason.message() + ")" + ResourceShortage();
    }
    return "the file cannot be created; check that its folder exists and can be written (" + reason.message() + ")";
}

#ifdef _WIN32
std::string ResourceShortage() { return ""; }
#else
namespace {

// Descriptors an ordinary open of an input takes (the file, a probe, a
// script's reading): fewer free than these and the open may have failed for
// want of them.
constexpr int kSpareDescriptors = 8;
// Address space a picture or an encoder of a large menu takes.
constexpr size_t kSpareBytes = size_t{64} << 20;

std::string Limit(int resource, const char* flag, long long unit) {
    struct rlimit limit {};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::string(" (") + flag + ")";
    return std::string(" (") + flag + " " + std::to_string(static_cast<long long>(limit.rlim_cur) / unit) + ")";
}

bool DescriptorsShort() {
    std::vector<int> spare;
    bool shortOfThem = false;
    for (int count = 0; count < kSpareDescriptors; ++count) {
        const int descriptor = dup(STDERR_FILENO);
        if (descriptor < 0) {
            shortOfThem = errno == EMFILE || errno == ENFILE;
            break;
        }
        spare.push_back(descriptor);
    }
    for (const int descriptor : spare) close(descriptor);
    return shortOfThem;
}

// The process's address space in use, from /proc/self/statm; 0 unknown.
unsigned long long AddressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    unsigned long long pages = 0;
    if (!(statm >> pages)) return 0;
    return pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
}

// Under a limit of the address space, when what is in use has passed half
// of it (the failed step has let go of what it took by then, and the frames
// and encoders of a large menu come and go in large pieces), or a little
// more cannot be had.
bool AddressSpaceShort() {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
    if (AddressSpaceInUse() > limit.rlim_cur / 2) return true;
    void* probe = mmap(nullptr, kSpareBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED) return true;
    munmap(probe, kSpareBytes);
    return false;
}

bool ThreadsShort() {
    try {
        std::thread([] {}).join();
        return false;
    } catch (const std::system_error&) {
        return true;
    }
}

}  // namespace

std::string ResourceShortage() {
    if (DescriptorsShort()) {
        return "; the process ran out of file descriptors" + Limit(RLIMIT_NOFILE, "ulimit -n", 1);
    }
    if (AddressSpaceShort()) return "; the process ran out of memory" + Limit(RLIMIT_AS, "ulimit -v", 1024);
    if (ThreadsShort()) return "; the system gives the process no more threads" + Limit(RLIMIT_NPROC, "ulimit -u", 1);
    return "";
}
#endif

}  // namespace tamomakemenu
