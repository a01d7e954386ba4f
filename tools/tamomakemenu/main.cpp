// tamomakemenu: renders a menu video from the command line through the
// TamoMakeMenu library.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "demo.h"
#include "exit_status.h"
#include "menu_job.h"
#include "options.h"
#include "placement.h"
#include "same_file.h"
#include "terminal.h"
#include "usage.h"

namespace {

using namespace tamomakemenu;

int UsageError(const std::string& problem) {
    std::cerr << "tamomakemenu: " << problem << "\nTry 'tamomakemenu --help' for more information." << std::endl;
    return kExitUsage;
}

// The quiet option wins before the terminal is looked at; otherwise a bar is chosen only when
// standard error is a terminal, and lines when it is redirected, say to a log.
ProgressDisplay::Style StyleFor(const Options& options) {
    if (options.quiet) return ProgressDisplay::Style::Quiet;
    return StandardErrorIsTerminal() ? ProgressDisplay::Style::Bar : ProgressDisplay::Style::Lines;
}

// Names the input that the output would overwrite, or nothing.
std::string OverwrittenInput(const MenuFiles& files) {
    // The background is compared first, then the videos in order, and the first match is returned
    // as the name to show in the error.
    if (IsSameFile(files.output, files.background)) return files.background;
    for (const auto& video : files.videos) {
        if (IsSameFile(files.output, video)) return video;
    }
    return "";
}

// Checks placement and file names before RunMenu starts, so both kinds of mistake end with the
// usage status and no render.
int Render(const Options& options) {
    const Placement placement = PlaceVideos(options);
    if (!placement.error.empty()) return UsageError(placement.error);

    // The video list starts empty and is filled below in the order of options.videos, because
    // rects holds one rectangle per video in that same order: the third path belongs to the third
    // rectangle.
    MenuPlan plan{{options.background, {}, options.output}, placement.rects, options.size, options.fps,
                  options.seconds};
    for (const auto& video : options.videos) plan.files.videos.push_back(video.path);
    const std::string overwritten = OverwrittenInput(plan.files);
    if (!overwritten.empty()) {
        return UsageError("the output '" + options.output + "' is the input '" + overwritten +
                          "'; choose another output name");
    }
    return RunMenu(plan, StyleFor(options), std::cerr);
}

int Run(const std::vector<std::string>& arguments) {
    const CommandLine commandLine = ParseCommandLine(arguments);
    switch (commandLine.command) {
        case Command::Help: PrintHelp(std::cout); return kExitSuccess;
        case Command::Version: PrintVersion(std::cout); return kExitSuccess;
        case Command::UsageError: return UsageError(commandLine.error);
        case Command::Demo:
        // Both rendering commands leave the switch, since they share the log level set below; the
        // other cases return at once.
        case Command::Render: break;
    }
    const Options& options = commandLine.options;
    // FFmpeg's own messages would bury the tool's; --verbose lets them through.
    av_log_set_level(options.verbose ? AV_LOG_INFO : AV_LOG_QUIET);
    if (commandLine.command == Command::Demo) {
        return RunDemo(options.demoDirectory, StyleFor(options), std::cout, std::cerr);
    }
    return Render(options);
}

}  // namespace

// Turns an exception derived from std::exception into one line on standard error and the failure
// status, where an uncaught one would terminate the process.
int main(int argc, char** argv) {
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        std::cerr << "tamomakemenu: " << error.what() << std::endl;
        return kExitFailure;
    }
}
