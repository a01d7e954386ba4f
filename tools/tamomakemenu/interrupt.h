// Ctrl-C during a render. The first SIGINT (or SIGTERM) is only noted, so
// that the polling thread can ask the library to stop and the file is
// finished properly; a second one ends the process at once. On Windows a
// console control handler does the same: Ctrl-C and Ctrl-Break count as
// SIGINT, closing the console (or logging off, shutting down) as SIGTERM.
#pragma once

#include <csignal>

namespace tamomakemenu {

// Installs the handlers for its lifetime and restores the earlier ones after.
class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;
};

// Keeps SIGINT and SIGTERM away from the calling thread for its lifetime;
// threads started meanwhile inherit that, so only the polling thread sees
// the signals and no system call of the library is interrupted. (Windows runs
// console handlers on a thread of their own: nothing to block there.)
class SignalsBlocked {
public:
    SignalsBlocked();
    ~SignalsBlocked();
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;
};

// The number of the first signal received since the guard was installed,
// or 0.
int PendingInterrupt();

// Tells a handler that waits for it (Windows, the console closing) that the
// output file is finished, so that the process may end.
void OutputFinished();

// Exit status of a process that a signal stopped: 128 + its number, as
// shells report it (130 for SIGINT).
inline int ExitStatusForSignal(int signalNumber) { return 128 + signalNumber; }

}  // namespace tamomakemenu
