// The dvdauthor XML of a disc: the menu in the video manager, played first
// and looping; button N plays title N; each title in a title set of its own
// (a title set has one shape of picture), and at its end the menu comes back
// with its button selected. Paths are relative to the disc's folder, where
// the XML lies, so that it can be changed and authored again from there.
#pragma once

#include <string>
#include <vector>

#include "cli/layout/fit.h"
#include "cli/options.h"

namespace tamomakemenu {

struct AuthoredTitle {
    std::string vob;     // relative to the disc's folder
    Ratio displayAspect;  // 4:3 or 16:9
    std::string chapters;  // dvdauthor's chapters="..." (chapters.h); empty: one chapter
};

// The register that carries the button to select, from a title back to the
// menu: the button's number times 1024, as DVD players keep it.
constexpr const char* kButtonRegister = "g0";
// With play-all, the register that holds the title to play next (0: none):
// the first play sets it to 1 and enters the menu, whose first command
// plays that title and counts on; each title's end enters the menu again,
// and after the last the menu stays, its last button selected.
constexpr const char* kPlayAllRegister = "g1";

std::string DvdauthorXml(const std::string& menuVob, DvdStandard standard, const std::vector<AuthoredTitle>& titles,
                         bool playAll = false);

// The command that authors the disc again from its folder (on Windows in
// cmd, with dvdauthor.exe on PATH).
std::string DvdauthorCommand(DvdStandard standard);

}  // namespace tamomakemenu
