// Ctrl-C and SIGTERM through POSIX signal handlers; SIGHUP (the terminal
// closed) counts as SIGTERM, as closing the console does on Windows.
#include "cli/run/interrupt.h"
#include "cli/run/opening_phase.h"
#include "cli/run/run_folder_cleanup.h"

#include <atomic>
#include <csignal>

#include <pthread.h>
#include <unistd.h>

namespace tamomakemenu {

namespace {

std::atomic<int> g_signal{0};
struct sigaction g_oldInterrupt {};
struct sigaction g_oldTerminate {};
struct sigaction g_oldHangUp {};
struct sigaction g_oldAlarm {};
sigset_t g_oldMask {};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free flag");

extern "C" void OnInterrupt(int received) {
    const int signalNumber = received == SIGHUP ? SIGTERM : received;
    const int earlier = g_signal.exchange(signalNumber);
    // Only async-signal-safe calls here: the second signal quits at once,
    // and so does the first while the inputs are being opened.
    if (earlier != 0) {
        // In a wait with a line of its own, the line is said all the same.
        if (opening::Active()) opening::Abandon(signalNumber);
        run_folder_cleanup::RemoveAll();
        _exit(ExitStatusForSignal(earlier));
    }
    if (!opening::Active()) return;
    // The library is opening an input it holds a script for: the call may
    // return and the inputs be closed, for a while.
    if (opening::Deferred()) {
        alarm(kOpeningGraceSeconds);
        return;
    }
    opening::Abandon(signalNumber);
}

// The call in progress did not return in time: the process ends all the same.
extern "C" void OnGraceOver(int) {
    if (opening::Active() && opening::Deferred()) opening::Abandon(g_signal.load());
}

sigset_t InterruptSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

namespace {

// Guards alive: one inside another (a disc's menu inside the disc) leaves
// the outer one's handlers, and a signal it noted, as they are.
int g_guards = 0;

}  // namespace

InterruptGuard::InterruptGuard() {
    if (g_guards++ > 0) return;
    g_signal.store(0);
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &g_oldInterrupt);
    sigaction(SIGTERM, &action, &g_oldTerminate);
    sigaction(SIGHUP, &action, &g_oldHangUp);
    struct sigaction grace {};
    grace.sa_handler = OnGraceOver;
    grace.sa_flags = SA_RESTART;
    sigemptyset(&grace.sa_mask);
    sigaction(SIGALRM, &grace, &g_oldAlarm);
}

InterruptGuard::~InterruptGuard() {
    if (--g_guards > 0) return;
    sigaction(SIGINT, &g_oldInterrupt, nullptr);
    sigaction(SIGTERM, &g_oldTerminate, nullptr);
    sigaction(SIGHUP, &g_oldHangUp, nullptr);
    alarm(0);
    sigaction(SIGALRM, &g_oldAlarm, nullptr);
}

SignalsBlocked::SignalsBlocked() {
    const sigset_t blocked = InterruptSignals();
    // One global holds the earlier mask, so two of these must not overlap; the thread that blocked
    // must also be the one that restores.
    pthread_sigmask(SIG_BLOCK, &blocked, &g_oldMask);
}

SignalsBlocked::~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &g_oldMask, nullptr); }

int PendingInterrupt() { return g_signal.load(); }

void OutputFinished() {}

void opening::Abandon(int signalNumber) {
    run_folder_cleanup::RemoveAll();
    size_t length = 0;
    const char* line = LineFor(signalNumber, &length);
    const ssize_t ignored = write(STDERR_FILENO, line, length);
    (void)ignored;
    _exit(ExitStatusForSignal(signalNumber));
}

}  // namespace tamomakemenu
