// The highlight and select pictures of the menu's buttons, and the spumux
// XML beside them.
#pragma once

#include <ostream>
#include <vector>

#include "cli/options.h"
#include "cli/layout/rect.h"

namespace tamomakemenu {

// Writes options.buttons and its two pictures: the rectangles' outlines in
// one colour each, transparent elsewhere (two of spumux's four colours).
// Returns the exit status, after a message on `report` when it fails.
int WriteButtons(const Options& options, const std::vector<Rect>& rects, std::ostream& report);

}  // namespace tamomakemenu
