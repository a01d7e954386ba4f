// Win32 implementation of the platform layer.
#include "platform/platform.h"

#include <windows.h>

#include <cstring>
#include <optional>
#include <vector>

#include "platform/system_name_win32.h"
#include "platform/unicode_text.h"

namespace tamo::platform {

namespace {

// The prefix of a name that the system takes as written ("\\?\C:\...",
// "\\?\UNC\..."): its "?" is part of the prefix, no wildcard.
constexpr char kVerbatimPrefix[] = "\\\\?\\";

bool HasWildcard(const char* path) {
    if (std::strncmp(path, kVerbatimPrefix, sizeof kVerbatimPrefix - 1) == 0) path += sizeof kVerbatimPrefix - 1;
    for (const char* c = path; *c != '\0'; ++c) {
        if (*c == '*' || *c == '?') return true;
    }
    return false;
}

}  // namespace

int64_t GetPathFileSize(const char* path) {
    // FindFirstFileW would expand wildcards; a name holding one names no file.
    if (path == nullptr || HasWildcard(path)) return -1;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(SystemName(path).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return -1;
    FindClose(search);
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return 0;
    return (static_cast<int64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
}

std::string GetHostExecutableFolder() {
    // The longest name the system gives a module, with room to see it whole.
    std::vector<wchar_t> buffer(32768);
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 || length >= buffer.size()) return {};
    const std::string path = NameFromSystem(buffer.data(), length);
    const size_t lastSeparator = path.rfind('\\');
    if (lastSeparator == std::string::npos) return {};
    return path.substr(0, lastSeparator + 1);
}

void SleepMilliseconds(uint32_t milliseconds) { Sleep(milliseconds); }

void WriteDebuggerOutput(const char* text) {
    if (text == nullptr) return;
    // A line of UTF-8 beyond ASCII (a name) goes as UTF-16, which the
    // debugger shows whole and the system also passes on in the ANSI code
    // page, as the bytes of a narrow call's name were. Other lines go as
    // they are.
    bool ascii = true;
    for (const char* c = text; *c != '\0'; ++c) ascii = ascii && static_cast<unsigned char>(*c) < 0x80;
    const std::optional<std::u16string> wide = ascii ? std::nullopt : Utf16FromUtf8(text);
    if (wide) {
        OutputDebugStringW(std::wstring(wide->begin(), wide->end()).c_str());
    } else {
        OutputDebugStringA(text);
    }
}

// Goes through a local buffer, so data is left as it was whenever the result is false.
bool ReadMachineRegistryValue(const char* key, const char* valueName,
                              unsigned char* data, size_t dataSize) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) {
        return false;
    }
    unsigned char buffer[16] = {};
    // On input this is the room offered, at most 16 bytes. A longer value makes the query fail
    // instead of being cut.
    DWORD length = static_cast<DWORD>(dataSize < sizeof buffer ? dataSize : sizeof buffer);
    const LONG result = RegQueryValueExA(opened, valueName, nullptr, nullptr, buffer, &length);
    RegCloseKey(opened);
    if (result != ERROR_SUCCESS || length > dataSize) return false;
    // A short value is padded with zeros: 2 bytes read into a dataSize of 4 leave the last two at
    // 0.
    for (size_t i = 0; i < dataSize; ++i) data[i] = i < length ? buffer[i] : 0;
    return true;
}

// Call this straight after the failing call, because a later Win32 call may replace the thread's
// error code.
int LastSystemError() { return static_cast<int>(GetLastError()); }

bool IsNameTakenError(int error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

File::~File() { Close(); }

// The source gives up its handle, so its destructor does not close the one now owned here.
File::File(File&& other) noexcept : m_handle(other.m_handle) { other.m_handle = nullptr; }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        m_handle = other.m_handle;
        other.m_handle = nullptr;
    }
    return *this;
}

bool File::IsOpen() const { return m_handle != nullptr; }

