// Where the scripts for .rm, .rmvb and .pmp inputs go, in the order they are
// tried: the host program's folder, and where that cannot take one, a folder
// of the library's own under the user's temporary folder. Used by the
// library and by the tool, which names both when neither took a script.
#pragma once

#include <string>

namespace tamo {

// The folder of the process's executable, ending in the path separator;
// empty when it cannot be found.
std::string ProgramScriptFolder();

// The library's own folder under the user's temporary folder, ending in the
// path separator; empty when the user has no temporary folder. It is made
// when a script goes there and removed once no script is left in it.
std::string OwnScriptFolder();

// Why the library's own folder, where it exists, is not used: someone left
// a file or link under its name, another user made it, or others may open it.
enum class OwnScriptFolderFault { None, NotAFolder, OtherOwner, OpenToOthers };
OwnScriptFolderFault FaultOfOwnScriptFolder();

}  // namespace tamo
