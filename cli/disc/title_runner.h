// Makes a disc's titles several at once: each on a worker thread of its
// own (the interrupts kept away from them), while the calling thread shows
// their progress and sees Ctrl-C.
#pragma once

#include <functional>
#include <vector>

#include "cli/disc/title.h"

namespace tamomakemenu {

struct TitleWork {
    TitleJob job;
    double seconds = 0;          // its clip's length: its share of the work
    int64_t expectedFrames = 0;  // what the title will hold, about
};

// Makes every title, at most `atOnce` at a time, the longest first; calls
// `started(index)` on the calling thread as title `index` begins and
// `show(percent)` as the share of the work done (by the clips' lengths)
// grows. A failure stops the others and is rethrown here once every
// thread has ended; an interrupt stops them all.
void MakeTitles(const std::vector<TitleWork>& titles, int atOnce, const std::function<void(size_t index)>& started,
                const std::function<void(int percent)>& show);

}  // namespace tamomakemenu
