// A file name as the tool holds it (as the command line gave it: on Windows
// in the system's ANSI code page, as the library takes it) made a path for
// the standard library's file functions, which read a narrow name as UTF-8
// there. Elsewhere names are bytes and pass as they are.
#pragma once

#include <filesystem>
#include <string>

namespace tamomakemenu {

std::filesystem::path FilePath(const std::string& name);

}  // namespace tamomakemenu
