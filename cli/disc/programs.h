// The programs a disc is authored with (spumux, dvdauthor): found on PATH
// (on Windows first beside tamomakemenu.exe, where the package puts them)
// and run as child processes, each in a folder of its own choosing.
#pragma once

#include <string>
#include <vector>

namespace tamomakemenu {

// The program's file on PATH (on Windows `name`.exe, beside the tool first);
// empty when it is not there.
std::string FindOnPath(const std::string& name);

struct ProgramRun {
    std::string program;                 // its file, as FindOnPath gives it
    std::vector<std::string> arguments;  // after its name
    std::string folder;                  // where it runs (empty: where the tool does)
    std::string input;                   // its standard input; empty: nothing
    std::string output;                  // its standard output; empty: the log
    std::string log;                     // its standard error (and output)
};

// Runs the program to its end and returns its exit status; -1 when it cannot
// be started, or a signal (on Windows the tool, or a crash) ended it. A first interrupt of the tool (interrupt.h)
// ends the program too.
int RunProgram(const ProgramRun& run);

}  // namespace tamomakemenu
