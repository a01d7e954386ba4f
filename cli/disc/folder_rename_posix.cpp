// A disc's folder renamed on POSIX: out of the run's folder through its
// descriptor, as every file the run makes.
#include "cli/disc/folder_rename.h"

#include <filesystem>

#include "cli/file_path.h"

namespace tamomakemenu {

void RenameFolder(const std::string& from, const std::string& to, std::error_code& error) {
    std::filesystem::rename(FilePath(from), FilePath(to), error);
}

void MoveFolderOut(RunFolder& run, const std::string& name, const std::string& target, std::error_code& error) {
    run.MoveOut(name, target, error);
}

}  // namespace tamomakemenu
