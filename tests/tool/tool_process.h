// Runs the built tamomakemenu as a child process, with its standard error
// read through a pipe (so it is not a terminal) and its standard output
// collected in a file.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tamo::test {

struct ToolResult {
    bool exited = false;  // false: ended by a signal
    int status = -1;      // exit status when exited
    std::string out;
    std::string err;
};

// How the child is set up before the tool starts, beyond the defaults.
struct ChildSetup {
    long long fileSizeLimit = 0;  // bytes a file may reach (RLIMIT_FSIZE, SIGXFSZ ignored); 0: none
    bool fileSizeSignal = false;  // SIGXFSZ left as a shell's `ulimit -f` leaves it: the end of the process
    std::string preload;          // a library for LD_PRELOAD; empty: none
    bool errorReaderGone = false; // standard error is a pipe that nobody reads any more
    bool filePermissionsHold = false; // even for root: a file's mode bits bind as for any user
    std::string program;          // a copy of the tool to run in its place; empty: the built one
    std::optional<std::string> path;  // the tool's PATH; none: the test's own
};

class RunningTool {
public:
    // outFile receives standard output; the folder must exist.
    RunningTool(const std::vector<std::string>& arguments, const std::string& outFile,
                const ChildSetup& setup = ChildSetup());
    ~RunningTool();
    RunningTool(const RunningTool&) = delete;
    RunningTool& operator=(const RunningTool&) = delete;

    // The next line of standard error (without its newline); nothing at its end.
    std::optional<std::string> ReadErrorLine();
    void Signal(int signalNumber);
    // The child's process number.
    int Pid() const { return m_pid; }
    // Whether the tool ends within the time; Finish gives its result then.
    bool EndsWithin(std::chrono::milliseconds limit);
    // Reads the rest of standard error and waits for the end.
    ToolResult Finish();

private:
    int m_pid = -1;
    bool m_ended = false;
    int m_status = 0;
    int m_errFd = -1;
    std::string m_outFile;
    std::string m_errSoFar;  // all lines read
    std::string m_pending;   // read but not yet returned
};

// Standard output of a shell command.
std::string Output(const std::string& command);

// Runs to the end.
ToolResult RunTool(const std::vector<std::string>& arguments, const std::string& outFile,
                   const ChildSetup& setup = ChildSetup());

}  // namespace tamo::test
