// Child processes on Windows: the package's programs beside tamomakemenu.exe
// first, then PATH. The child's files are opened by the tool through the
// wide calls and handed over as its standard handles (and no other handle of
// the tool's), its folder given as its current directory; it runs in a job
// that ends it when the tool ends, and is waited for in short waits that an
// interrupt ends.
#include "cli/disc/programs.h"

#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include <windows.h>

#include "cli/disc/long_path.h"
#include "cli/file_path.h"
#include "cli/run/interrupt.h"

namespace tamomakemenu {

namespace {

constexpr DWORD kPollMilliseconds = 20;
// Exit codes from here up are the system's report of a crash (an access
// violation, a stack overflow), not the program's own status.
constexpr DWORD kFirstCrashCode = 0xC0000000;

std::string Utf8(const std::wstring& wide) {
    const std::filesystem::path path(wide);
    return path.u8string();
}

bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The folder tamomakemenu.exe lies in, with its separator; empty when
// unknown.
std::wstring OwnFolder() {
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return L"";
        if (length < name.size()) {
            const std::wstring path(name.data(), length);
            const size_t separator = path.find_last_of(L"\\/");
            return separator == std::wstring::npos ? L"" : path.substr(0, separator + 1);
        }
        name.resize(name.size() * 2);
    }
}

std::wstring EnvironmentValue(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return L"";
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
    value.resize(length < size ? length : 0);
    return value;
}

// One argument as the C runtime's parser reads it back: quoted where it
// holds a space, a tab or a quote, its quotes and the backslashes before
// them (or before the closing quote) doubled.
std::wstring Quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t character : argument) {
        if (character == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(character == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += character;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// Whether the system's code page holds every character of `text`.
bool InCodePage(const std::wstring& text) {
    if (GetACP() == CP_UTF8) return true;
    BOOL lost = FALSE;
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, &lost);
    return length > 0 && !lost;
}

// The longest name the disc's programs add to their folder's
// ("VIDEO_TS\VIDEO_TS.BUP", "authoring\title-01.vob"), with room to spare.
constexpr size_t kLongestNameWithin = 32;

// The program's folder as its narrow calls can take it. The C runtime makes
// full paths of relative names where it reads a folder (as dvdauthor does
// its VIDEO_TS), and a full path must be in the system's code page and
// within MAX_PATH (as a process's current folder must be); where the
// folder's is not, its short name, where the volume keeps short names.
std::wstring FolderForNarrowCalls(const std::wstring& folder) {
    const std::wstring full = FullPathName(folder);
    if (InCodePage(full) && full.size() + kLongestNameWithin < MAX_PATH) return folder;
    const std::wstring longForm = LongPathForm(full);
    const DWORD size = GetShortPathNameW(longForm.c_str(), nullptr, 0);
    if (size == 0) return folder;
    std::wstring shortName(size, L'\0');
    const DWORD length = GetShortPathNameW(longForm.c_str(), shortName.data(), size);
    if (length == 0 || length >= size) return folder;
    shortName.resize(length);
    return WithoutLongPrefix(shortName);
}

std::wstring CommandLine(const ProgramRun& run) {
    std::wstring line = Quoted(FilePath(run.program).wstring());
    for (const std::string& argument : run.arguments) line += L" " + Quoted(FilePath(argument).wstring());
    return line;
}

// An owned handle, closed when it goes.
class Owned {
public:
    explicit Owned(HANDLE handle = nullptr) : m_handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~Owned() {
        if (m_handle != nullptr) CloseHandle(m_handle);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    HANDLE Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    HANDLE m_handle;
};

// A file the child inherits as a standard handle.
HANDLE OpenForChild(const std::wstring& path, bool write) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherited, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A job that ends what runs in it when its last handle closes: when the
// tool ends, however it ends, the program ends with it.
HANDLE JobThatEndsWithTheTool() {
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr) return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return job;
}

// The list of handles the child may inherit, for STARTUPINFOEXW.
class InheritedHandles {
public:
    explicit InheritedHandles(std::vector<HANDLE> handles) : m_handles(std::move(handles)) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        m_storage.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(m_storage.data());
        if (size == 0 || !InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
        m_ready = UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, m_handles.data(),
                                            m_handles.size() * sizeof(HANDLE), nullptr, nullptr);
        if (!m_ready) DeleteProcThreadAttributeList(list);
    }
    ~InheritedHandles() {
        if (m_ready) DeleteProcThreadAttributeList(List());
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;
    LPPROC_THREAD_ATTRIBUTE_LIST List() {
        return m_ready ? reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(m_storage.data()) : nullptr;
    }

private:
    std::vector<HANDLE> m_handles;
    std::vector<unsigned char> m_storage;
    bool m_ready = false;
};

// Waits for the program's end; an interrupt of the tool ends it (the
// programs have no gentler stop to ask for). The exit code, or -1 when it
// was ended or crashed.
int WaitFor(HANDLE process) {
    bool ended = false;
    for (;;) {
        const DWORD waited = WaitForSingleObject(process, kPollMilliseconds);
        if (waited == WAIT_FAILED) return -1;
        if (waited == WAIT_OBJECT_0) break;
        if (!ended && PendingInterrupt() != 0) {
            TerminateProcess(process, 1);
            ended = true;
        }
    }
    DWORD code = 0;
    if (ended || !GetExitCodeProcess(process, &code) || code >= kFirstCrashCode) return -1;
    return static_cast<int>(code);
}

}  // namespace

std::string FindOnPath(const std::string& name) {
    const std::wstring file = FilePath(name).wstring() + L".exe";
    const std::wstring own = OwnFolder();
    if (!own.empty() && IsFile(own + file)) return Utf8(own + file);
    const std::wstring folders = EnvironmentValue(L"PATH");
    for (size_t start = 0; start < folders.size();) {
        size_t end = folders.find(L';', start);
        if (end == std::wstring::npos) end = folders.size();
        std::wstring folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') {
            folder = folder.substr(1, folder.size() - 2);
        }
        if (folder.empty()) continue;
        if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
        if (IsFile(folder + file)) return Utf8(folder + file);
    }
    return "";
}

