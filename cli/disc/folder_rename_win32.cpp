// A disc's folder renamed on Windows, by the wide names: MoveFileExW without
// leave to replace, so that the name taken is one nothing held, and the
// system's own reason when it cannot (a program that holds a file of the
// folder open, an Explorer window on it).
#include "cli/disc/folder_rename.h"

#include <windows.h>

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

}  // namespace tamomakemenu
