// Child processes on POSIX: fork, the child's files opened and its folder
// entered before exec, waited for in short sleeps that an interrupt ends.
#include "cli/disc/programs.h"

#include <cstdlib>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "cli/run/interrupt.h"

namespace tamomakemenu {

namespace {

constexpr long kPollNanoseconds = 20 * 1000 * 1000;

// In the child: only what is safe after fork in a process with threads.
[[noreturn]] void StartChild(const ProgramRun& run, char* const* argv) {
    // The files are opened before chdir, so relative names count from the tool's folder. The
    // descriptors opened here close at exec, while the copies dup2 makes stay open.
    const int log = open(run.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int input = open(run.input.empty() ? "/dev/null" : run.input.c_str(), O_RDONLY | O_CLOEXEC);
    // Sharing the log's descriptor shares its file position, so output and errors do not overwrite
    // each other.
    const int output =
        run.output.empty() ? log : open(run.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (log < 0 || input < 0 || output < 0 || dup2(input, STDIN_FILENO) < 0 || dup2(output, STDOUT_FILENO) < 0 ||
        dup2(log, STDERR_FILENO) < 0 || (!run.folder.empty() && chdir(run.folder.c_str()) != 0)) {
        // _exit skips the exit handlers and stdio buffers copied from the tool, which would
        // otherwise run or be written twice.
        _exit(127);
    }
    // The tool's handlers and blocked signals are not the program's.
    sigset_t none;
    // A signal mask and ignored signals outlast exec, so both are reset here.
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    execv(run.program.c_str(), argv);
    _exit(127);
}

}  // namespace

std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return "";
    const std::string folders = path;
    // An empty entry means the current folder, and <= lets a trailing one count: "/usr/bin:" has 9
    // characters, and the round at start 9 tries ".".
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = end == start ? "." : folders.substr(start, end - start);
        const std::string candidate = folder + "/" + name;
        struct stat status {};
        // Folders can pass the X_OK test as well, hence the check for a regular file.
        if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return "";
}

int RunProgram(const ProgramRun& run) {
    // Built before the fork, as allocating in the child could deadlock; argv points into these
    // strings, so they must stay unchanged.
    std::vector<std::string> words = {run.program};
    words.insert(words.end(), run.arguments.begin(), run.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) StartChild(run, argv.data());
    bool told = false;
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (ended < 0) return -1;
        // SIGTERM goes out once, and the loop keeps waiting so that the child is still reaped.
        if (!told && PendingInterrupt() != 0) {
            kill(child, SIGTERM);
            told = true;
        }
        const struct timespec pause = {0, kPollNanoseconds};
        nanosleep(&pause, nullptr);
    }
}

}  // namespace tamomakemenu
