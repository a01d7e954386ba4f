// A disc's folder on POSIX: renamed out of the run's folder through its
// descriptor, as every file the run makes; removed by the standard library.
#include "cli/disc/folder_ops.h"

#include <filesystem>

#include "cli/file_path.h"

namespace tamomakemenu {

void RenameFolder(const std::string& from, const std::string& to, std::error_code& error) {
    std::filesystem::rename(FilePath(from), FilePath(to), error);
}

void MoveFolderOut(RunFolder& run, const std::string& name, const std::string& target, std::error_code& error) {
    run.MoveOut(name, target, error);
}

void RemoveFolderTree(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(FilePath(path), ignored);
}

}  // namespace tamomakemenu
