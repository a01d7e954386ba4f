// tamomakemenu --disc FOLDER: the menu with its buttons, one title per
// video, the dvdauthor XML and the authored VIDEO_TS, put in place whole.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "cli/options.h"

namespace tamomakemenu {

struct DiscHooks {
    // Makes the menu (a DVD menu with its buttons) for these options, as
    // the tool makes any; returns its exit status.
    std::function<int(const Options& menuOptions)> makeMenu;
    std::function<void(const std::string& warning)> warn;
    // A line of progress between the phases; null: none.
    std::function<void(const std::string& line)> progress;
};

// Before any work: the programs a disc needs that are not on PATH, each with
// the Debian package that holds it, as one message; empty when all are there.
// genisoimage is needed only for an image (--iso).
std::string MissingPrograms(const Options& options);

// Makes the disc; returns the exit status after a message on `report` for a
// failure or a stop. The folder that was there stays as it was unless a
// complete disc takes its place.
int MakeDisc(const Options& options, const DiscHooks& hooks, std::ostream& report);

}  // namespace tamomakemenu
