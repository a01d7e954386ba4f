// Helpers shared by the tests: temporary folders, media fixtures made with
// the ffmpeg command at test time, a registry folder for the debug switch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tamo::test {

// A fresh folder, removed with everything in it at the end of the scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Runs a shell command; its exit status (-1 when it could not run).
int RunCommand(const std::string& command);

// Runs a program of this build (a test host) with the given arguments,
// its standard output going to the file outputPath (lines ended by "\n"
// alone); its exit status (-1 when it could not run).
int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& outputPath);

// The file name of a program of this build: with ".exe" on Windows.
std::string ExecutableName(const std::string& stem);

// Runs the ffmpeg command quietly with the given arguments (after -y) and
// reports whether it succeeded.
bool Ffmpeg(const std::string& arguments);

// The script the library writes for a source (without its zero byte), spelt
// out here rather than taken from the code that writes it.
inline std::string ExpectedScriptText(const std::string& source) {
    return "DirectShowSource(\"" + source + "\",fps=29.97,convertfps=true)";
}

void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);

// Whether every piece occurs in text, each after the one before it (a trace
// holds its lines in the order they were emitted).
::testing::AssertionResult AppearInOrder(const std::string& text, const std::vector<std::string>& pieces);

// Removes an environment variable.
void UnsetEnv(const char* name);

// Sets an environment variable for the scope, restoring the earlier state.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    bool m_had = false;
    std::string m_old;
};

// The debug switch's registry value "wind" under SOFTWARE/Tamoline/Debug:
// on POSIX in a registry folder of its own, pointed at by TAMOLINE_REGISTRY;
// on Windows in the machine's registry (HKEY_LOCAL_MACHINE), where the
// value starts out deleted.
class TestRegistry {
public:
    TestRegistry();
    ~TestRegistry();
    TestRegistry(const TestRegistry&) = delete;
    TestRegistry& operator=(const TestRegistry&) = delete;
    void SetWind(const std::string& bytes);
    void RemoveWind();
    void RemoveKey();

private:
#ifndef _WIN32
    TempDir m_root;
    ScopedEnv m_env;
    std::string m_key;
#endif
};

// Turns the library's trace on for the scope of a test (fresh switch).
class TraceOn {
public:
    TraceOn();
    ~TraceOn();

private:
    TestRegistry m_registry;
};

// Collects what the trace emits while it lives: standard error on POSIX, the
// debugger output (OutputDebugStringA) on Windows.
class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;
    // The text collected so far; collecting ends.
    std::string Take();

private:
    bool m_taking = true;
};

// Runs a function with the trace on and captured, and gives the text.
template <typename Function>
std::string CaptureTrace(Function function) {
    TraceOn trace;
    TraceCapture capture;
    function();
    return capture.Take();
}

}  // namespace tamo::test
