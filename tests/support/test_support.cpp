#include "support/test_support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "api/debug_trace.h"

namespace tamo::test {

namespace {

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

}  // namespace

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/tamo-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = buffer.data();
}

TempDir::~TempDir() {
    RunCommand("chmod -R u+rwx " + ShellQuote(m_path) + " 2>/dev/null; rm -rf " + ShellQuote(m_path));
}

int RunCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

bool Ffmpeg(const std::string& arguments) {
    return RunCommand("ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments) == 0;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

::testing::AssertionResult AppearInOrder(const std::string& text, const std::vector<std::string>& pieces) {
    size_t from = 0;
    for (const std::string& piece : pieces) {
        const size_t at = text.find(piece, from);
        if (at == std::string::npos) {
            return ::testing::AssertionFailure() << "missing or out of order: " << piece << "\nin:\n" << text;
        }
        from = at + piece.size();
    }
    return ::testing::AssertionSuccess();
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : m_name(name) {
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

void TestRegistry::SetWind(const std::string& bytes) { WriteFileBytes(m_key + "/wind", bytes); }

void TestRegistry::RemoveWind() { unlink((m_key + "/wind").c_str()); }

void TestRegistry::RemoveKey() { RunCommand("rm -rf " + ShellQuote(m_key)); }

TraceOn::TraceOn() {
    ResetDebugSwitchForTesting();
    m_registry.SetWind(std::string("\x01\x00\x00\x00", 4));
}

TraceOn::~TraceOn() { ResetDebugSwitchForTesting(); }

}  // namespace tamo::test
