// One progress over a whole disc: its phases (the menu, the titles, the
// authoring) each a stretch of 0..100 as long as the work it takes, the
// titles' by their clips' lengths.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/run/progress_display.h"

namespace tamomakemenu {

struct DiscPhase {
    std::string name;  // as the JSON lines and the bar name it
    double weight;     // the work, in seconds of a title made
};

class DiscProgress {
public:
    // `display` may be null: nothing is shown.
    DiscProgress(ProgressDisplay* display, std::vector<DiscPhase> phases);

    // The display, set to show the named phase (of `frames` frames, for the
    // JSON lines) from here on; null without one.
    ProgressDisplay* Begin(const std::string& phase, int64_t frames = 0);
    // The share done of the phase begun last, 0..100.
    void Show(int percent);
    // A line between the progress.
    void Say(const std::string& line);

private:
    ProgressDisplay* m_display;
    std::vector<DiscPhase> m_phases;
    std::chrono::steady_clock::time_point m_start;
};

// The work of a menu of `seconds` with `videos` playing on it, in seconds
// of a title: each of its frames is encoded as a title's is, and every
// video on it decoded and scaled besides.
double MenuWeight(double seconds, size_t videos);

// The work of spumux and dvdauthor, which copy the titles: a share of
// making them.
double AuthoringWeight(double titleSeconds);

}  // namespace tamomakemenu
