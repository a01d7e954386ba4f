// The Windows side of the test helpers, for the suite run under Wine: folders
// on the drive that Wine maps to the Unix root, commands (the ffmpeg command
// that makes fixtures) run by the Unix shell, the machine's real registry, the
// trace caught as the debugger output.
#include "support/test_support.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <stdlib.h>
#include <thread>

#include <windows.h>

namespace tamo::test {

namespace {

// Wine maps drive Z: to the Unix root: Z:/tmp/x is /tmp/x for the Unix
// programs that make the fixtures.
constexpr const char* kUnixRootDrive = "Z:";
constexpr auto kCommandTimeout = std::chrono::minutes(5);

std::string UnixPath(std::string text) {
    const std::string drive = std::string(kUnixRootDrive) + "/";
    for (size_t at = text.find(drive); at != std::string::npos; at = text.find(drive, at)) text.erase(at, 2);
    return text;
}

std::string UniqueName(const char* stem) {
    static std::atomic<unsigned> counter{0};
    return std::string(stem) + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount()) + "-" +
           std::to_string(counter++);
}

const char* kDebugKey = "SOFTWARE\\Tamoline\\Debug";

std::mutex g_traceMutex;
std::string g_trace;

// OutputDebugStringA raises this exception with the text; seen first here,
// it goes no further, as without a debugger.
LONG CALLBACK CollectDebuggerOutput(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    if (record->ExceptionCode != DBG_PRINTEXCEPTION_C || record->NumberParameters < 2) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    const auto* text = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
    const size_t length = static_cast<size_t>(record->ExceptionInformation[0]);
    std::lock_guard<std::mutex> lock(g_traceMutex);
    // The length counts the terminating zero.
    g_trace.append(text, length > 0 ? length - 1 : 0);
    return EXCEPTION_CONTINUE_EXECUTION;
}

PVOID g_traceHandler = nullptr;

}  // namespace

TempDir::TempDir() {
    m_path = std::string(kUnixRootDrive) + "/tmp/" + UniqueName("tamo-wintest-");
    if (!CreateDirectoryA(m_path.c_str(), nullptr)) throw std::runtime_error("cannot create " + m_path);
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

// A Unix program started from Wine has no process handle to wait on or exit
// code to read: the shell leaves its status in a file, which is awaited.
int RunCommand(const std::string& command) {
    TempDir scratch;
    const std::string script = scratch.File("command.sh");
    const std::string status = scratch.File("status");
    {
        std::ofstream out(script, std::ios::binary);
        out << "( " << UnixPath(command) << "\n) </dev/null\necho $? >" << UnixPath(status) << ".part && mv "
            << UnixPath(status) << ".part " << UnixPath(status) << "\n";
    }
    std::string commandLine = "/bin/sh " + UnixPath(script);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return -1;
    }
    if (process.hThread != nullptr) CloseHandle(process.hThread);
    if (process.hProcess != nullptr) CloseHandle(process.hProcess);
    const auto deadline = std::chrono::steady_clock::now() + kCommandTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(status);
        int code = -1;
        if (in >> code) return code;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

// Windows' own rules for one argument of a command line: quoted, with the
// backslashes before a quote doubled and the quote escaped.
std::string QuoteArgument(const std::string& argument) {
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& outputPath) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE) return -1;
    std::string commandLine = QuoteArgument(ExecutableName(program));
    for (const std::string& argument : arguments) commandLine += " " + QuoteArgument(argument);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process);
    CloseHandle(output);
    if (!started) return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The program wrote text lines as Windows ends them; the tests compare
    // lines ended as elsewhere.
    std::string text = ReadFileBytes(outputPath);
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
    WriteFileBytes(outputPath, text);
    return static_cast<int>(status);
}

std::string ExecutableName(const std::string& stem) {
    const std::string suffix = ".exe";
    if (stem.size() >= suffix.size() && stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return stem;
    }
    return stem + suffix;
}

// An empty value removes the variable from the C runtime's environment.
void UnsetEnv(const char* name) { _putenv_s(name, ""); }

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = getenv(name)) {
        m_had = true;
        m_old = old;
    }
    _putenv_s(name, value.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (m_had) _putenv_s(m_name.c_str(), m_old.c_str());
    else UnsetEnv(m_name.c_str());
}

// The value is deleted before and after, so that no other test finds it.
TestRegistry::TestRegistry() { RemoveWind(); }

TestRegistry::~TestRegistry() { RemoveWind(); }

void TestRegistry::SetWind(const std::string& bytes) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kDebugKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        throw std::runtime_error("cannot create the debug key");
    }
    RegSetValueExA(key, "wind", 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                   static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
}

void TestRegistry::RemoveWind() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDebugKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueA(key, "wind");
    RegCloseKey(key);
}

void TestRegistry::RemoveKey() { RegDeleteKeyA(HKEY_LOCAL_MACHINE, kDebugKey); }

TraceCapture::TraceCapture() {
    {
        std::lock_guard<std::mutex> lock(g_traceMutex);
        g_trace.clear();
    }
    g_traceHandler = AddVectoredExceptionHandler(1, CollectDebuggerOutput);
}

TraceCapture::~TraceCapture() { Take(); }

std::string TraceCapture::Take() {
    if (!m_taking) return "";
    m_taking = false;
    RemoveVectoredExceptionHandler(g_traceHandler);
    g_traceHandler = nullptr;
    std::lock_guard<std::mutex> lock(g_traceMutex);
    return g_trace;
}

}  // namespace tamo::test
