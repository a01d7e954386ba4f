// What a disc's folder (disc_folder.h) needs of each system, done as it does
// them best: the renames that put the folder in place, never onto a name
// something already holds, so that a folder is only ever replaced whole, by
// moving the old one aside first; and the removal of a folder's tree.
#pragma once

#include <string>
#include <system_error>

#include "cli/run/run_folder.h"

namespace tamomakemenu {

// Renames the folder `from` to `to`, which nothing may hold; sets `error`
// when it cannot (a program holds a file in it open, another volume).
void RenameFolder(const std::string& from, const std::string& to, std::error_code& error);

// Renames the folder `name` of the run's folder onto `target`, beside it.
void MoveFolderOut(RunFolder& run, const std::string& name, const std::string& target, std::error_code& error);

// Removes `path` and everything below it, as much as it can; never through
// a link or junction, which is removed itself.
void RemoveFolderTree(const std::string& path);

}  // namespace tamomakemenu
