// Waiting for the reader of a FIFO the library will write into. Opening a
// FIFO for writing waits until somebody opens it for reading; done by the
// library inside Make, no stop request would reach that wait. The tool
// opens it first, in a wait an interrupt may end (interrupt.h), and holds it
// open until the run ends, so that the library's own open returns at once.
#pragma once

#include <string>

namespace tamomakemenu {

// Whether `path` is a FIFO (never on Windows).
bool IsFifo(const std::string& path);

class FifoReaderWait {
public:
    // Waits for a reader when `path` is a FIFO; does nothing otherwise (and
    // on Windows, whose pipes are no files of a folder).
    explicit FifoReaderWait(const std::string& path);
    ~FifoReaderWait();
    FifoReaderWait(const FifoReaderWait&) = delete;
    FifoReaderWait& operator=(const FifoReaderWait&) = delete;

private:
    int m_descriptor = -1;
};

}  // namespace tamomakemenu
