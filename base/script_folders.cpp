#include "base/script_folders.h"

#include "platform/platform.h"

namespace tamo {

std::string ProgramScriptFolder() { return platform::GetHostExecutableFolder(); }

std::string OwnScriptFolder() { return platform::LibraryTemporaryFolder(); }

}  // namespace tamo
