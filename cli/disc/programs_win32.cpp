// Child processes on Windows: not yet; a disc is authored on Linux.
#include "cli/disc/programs.h"

namespace tamomakemenu {

std::string FindOnPath(const std::string&) { return ""; }

int RunProgram(const ProgramRun&) { return -1; }

}  // namespace tamomakemenu
