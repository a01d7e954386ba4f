// The renames that put a disc's folder in place (disc_folder.h), as each
// system does them best: never onto a name something already holds, so that
// a folder is only ever replaced whole, by moving the old one aside first.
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

}  // namespace tamomakemenu
