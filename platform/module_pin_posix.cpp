#include "platform/module_pin.h"

namespace tamo::platform {

// Nothing is pinned here: a dlclose during a call is the host's to avoid.
ModulePin::ModulePin(bool /*pin*/, const void* /*returnSlot*/) noexcept {}

ModulePin::~ModulePin() = default;

}  // namespace tamo::platform
