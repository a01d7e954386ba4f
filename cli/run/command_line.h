// The tool's arguments as it holds them: on Windows read from the command
// line's UTF-16, so that any name arrives whole, and held as UTF-8; elsewhere
// the bytes the system gave.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tamomakemenu {

// The arguments after the program's name; nothing when one of them holds a
// surrogate without its partner (Windows), which no UTF-8 text can hold.
std::optional<std::vector<std::string>> CommandLineArguments(int argc, char** argv);

}  // namespace tamomakemenu
