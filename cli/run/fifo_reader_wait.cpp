#include "cli/run/fifo_reader_wait.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tamomakemenu {

#ifndef _WIN32
bool IsFifo(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}

FifoReaderWait::FifoReaderWait(const std::string& path) {
    if (IsFifo(path)) m_descriptor = open(path.c_str(), O_WRONLY | O_CLOEXEC);
}

FifoReaderWait::~FifoReaderWait() {
    if (m_descriptor >= 0) close(m_descriptor);
}
#else
bool IsFifo(const std::string&) { return false; }

FifoReaderWait::FifoReaderWait(const std::string&) {}

FifoReaderWait::~FifoReaderWait() {}
#endif

}  // namespace tamomakemenu
