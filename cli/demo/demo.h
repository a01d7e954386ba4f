// --demo: makes a background and four moving test clips with FFmpeg's
// libraries, renders a menu from them in a 2x2 grid and reads it back.
#pragma once

#include <ostream>
#include <string>

#include "cli/run/progress_display.h"

namespace tamomakemenu {

// Writes into folder (made when missing): background.png, clip1.mp4 to
// clip4.mp4, menu.mpg and menu-frame.png, a frame of the menu. Lists what
// it wrote on `out`; progress and failures go to `report`. Returns the exit
// status.
int RunDemo(const std::string& folder, ProgressDisplay::Style style, std::ostream& out, std::ostream& report);

}  // namespace tamomakemenu
