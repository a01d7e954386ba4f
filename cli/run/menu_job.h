// Makes one menu through the library's exported functions, in the order the
// library expects, with the render on a worker thread and the progress and
// Ctrl-C handled on the calling thread.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/messages.h"
#include "cli/run/progress_display.h"
#include "cli/layout/rect.h"

namespace tamomakemenu {

// How one video plays; the defaults are the library's own.
struct Playback {
    int startMilliseconds = 0;
    bool loop = false;
};

struct MenuPlan {
    MenuFiles files;
    std::vector<Rect> rects;  // one per video
    Size size;
    double fps = 25.0;
    int seconds = 20;
    // Where the library writes, when not files.output (which messages name).
    std::string renderPath;
    // The picture the library reads as the background, when not
    // files.background (which messages name): one with the words drawn on.
    std::string backgroundPath;
    // Runs once the inputs are open, before the library is told where to
    // write: makes the place to write in and may change `renderPath`. Its
    // exit status other than success ends the run with it, nothing written.
    std::function<int(std::ostream& report, std::string& renderPath)> prepareOutput;
    // Runs once the inputs are open, just before Make; its exit status
    // other than success ends the run with it, nothing rendered.
    std::function<int(std::ostream& report)> beforeMake;
    // Stops the render once its first frame is made: a preview.
    bool firstFrameOnly = false;
    // Runs after the library has closed a complete (or stopped) menu; its
    // exit status other than success ends the run with it.
    std::function<int(std::ostream& report)> finish;
    // Threads the library may make the menu with; 0: every usable processor.
    int threads = 0;
    // Receives the library's code of a failure, when set.
    uint32_t* failureCode = nullptr;
    // Where progress goes, when not to `report`.
    std::ostream* progressOut = nullptr;
    // The display of a longer job the menu is a phase of (which sets the
    // phase); null: a display of the menu's own, in the style asked for.
    ProgressDisplay* sharedDisplay = nullptr;
    std::vector<Playback> playback;  // one per video, or none: the defaults
    // Whether a complete menu is announced with its name.
    bool sayWritten = true;
    int aspectNumerator = 0;  // 0: no aspect asked for
    int aspectDenominator = 0;
};

// Renders the menu and reports on `report` (standard error): progress in the
// given style, one line for a failure, a line for a stop. Returns the exit
// status: success, failure, or 128 + the signal that stopped the render.
int RunMenu(const MenuPlan& plan, ProgressDisplay::Style style, std::ostream& report);

}  // namespace tamomakemenu
