// An output that is no regular file (a FIFO, a device, standard output by
// another name), opened for writing only as the file it was when the run
// checked it: a name that someone swapped for a link meanwhile is refused,
// never followed. A FIFO without a reader is waited for in small sleeps, so
// that an interrupt ends the wait (interrupt.h).
#pragma once

#include <string>
#include <system_error>

namespace tamomakemenu {

// Which file a name led to when the run checked it.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool known = false;
};

// What `name` leads to now; unknown when it does not exist (or on Windows).
FileIdentity IdentityOf(const std::string& name);

// A descriptor open for writing (blocking) on `name`, which must still be
// `expected`; -1 with `error` set otherwise (EXDEV when it is another file
// now). POSIX only: -1 with ENOSYS on Windows.
int OpenDirectOutput(const std::string& name, const FileIdentity& expected, std::error_code& error);

}  // namespace tamomakemenu
