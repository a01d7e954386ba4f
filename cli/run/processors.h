// How many processors this process may run on.
#pragma once

namespace tamomakemenu {

// The processors the system lets this process use (on Linux its CPU
// affinity, so a run under taskset counts only the processors it is given);
// 1 when that cannot be told.
int UsableProcessors();

}  // namespace tamomakemenu
