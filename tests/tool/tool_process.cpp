/*
 * Starts a child process with fork and execv, sending its standard output to a file and its
 * standard error into a pipe that the parent reads. Callers can follow the child line by line,
 * signal it and poll for its end; Finish then gathers what is left into one ToolResult. The
 * process number, the ended flag and the two text buffers carry the state between these calls, so
 * that the child is reaped once and no error text is lost. RunTool does it all in one call, while
 * Output runs a shell command through popen instead.
 */
#include "tool_process.h"

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/test_support.h"

namespace tamo::test {

RunningTool::RunningTool(const std::vector<std::string>& arguments, const std::string& outFile,
                         const ChildSetup& setup)
    : m_outFile(outFile) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
    if (setup.errorReaderGone) {
        // Closed before the child exists: its every write finds no reader.
        close(pipeEnds[0]);
        pipeEnds[0] = open("/dev/null", O_RDONLY);
    }
    const std::string preload = "LD_PRELOAD=" + setup.preload;
    const std::string path = "PATH=" + setup.path.value_or("");
    // A sanitizer build's runtime wants to come first in the library list;
    // the preloaded library comes before it here, on purpose.
    const char* sanitizerOptions = getenv("ASAN_OPTIONS");
    const std::string asanOptions = std::string("ASAN_OPTIONS=") + (sanitizerOptions ? sanitizerOptions : "") +
                                    ":verify_asan_link_order=0";
    std::vector<std::string> words = {setup.program.empty() ? std::string(TAMOMAKEMENU_PATH) : setup.program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of words, which must not change or go away before
    // execv.
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    m_pid = fork();
    if (m_pid == 0) {
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        if (setup.fileSizeLimit > 0) {
            const rlimit limit{static_cast<rlim_t>(setup.fileSizeLimit), static_cast<rlim_t>(setup.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
            // An ignored signal stays ignored through execv, so a write past the limit then fails
            // with EFBIG instead of ending the process.
            signal(SIGXFSZ, setup.fileSizeSignal ? SIG_DFL : SIG_IGN);
        }
        if (setup.filePermissionsHold) {
            // Root keeps these powers through exec only if they stay in its
            // bounding set; an ordinary user never had them.
            prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
            prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
        }
        if (!setup.preload.empty()) {
            // putenv keeps the pointer rather than a copy; the strings live in the constructor's
            // frame, which lasts until execv.
            putenv(const_cast<char*>(preload.c_str()));
            putenv(const_cast<char*>(asanOptions.c_str()));
        }
        if (setup.path) putenv(const_cast<char*>(path.c_str()));
        execv(argv[0], argv.data());
        // Reached only if execv fails; _exit skips the exit handlers and stdio buffers copied from
        // the parent.
        _exit(127);
    }
    // While the parent held this end open, its reads would never see the end of the pipe.
    close(pipeEnds[1]);
    if (m_pid < 0) throw std::runtime_error("fork failed");
    m_errFd = pipeEnds[0];
}

RunningTool::~RunningTool() {
    // Once reaped, the number may belong to another process, so it must not be signalled.
    if (m_pid > 0 && !m_ended) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_errFd >= 0) close(m_errFd);
}

// With "one\ntw" read, this returns "one", moves "one\n" to m_errSoFar and keeps "tw" pending. A
// last piece without a newline is not returned but stays for Finish.
std::optional<std::string> RunningTool::ReadErrorLine() {
    for (;;) {
        const auto newline = m_pending.find('\n');
        if (newline != std::string::npos) {
            std::string line = m_pending.substr(0, newline);
            m_errSoFar += m_pending.substr(0, newline + 1);
            m_pending.erase(0, newline + 1);
            return line;
        }
        char buffer[4096];
        const ssize_t count = read(m_errFd, buffer, sizeof buffer);
        if (count <= 0) return std::nullopt;
        m_pending.append(buffer, static_cast<size_t>(count));
    }
}

void RunningTool::Signal(int signalNumber) { kill(m_pid, signalNumber); }

bool RunningTool::EndsWithin(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!m_ended) {
        // The status is kept for Finish, since a child can be waited for only once. A limit of
        // zero still polls once.
        if (waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
            m_ended = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

ToolResult RunningTool::Finish() {
    char buffer[4096];
    // Reading comes before waiting: a child blocked on a full pipe would never end.
    for (ssize_t count; (count = read(m_errFd, buffer, sizeof buffer)) > 0;) {
        m_pending.append(buffer, static_cast<size_t>(count));
    }
    int status = m_status;
    if (!m_ended) waitpid(m_pid, &status, 0);
    // Tells the destructor that there is nothing left to kill.
    m_pid = -1;
    ToolResult result;
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : -1;
    result.err = m_errSoFar + m_pending;
    result.out = ReadFileBytes(m_outFile);
    return result;
}

std::string Output(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string text;
    // If popen fails the text is empty, just as for a command that prints nothing.
    if (!pipe) return text;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) text.append(buffer, got);
    return text;
}

ToolResult RunTool(const std::vector<std::string>& arguments, const std::string& outFile,
                   const ChildSetup& setup) {
    RunningTool tool(arguments, outFile, setup);
    return tool.Finish();
}

}  // namespace tamo::test
