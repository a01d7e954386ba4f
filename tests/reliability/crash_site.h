// Tells, in a child process that crashes, whether the crash is FFmpeg's or
// ours. Some FFmpeg releases have faults of their own on rare out-of-memory
// paths (Debian's 5.1 closes an I/O handle twice when a copy of its protocol
// list cannot be allocated); those are reported but are not ours to mend.
#pragma once

namespace tamo::test {

// Exit status of a child whose crash was inside FFmpeg's libraries.
constexpr int kCrashedInFfmpeg = 70;
// Exit status of a child that crashed anywhere else: our code.
constexpr int kCrashedElsewhere = 71;

// Installs handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT that end
// the process with one of the statuses above.
void ReportCrashSite();

}  // namespace tamo::test
