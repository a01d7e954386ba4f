/*
 * Builds the argument list without the program's name. Windows leaves argc and argv unused and
 * splits the process's wide command line afresh.
 */
#include "cli/run/command_line.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include "base/host_file_name.h"
#endif

namespace tamomakemenu {

#ifdef _WIN32
std::optional<std::vector<std::string>> CommandLineArguments(int /*argc*/, char** /*argv*/) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return std::nullopt;
    std::vector<std::string> arguments;
    bool whole = true;
    // The first name that fails to convert ends the loop through whole, not by a return, so that
    // LocalFree still releases the array.
    for (int index = 1; index < count && whole; ++index) {
        const std::u16string units(wide[index], wide[index] + wcslen(wide[index]));
        const std::optional<std::string> utf8 = tamo::NameFromWideCall(units.c_str());
        whole = utf8.has_value();
        if (whole) arguments.push_back(*utf8);
    }
    LocalFree(wide);
    if (!whole) return std::nullopt;
    return arguments;
}
#else
std::optional<std::vector<std::string>> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}
#endif

}  // namespace tamomakemenu
