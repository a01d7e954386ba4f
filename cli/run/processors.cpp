/*
 * Counts the processors this process may use, from the Linux affinity mask where that can be read
 * and otherwise from the standard library.
 */
#include "cli/run/processors.h"

#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace tamomakemenu {

int UsableProcessors() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? static_cast<int>(count) : 1;
}

}  // namespace tamomakemenu
