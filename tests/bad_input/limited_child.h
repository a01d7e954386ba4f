// One step of a test run in a forked child under limits that the test
// process itself stays free of: a size past which no file grows, which is a
// full disk on any file system, and no capability that overrides file
// permissions, so that a folder without write permission refuses root as it
// refuses anyone. Neither needs a mount or any right beyond the process's own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tamo::test {

struct ChildLimits {
    // The size in bytes that no file may grow past: a write beyond it fails
    // with EFBIG (SIGXFSZ is ignored). Negative: no limit.
    int64_t fileSizeLimit = -1;
    // Drops CAP_DAC_OVERRIDE, which lets root write where the permissions
    // say no; a process without it loses nothing.
    bool permissionsHold = false;
};

struct ChildOutcome {
    bool finished = false;       // the step ran under its limits and returned
    std::string failure;         // why not, where it did not
    std::vector<int64_t> values;  // what the step returned
};

// Forks, applies the limits in the child, runs the step there and hands its
// values back. The step must not use gtest's assertions (they would be the
// child's); the child ends with _exit, so nothing of the test's is torn
// down twice.
ChildOutcome RunLimitedChild(const ChildLimits& limits, const std::function<std::vector<int64_t>()>& step);

}  // namespace tamo::test
