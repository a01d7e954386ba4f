// Ctrl-C, Ctrl-Break and the console closing through a console control
// handler, which Windows runs on a thread of its own.
#include "cli/run/interrupt.h"
#include "cli/run/opening_phase.h"
#include "cli/run/run_folder_cleanup.h"

#include <atomic>

#include <windows.h>

namespace tamomakemenu {

namespace {

// Windows ends the process soon after a close handler returns (about five
// seconds after the event); the handler waits a little less for the file.
constexpr DWORD kCloseWaitMilliseconds = 4500;
constexpr DWORD kGracePoll = 10;
static_assert(kOpeningGraceSeconds * 1000 < kCloseWaitMilliseconds, "Windows ends a closing console's process");

std::atomic<int> g_signal{0};
HANDLE g_outputFinished = nullptr;

int SignalFor(DWORD controlType) {
    switch (controlType) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT: return SIGINT;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: return SIGTERM;
        default: return 0;
    }
}

BOOL WINAPI OnConsoleControl(DWORD controlType) {
    const int signalNumber = SignalFor(controlType);
    if (signalNumber == 0) return FALSE;
    const int earlier = g_signal.exchange(signalNumber);
    // The second request ends the process at once, as on POSIX.
    if (earlier != 0) {
        // In a wait with a line of its own, the line is said all the same.
        if (opening::Active()) opening::Abandon(signalNumber);
        run_folder_cleanup::RemoveAll();
        TerminateProcess(GetCurrentProcess(), static_cast<UINT>(ExitStatusForSignal(earlier)));
    }
    // While the inputs are opened the first request ends it at once too,
    // but for a while after the library was given an input it holds a script
    // for: the call in progress may return and the inputs be closed.
    if (opening::Active() && opening::Deferred()) {
        for (DWORD waited = 0; waited < kOpeningGraceSeconds * 1000 && opening::Active(); waited += kGracePoll) {
            Sleep(kGracePoll);
        }
    }
    if (opening::Active()) opening::Abandon(signalNumber);
    if (signalNumber == SIGTERM && g_outputFinished != nullptr) {
        // The process ends when this returns: let the render stop and the
        // file get its trailer first.
        WaitForSingleObject(g_outputFinished, kCloseWaitMilliseconds);
    }
    return TRUE;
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
    // One event for the process: a handler may still wait on it after a guard.
    if (g_outputFinished == nullptr) g_outputFinished = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    else ResetEvent(g_outputFinished);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

InterruptGuard::~InterruptGuard() {
    if (--g_guards > 0) return;
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    OutputFinished();
}

SignalsBlocked::SignalsBlocked() {}

SignalsBlocked::~SignalsBlocked() {}

int PendingInterrupt() { return g_signal.load(); }

void OutputFinished() {
    if (g_outputFinished != nullptr) SetEvent(g_outputFinished);
}

void opening::Abandon(int signalNumber) {
    run_folder_cleanup::RemoveAll();
    size_t length = 0;
    const char* line = LineFor(signalNumber, &length);
    DWORD written = 0;
    const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    // A console shows the line's UTF-8 (a name) whole as UTF-16.
    wchar_t wide[kLongestOpeningLine];
    const int units = GetConsoleMode(errors, &mode)
                          ? MultiByteToWideChar(CP_UTF8, 0, line, static_cast<int>(length), wide, kLongestOpeningLine)
                          : 0;
    if (units > 0) {
        WriteConsoleW(errors, wide, static_cast<DWORD>(units), &written, nullptr);
    } else {
        WriteFile(errors, line, static_cast<DWORD>(length), &written, nullptr);
    }
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(ExitStatusForSignal(signalNumber)));
    for (;;) Sleep(INFINITE);  // TerminateProcess does not return for the calling process
}

}  // namespace tamomakemenu
