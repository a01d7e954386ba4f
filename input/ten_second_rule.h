// A script that cannot load its source delivers a clip of exactly ten
// seconds, so a source of that length counts as a failed script: the first
// one an object meets is opened again after a pause, a second one is refused.
#pragma once

#include <cstdint>

namespace tamo {

constexpr int64_t kFailedScriptDuration = 10'000'000;  // microseconds
constexpr uint32_t kScriptRetryPauseMilliseconds = 2000;

}  // namespace tamo
