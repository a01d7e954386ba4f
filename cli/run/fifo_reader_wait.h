// A FIFO the library writes into itself. Opening a FIFO for writing waits
// until somebody opens it for reading; done by the library inside Make, no
// stop request would reach that wait, and by then its name might lead
// elsewhere. So the tool opens it first, as the file it was when checked, in
// a wait an interrupt may end (direct_output.h), and holds it open until the
// run ends; the library is given a name in the run's folder that leads to
// that open descriptor (/proc/self/fd/N), with the extension that tells it
// the container.
#pragma once

#include <string>
#include <system_error>

#include "cli/run/direct_output.h"

namespace tamomakemenu {

// Whether `path` is a FIFO (never on Windows).
bool IsFifo(const std::string& path);

class FifoReaderWait {
public:
    // Waits for a reader of the FIFO `path`, which must still be `identity`;
    // sets `error` when it cannot be opened or is another file now.
    FifoReaderWait(const std::string& path, const FileIdentity& identity, std::error_code& error);
    ~FifoReaderWait();
    FifoReaderWait(const FifoReaderWait&) = delete;
    FifoReaderWait& operator=(const FifoReaderWait&) = delete;

    // The open FIFO as a name that leads to it whatever happens to its own.
    std::string Reached() const;

private:
    int m_descriptor = -1;
};

}  // namespace tamomakemenu
