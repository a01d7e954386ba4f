// The POSIX side of the test helpers: folders under TMPDIR, commands through
// the shell, the registry as a folder.
#include "support/test_support.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace tamo::test {

namespace {

// Inside single quotes the shell expands nothing, so spaces, dollar signs and semicolons reach the
// program as they are.
std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        // A single quote cannot be escaped inside single quotes: close them, add an escaped quote,
        // open them again. So it's becomes 'it'\''s'.
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

}  // namespace

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/tamo-test-XXXXXX";
    // mkdtemp writes the chosen name over the six X's, so it needs a writable, zero-terminated
    // copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = buffer.data();
}

TempDir::~TempDir() {
    // A test may have taken permissions off a folder, which would stop rm from emptying it. The
    // semicolon lets rm run even when chmod fails.
    RunCommand("chmod -R u+rwx " + ShellQuote(m_path) + " 2>/dev/null; rm -rf " + ShellQuote(m_path));
}

int RunCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    // -1 stands apart from the exit codes 0 to 255: the shell could not be run or did not exit
    // normally.
    if (status == -1 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

void UnsetEnv(const char* name) { unsetenv(name); }

int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& outputPath) {
    std::string command = ShellQuote(program);
    for (const std::string& argument : arguments) command += " " + ShellQuote(argument);
    return RunCommand(command + " > " + ShellQuote(outputPath));
}

std::string ExecutableName(const std::string& stem) { return stem; }

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : m_name(name) {
    // The old value is copied before setenv can overwrite it. A variable set to an empty text
    // counts as set and comes back empty, not removed.
    if (const char* old = std::getenv(name)) {
        m_had = true;
        m_old = old;
    }
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (m_had) setenv(m_name.c_str(), m_old.c_str(), 1);
    else unsetenv(m_name.c_str());
}

TestRegistry::TestRegistry()
    : m_env("TAMOLINE_REGISTRY", m_root.Path()), m_key(m_root.Path() + "/SOFTWARE/Tamoline/Debug") {
    RunCommand("mkdir -p " + ShellQuote(m_key));
}

TestRegistry::~TestRegistry() = default;

void TestRegistry::SetWind(const std::string& bytes) { WriteFileBytes(m_key + "/wind", bytes); }

void TestRegistry::RemoveWind() { unlink((m_key + "/wind").c_str()); }

void TestRegistry::RemoveKey() { RunCommand("rm -rf " + ShellQuote(m_key)); }

TraceCapture::TraceCapture() { ::testing::internal::CaptureStderr(); }

TraceCapture::~TraceCapture() { Take(); }

std::string TraceCapture::Take() {
    // The capture can be ended only once, and the destructor calls Take again after a test has
    // done so.
    if (!m_taking) return "";
    m_taking = false;
    return ::testing::internal::GetCapturedStderr();
}

}  // namespace tamo::test