int RunProgram(const ProgramRun& run) {
    const Owned log(OpenForChild(FilePath(run.log).wstring(), true));
    const Owned input(OpenForChild(run.input.empty() ? L"NUL" : FilePath(run.input).wstring(), false));
    const Owned output(run.output.empty() ? nullptr : OpenForChild(FilePath(run.output).wstring(), true));
    if (!log || !input || (!run.output.empty() && !output)) return -1;
    const HANDLE standardOutput = run.output.empty() ? log.Get() : output.Get();
    std::vector<HANDLE> handles = {input.Get(), log.Get()};
    if (standardOutput != log.Get()) handles.push_back(standardOutput);
    InheritedHandles inherited(handles);

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input.Get();
    startup.StartupInfo.hStdOutput = standardOutput;
    startup.StartupInfo.hStdError = log.Get();
    startup.lpAttributeList = inherited.List();
    std::wstring line = CommandLine(run);
    const std::wstring program = FilePath(run.program).wstring();
    const std::wstring folder = run.folder.empty() ? L"" : FolderForNarrowCalls(FilePath(run.folder).wstring());
    const Owned job(JobThatEndsWithTheTool());
    PROCESS_INFORMATION started{};
    const DWORD flags = CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT |
                        (startup.lpAttributeList != nullptr ? EXTENDED_STARTUPINFO_PRESENT : 0);
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo, &started)) {
        return -1;
    }
    const Owned process(started.hProcess);
    const Owned thread(started.hThread);
    // In the job before its first instruction, so that nothing it does
    // outlives the tool.
    if (job) AssignProcessToJobObject(job.Get(), process.Get());
    ResumeThread(thread.Get());
    return WaitFor(process.Get());
}

}  // namespace tamomakemenu
