// A disc's folder on Windows, by the wide names: renamed with MoveFileExW
// without leave to replace, so that the name taken is one nothing held, and
// the system's own reason when it cannot (a program that holds a file of the
// folder open, an Explorer window on it); removed by its own listing in the
// long form of its name, since the C runtime's reading of folders, which
// the standard library's removal uses, fails past MAX_PATH (and the removal
// then never ends).
#include "cli/disc/folder_ops.h"

#include <windows.h>

#include "cli/disc/long_path.h"

#include "cli/file_path.h"

namespace tamomakemenu {

void RenameFolder(const std::string& from, const std::string& to, std::error_code& error) {
    error.clear();
    if (!MoveFileExW(FilePath(from).wstring().c_str(), FilePath(to).wstring().c_str(), MOVEFILE_WRITE_THROUGH)) {
        error = std::error_code(static_cast<int>(GetLastError()), std::system_category());
    }
}

void MoveFolderOut(RunFolder& run, const std::string& name, const std::string& target, std::error_code& error) {
    RenameFolder(run.PathOf(name), target, error);
}

namespace {

constexpr DWORD kFolder = FILE_ATTRIBUTE_DIRECTORY;
constexpr DWORD kLink = FILE_ATTRIBUTE_REPARSE_POINT;

// Removes the entry `path` whose attributes are given: a folder (not a
// link to one) with all below it.
void RemoveEntry(const std::wstring& path, DWORD attributes);

void RemoveBelow(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    const HANDLE search =
        FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") RemoveEntry(folder + L"\\" + name, found.dwFileAttributes);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

void RemoveEntry(const std::wstring& path, DWORD attributes) {
    if ((attributes & kFolder) != 0 && (attributes & kLink) == 0) RemoveBelow(path);
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if ((attributes & kFolder) != 0) RemoveDirectoryW(path.c_str());
    else DeleteFileW(path.c_str());
}

}  // namespace

void RemoveFolderTree(const std::string& path) {
    const std::wstring full = LongPathForm(FilePath(path).wstring());
    const DWORD attributes = GetFileAttributesW(full.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) RemoveEntry(full, attributes);
}

}  // namespace tamomakemenu
