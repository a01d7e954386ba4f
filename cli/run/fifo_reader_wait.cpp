/*
 * Keeps a FIFO's writing end open for as long as the object lives. The constructor returns once a
 * reader has come or the open has failed, so error must be looked at before Reached is used.
 */
#include "cli/run/fifo_reader_wait.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tamomakemenu {

#ifndef _WIN32
bool IsFifo(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}

FifoReaderWait::FifoReaderWait(const std::string& path, const FileIdentity& identity, std::error_code& error)
    : m_descriptor(OpenDirectOutput(path, identity, error)) {}

FifoReaderWait::~FifoReaderWait() {
    if (m_descriptor >= 0) close(m_descriptor);
}

// Descriptor 5 gives /proc/self/fd/5, which leads to the FIFO only until the destructor closes it.
std::string FifoReaderWait::Reached() const { return "/proc/self/fd/" + std::to_string(m_descriptor); }
#else
bool IsFifo(const std::string&) { return false; }

FifoReaderWait::FifoReaderWait(const std::string&, const FileIdentity&, std::error_code& error) {
    error = std::make_error_code(std::errc::function_not_supported);
}

FifoReaderWait::~FifoReaderWait() {}

std::string FifoReaderWait::Reached() const { return ""; }
#endif

}  // namespace tamomakemenu
