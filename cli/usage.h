// The texts of --help and --version.
#pragma once

#include <ostream>

namespace tamomakemenu {

void PrintHelp(std::ostream& out);
void PrintVersion(std::ostream& out);

}  // namespace tamomakemenu
