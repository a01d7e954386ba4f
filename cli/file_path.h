// A file name as the tool holds it (on Windows UTF-8, read from the command
// line's UTF-16; elsewhere the bytes the command line gave) made a path for
// the standard library's file functions.
#pragma once

#include <filesystem>
#include <string>

namespace tamomakemenu {

std::filesystem::path FilePath(const std::string& name);

}  // namespace tamomakemenu
