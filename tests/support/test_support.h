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

// A registry folder of its own for the debug switch: the value "wind" under
// SOFTWARE/Tamoline/Debug, pointed at by TAMOLINE_REGISTRY.
class TestRegistry {
public:
    TestRegistry();
    void SetWind(const std::string& bytes);
    void RemoveWind();
    void RemoveKey();

private:
    TempDir m_root;
    ScopedEnv m_env;
    std::string m_key;
};

// Turns the library's trace on for the scope of a test (fresh switch).
class TraceOn {
public:
    TraceOn();
    ~TraceOn();

private:
    TestRegistry m_registry;
};

// Runs a function with the trace on and stderr captured (the trace goes
// there) and gives the captured text.
template <typename Function>
std::string CaptureTrace(Function function) {
    TraceOn trace;
    ::testing::internal::CaptureStderr();
    function();
    return ::testing::internal::GetCapturedStderr();
}

}  // namespace tamo::test
