// Makes one menu through the library's exported functions, in the order the
// library expects, with the render on a worker thread and the progress and
// Ctrl-C handled on the calling thread.
#pragma once

#include <ostream>
#include <vector>

#include "messages.h"
#include "progress.h"
#include "rect.h"

namespace tamomakemenu {

struct MenuPlan {
    MenuFiles files;
    std::vector<Rect> rects;  // one per video
    Size size;
    double fps = 25.0;
    int seconds = 20;
};

// Renders the menu and reports on `report` (standard error): progress in the
// given style, one line for a failure, a line for a stop. Returns the exit
// status: success, failure, or 128 + the signal that stopped the render.
int RunMenu(const MenuPlan& plan, ProgressDisplay::Style style, std::ostream& report);

}  // namespace tamomakemenu
