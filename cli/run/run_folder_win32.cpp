// A run's folder on Windows: made with an access list of this user alone,
// held open without sharing the right to delete, so that its name can be
// neither moved nor removed while the run works in it; files in it made with
// CREATE_NEW, never through a reparse point.
#include "cli/run/run_folder_native.h"

#include <cstdint>
#include <cwchar>
#include <functional>
#include <filesystem>
#include <memory>
#include <vector>

#include <windows.h>

#include "cli/file_path.h"

namespace tamomakemenu::native_folder {

namespace {

constexpr DWORD kLockWaitMilliseconds = 5000;

std::error_code LastError() { return std::error_code(static_cast<int>(GetLastError()), std::system_category()); }

std::wstring Wide(const char* name) { return FilePath(name).wstring(); }

// This user's SID, from the process's token.
std::vector<unsigned char> UserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    const bool read = size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size);
    CloseHandle(token);
    if (!read) return {};
    const PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    std::vector<unsigned char> copy(GetLengthSid(sid));
    if (!CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid)) return {};
    return copy;
}

// A protected access list that lets this user alone in, inherited by what is
// made inside; empty when it cannot be made (then the folder gets what its
// parent gives, as any file would).
struct PrivateSecurity {
    std::vector<unsigned char> sid;
    std::vector<unsigned char> acl;
    SECURITY_DESCRIPTOR descriptor{};
    SECURITY_ATTRIBUTES attributes{};
    bool ready = false;

    PrivateSecurity() : sid(UserSid()) {
        if (sid.empty()) return;
        acl.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid.data()));
        PACL list = reinterpret_cast<PACL>(acl.data());
        ready = InitializeAcl(list, static_cast<DWORD>(acl.size()), ACL_REVISION) &&
                AddAccessAllowedAceEx(list, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, GENERIC_ALL,
                                      sid.data()) &&
                InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
                SetSecurityDescriptorDacl(&descriptor, TRUE, list, FALSE) &&
                SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
        attributes.nLength = sizeof attributes;
        attributes.lpSecurityDescriptor = &descriptor;
        attributes.bInheritHandle = FALSE;
    }
    SECURITY_ATTRIBUTES* Get() { return ready ? &attributes : nullptr; }
};

}  // namespace

Made MakePrivateFolder(const std::string& parent, const std::string& name, std::error_code& error) {
    error.clear();
    const std::string path =
        parent.empty() ? name : (parent.back() == '\\' || parent.back() == '/' ? parent : parent + "\\") + name;
    PrivateSecurity security;
    const std::wstring wide = FilePath(path).wstring();
    if (!CreateDirectoryW(wide.c_str(), security.Get())) {
        error = GetLastError() == ERROR_ALREADY_EXISTS ? std::error_code(EEXIST, std::generic_category()) : LastError();
        return {};
    }
    // Others may read and write through it, never move or delete it; nor
    // may the folders above it be moved while it is open.
    const HANDLE folder = CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        error = LastError();
        RemoveDirectoryW(wide.c_str());
        return {};
    }
    return Made{path, path, name, static_cast<Handle>(reinterpret_cast<intptr_t>(folder)), kNoHandle};
}

void CreateNewFile(const Made& folder, const std::string& name, std::error_code& error) {
    error.clear();
    const std::wstring wide = FilePath(folder.path + "\\" + name).wstring();
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = LastError();
        return;
    }
    CloseHandle(file);
}

void CreateLink(const Made&, const std::string&, const std::string&, std::error_code& error) {
    error = std::make_error_code(std::errc::function_not_supported);
}

void MoveOut(const Made& folder, const std::string& name, const std::string& target, std::error_code& error) {
    namespace fs = std::filesystem;
    const fs::path from = FilePath(folder.path + "\\" + name);
    const fs::path to = FilePath(target);
    fs::rename(from, to, error);
    // Only a regular file gives way: never a folder, empty or not.
    std::error_code status;
    if (!error || !fs::is_regular_file(fs::symlink_status(to, status))) return;
    // Windows will not rename onto a file another program holds open.
    // Removing it instead would only mark it for deletion while that
    // program holds it: the name stays taken and the rename fails again. So
    // the old file is moved aside, beside the run's folder and named after
    // it, so that no other run has the name and the old file goes on its own
    // once that program lets go; back again if the new one cannot take its
    // name all the same.
    const fs::path aside = FilePath(folder.path + "-replaced");
    std::error_code moved;
    if (fs::exists(fs::symlink_status(aside, moved))) return;
    fs::rename(to, aside, moved);
    if (moved) return;
    fs::rename(from, to, error);
    std::error_code ignored;
    if (error) fs::rename(aside, to, ignored);
    else fs::remove(aside, ignored);
}

Handle Lock(const Made& folder, const std::string& key) {
    (void)folder;
    // A mutex of the session named after the folder: every run of this
    // user on that folder asks for the same one.
    wchar_t name[64];
    swprintf(name, 64, L"Local\\tamomakemenu-%016llx", static_cast<unsigned long long>(std::hash<std::string>{}(key)));
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
    if (mutex == nullptr) return kNoHandle;
    // Waited for a while only; then the run goes on without it.
    const DWORD waited = WaitForSingleObject(mutex, kLockWaitMilliseconds);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return kNoHandle;
    }
    return static_cast<Handle>(reinterpret_cast<intptr_t>(mutex));
}

void Unlock(Handle lock) {
    if (lock == kNoHandle) return;
    const HANDLE mutex = reinterpret_cast<HANDLE>(static_cast<intptr_t>(lock));
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

void RemoveFile(Handle folder, const char* folderPath, const char* name) {
    (void)folder;
    DeleteFileW((Wide(folderPath) + L"\\" + Wide(name)).c_str());
}

void CloseAndRemove(Handle folder, Handle parent, const char* folderPath, const char* folderName) {
    (void)parent;
    (void)folderName;
    if (folder != kNoHandle) CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(folder)));
    RemoveDirectoryW(Wide(folderPath).c_str());
}

unsigned long ProcessNumber() { return GetCurrentProcessId(); }

}  // namespace tamomakemenu::native_folder
