// Whether standard error is a terminal (a console on Windows), for the
// choice between the progress bar and progress lines.
#pragma once

namespace tamomakemenu {

bool StandardErrorIsTerminal();

}  // namespace tamomakemenu