bool File::WriteAll(const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        DWORD written = 0;
        // WriteFile counts in a 32-bit DWORD, so large buffers go in pieces: 0x50000000 bytes
        // become 0x40000000 and then 0x10000000.
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        // A successful call that wrote nothing counts as failure, or the loop would never end.
        if (!WriteFile(m_handle, bytes, chunk, &written, nullptr) || written == 0) return false;
        bytes += written;
        size -= written;
    }
    return true;
}

// Makes a single call, so it can return less than size; a caller wanting more has to call again.
// At the end of a file the result is 0, and -1 means an error.
int64_t File::Read(void* data, size_t size) {
    DWORD got = 0;
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!ReadFile(m_handle, data, chunk, &got, nullptr)) return -1;
    return got;
}

int64_t File::Size() {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_handle, &size)) return -1;
    return size.QuadPart;
}

// Clearing the handle makes a second call harmless, which lets the destructor follow an explicit
// Close.
bool File::Close() {
    if (m_handle == nullptr) return true;
    const BOOL closed = CloseHandle(m_handle);
    m_handle = nullptr;
    return closed != 0;
}

bool RemoveFile(const char* path) { return DeleteFileW(SystemName(path).c_str()) != 0; }

File CreateNewFile(const char* path) {
    HANDLE handle = CreateFileW(SystemName(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return File(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

File CreateHeldFile(const char* path) {
    // The open handle shares reading and writing but not deletion: nobody
    // removes the file while it is open.
    return CreateNewFile(path);
}

bool RemoveUnheldFile(const char* path) {
    return DeleteFileW(SystemName(path).c_str()) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND;
}

File HoldForReading(File written, const char* path) {
    // A reader that shares reading only cannot open a file while a handle
    // may write it: the hold goes to a handle that only reads, still
    // sharing no deletion, before the writing one is closed.
    HANDLE reading = CreateFileW(SystemName(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                 nullptr);
    if (reading == INVALID_HANDLE_VALUE) return written;
    written.Close();
    return File(reading);
}

File OpenFileForReading(const char* path) {
    HANDLE handle = CreateFileW(SystemName(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    return File(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

bool RemoveHeldFile(File& held, const char* path) {
    // The hold shares no deletion, so it goes first. A writer that takes the
    // name in between holds its own file the same way, which then stays.
    held.Close();
    return DeleteFileW(SystemName(path).c_str()) != 0;
}

bool NameIsFree(const char* path) {
    if (GetFileAttributesW(SystemName(path).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::string LibraryTemporaryFolder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH) return {};
    std::string folder = NameFromSystem(buffer, length);
    if (folder.empty()) return {};
    if (folder.back() != '\\') folder += '\\';
    return folder + "TamoMakeMenu\\";
}

namespace {

// A folder itself, no link nor junction.
OwnFolderFault FaultOfAttributes(DWORD attributes) {
    const bool folderAlone =
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    return folderAlone ? OwnFolderFault::None : OwnFolderFault::NotAFolder;
}

}  // namespace

bool PrepareOwnFolder(const std::string& folder) {
    const std::wstring name = SystemName(folder.c_str());
    if (CreateDirectoryW(name.c_str(), nullptr) == 0 && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (FaultOfAttributes(attributes) == OwnFolderFault::None) return true;
    SetLastError(ERROR_ACCESS_DENIED);  // the reason a trace of the refusal gives
    return false;
}

OwnFolderFault FaultOfOwnFolder(const std::string& folder) {
    const DWORD attributes = GetFileAttributesW(SystemName(folder.c_str()).c_str());
    return attributes == INVALID_FILE_ATTRIBUTES ? OwnFolderFault::None : FaultOfAttributes(attributes);
}

bool RemoveEmptyFolder(const std::string& folder) { return RemoveDirectoryW(SystemName(folder.c_str()).c_str()) != 0; }

}  // namespace tamo::platform
