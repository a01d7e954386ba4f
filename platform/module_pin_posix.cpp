#include "platform/module_pin.h"

namespace tamo::platform {

// Nothing is pinned here: a dlclose during a call is the host's to avoid.
ModulePin::ModulePin(bool /*pin*/) noexcept {}

void* ModulePin::HandOn() noexcept { return nullptr; }

}  // namespace tamo::platform
