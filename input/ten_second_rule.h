// A script that cannot load its source delivers a clip of exactly ten
// seconds, so a source read through a script that has that length counts as
// a failed script: the first one an object meets is opened again after a
// pause, a second one is refused. A source read directly may last ten
// seconds like any other.
#pragma once

#include <cstdint>
#include <string>

#include "input/extension.h"

namespace tamo {

constexpr int64_t kFailedScriptDuration = 10'000'000;  // microseconds
constexpr uint32_t kScriptRetryPauseMilliseconds = 2000;

// Whether a source of this extension text is read through a script: the
// files wrapped in one (.pmp, .rm, .rmvb) and a script given as it is (.avs).
inline bool IsReadThroughScript(const std::string& extensionText) {
    return ExtensionHas(extensionText, ".pmp") || ExtensionHas(extensionText, ".rm") ||
           ExtensionHas(extensionText, ".avs");
}

}  // namespace tamo
