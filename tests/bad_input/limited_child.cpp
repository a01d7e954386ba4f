/*
 * Runs a callback in a forked child under resource and permission limits and brings its integers
 * back through a pipe. The child applies the limits first, then runs the step, and sends one
 * tagged message before it exits. The parent reads that message to its end, reaps the child, and
 * judges the result from the exit status and the message together. Helpers that set limits return
 * an empty string on success and the reason otherwise. Memory the step changes is the child's
 * copy, so only the returned values reach the caller.
 */
#include "bad_input/limited_child.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tamo::test {

namespace {

std::string SystemError(const char* call) { return std::string(call) + ": " + std::strerror(errno); }

// Continues after a partial write and retries one that a signal interrupted. A size of zero
// succeeds without writing, which is what an empty list of values needs.
bool WriteAll(int file, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(file, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

std::string ReadAll(int file) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(file, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // End of file and a read error both return what has arrived; the caller finds a truncated
        // report by its form.
        if (got <= 0) return text;
        text.append(buffer, static_cast<size_t>(got));
    }
}

std::string LimitFileSize(int64_t bytes) {
    if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR) return SystemError("signal(SIGXFSZ)");
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return SystemError("getrlimit(RLIMIT_FSIZE)");
    // Only the soft limit changes, so a value above the hard limit makes setrlimit fail. The limit
    // applies to regular files, not to pipes, so the report still gets through at a limit of 0.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return SystemError("setrlimit(RLIMIT_FSIZE)");
    return {};
}

// Takes CAP_DAC_OVERRIDE out of the bounding set where the process may (so
// that nothing it starts gets it back) and out of its effective, permitted
// and inheritable sets, then checks that it is gone.
std::string DropPermissionOverride() {
    prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);  // needs CAP_SETPCAP; the sets below are what counts
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, sets) != 0) return SystemError("capget");
    // The sets are split into 32-bit words: capability 1 lies in word 0 under mask 0x2.
    const auto word = CAP_TO_INDEX(CAP_DAC_OVERRIDE);
    const auto bit = CAP_TO_MASK(CAP_DAC_OVERRIDE);
    sets[word].effective &= ~bit;
    sets[word].permitted &= ~bit;
    sets[word].inheritable &= ~bit;
    if (syscall(SYS_capset, &header, sets) != 0) return SystemError("capset");
    __user_cap_data_struct now[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, now) != 0) return SystemError("capget");
    if ((now[word].effective | now[word].permitted) & bit) return "CAP_DAC_OVERRIDE is still there";
    return {};
}

std::string ApplyLimits(const ChildLimits& limits) {
    if (limits.fileSizeLimit >= 0) {
        const std::string failure = LimitFileSize(limits.fileSizeLimit);
        if (!failure.empty()) return failure;
    }
    if (limits.permissionsHold) return DropPermissionOverride();
    return {};
}

// In the child: "F" and why, or "V" and the step's values.
[[noreturn]] void RunChild(int report, const ChildLimits& limits, const std::function<std::vector<int64_t>()>& step) {
    const std::string failure = ApplyLimits(limits);
    if (!failure.empty()) {
        const std::string text = "F" + failure;
        WriteAll(report, text.data(), text.size());
        _exit(1);
    }
    const std::vector<int64_t> values = step();
    const bool sent = WriteAll(report, "V", 1) && WriteAll(report, values.data(), values.size() * sizeof(int64_t));
    _exit(sent ? 0 : 1);
}

}  // namespace

ChildOutcome RunLimitedChild(const ChildLimits& limits, const std::function<std::vector<int64_t>()>& step) {
    ChildOutcome outcome;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        outcome.failure = SystemError("pipe");
        return outcome;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        RunChild(pipeEnds[1], limits, step);
    }
    // The parent must give up its write end, or ReadAll would never see end of file.
    close(pipeEnds[1]);
    // Reading comes before waitpid: a child blocked on a full pipe could not exit, and both would
    // wait forever.
    const std::string report = child > 0 ? ReadAll(pipeEnds[0]) : std::string();
    close(pipeEnds[0]);
    if (child < 0) {
        outcome.failure = SystemError("fork");
        return outcome;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status)) {
        outcome.failure = "the child ended by signal " + std::to_string(WTERMSIG(status));
    } else if (report.empty()) {
        outcome.failure = "the child reported nothing";
    } else if (report[0] == 'F') {
        outcome.failure = report.substr(1);
    } else if (WEXITSTATUS(status) != 0 || (report.size() - 1) % sizeof(int64_t) != 0) {
        outcome.failure = "the child's report was cut short";
    } else {
        outcome.values.resize((report.size() - 1) / sizeof(int64_t));
        // The values start at offset 1, unaligned for int64_t, so they are copied as bytes.
        std::memcpy(outcome.values.data(), report.data() + 1, report.size() - 1);
        outcome.finished = true;
    }
    return outcome;
}

}  // namespace tamo::test
