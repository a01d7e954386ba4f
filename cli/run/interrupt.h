// Ctrl-C during a render. The first SIGINT (or SIGTERM) is only noted, so
// that the polling thread can ask the library to stop and the file is
// finished properly; a second one ends the process at once, removing the
// run's folders first. On Windows a
// console control handler does the same: Ctrl-C and Ctrl-Break count as
// SIGINT, closing the console (or logging off, shutting down) as SIGTERM.
#pragma once

#include <csignal>
#include <cstddef>
#include <string>

namespace tamomakemenu {

// Installs the handlers for its lifetime and restores the earlier ones after.
// One made while another lives changes nothing: the outer one holds, with
// any signal it has noted (a Ctrl-C just before a disc makes its menu).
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

// From the start of a render until the library begins to write its file,
// nothing has been written and an open may block for ever (a background read
// from a FIFO that nobody writes, a source that pauses, twenty large inputs).
// A stop request could only be seen once the opens are done, so while an
// OpeningPhase lives the first interrupt ends the process at once instead:
// the handler writes the line prepared for that signal to standard error and
// exits with the interrupted status, removing nothing, since nothing was
// made (but see LetOpensFinishOnInterrupt). On POSIX the signal handler does this with write and _exit; on
// Windows the console handler, which runs on a thread of its own, with
// WriteFile and TerminateProcess. Needs an InterruptGuard around it.
// The longest line an OpeningPhase keeps, newline included, in bytes; a
// longer one is cut on a whole UTF-8 character and keeps its newline.
constexpr size_t kLongestOpeningLine = 8191;

//
// The same holds for every other wait that no stop request reaches (sound
// read from a FIFO, an output or a picture written to one), with a line of
// its own; there the handler also removes the run's folders
// (run_folder_cleanup.h), as it does in the opening phase.
class OpeningPhase {
public:
    // The whole line, newline included, for SIGINT and for SIGTERM.
    // `honourEarlier`: an interrupt that came before the phase ends the
    // process as it begins; otherwise one that came earlier (a render
    // stopped) is left to the code that took it, and only the next ends it.
    OpeningPhase(const std::string& interruptLine, const std::string& terminateLine, bool honourEarlier = true);
    ~OpeningPhase();
    OpeningPhase(const OpeningPhase&) = delete;
    OpeningPhase& operator=(const OpeningPhase&) = delete;
};

// Ends the opening phase early, just before the render starts: from then on
// an interrupt is a stop request again. Does nothing outside the phase.
void EndOpeningPhase();

// In the opening phase, before the library is given an input it reads
// through a script (a file it writes, and removes when the input is closed):
// from then on the first interrupt of the phase is only noted, so that the
// call in progress can return and the inputs be closed, which leaves no
// script behind. The process still ends at once at a second interrupt, and
// by itself when the call has not returned within kOpeningGraceSeconds.
constexpr int kOpeningGraceSeconds = 4;
void LetOpensFinishOnInterrupt();

// Whether an interrupt came in the opening phase and was only noted.
bool InterruptedWhileOpening();

// For a caller that has closed what the library held: ends the process as
// the interrupt that InterruptedWhileOpening saw would have, with the
// phase's line and the interrupted status.
[[noreturn]] void AbandonOpening();

// Exit status of a process that a signal stopped: 128 + its number, as
// shells report it (130 for SIGINT).
inline int ExitStatusForSignal(int signalNumber) { return 128 + signalNumber; }

}  // namespace tamomakemenu
