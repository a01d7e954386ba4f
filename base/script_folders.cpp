/*
 * Hands the folder questions to the platform layer and restates its verdict in the library's own
 * enum, which spares callers the platform header.
 */
#include "base/script_folders.h"

#include "platform/platform.h"

namespace tamo {

std::string ProgramScriptFolder() { return platform::GetHostExecutableFolder(); }

std::string OwnScriptFolder() { return platform::LibraryTemporaryFolder(); }

OwnScriptFolderFault FaultOfOwnScriptFolder() {
    const std::string folder = OwnScriptFolder();
    // Without a temporary folder there is nothing to examine, so None does not promise a usable
    // folder.
    if (folder.empty()) return OwnScriptFolderFault::None;
    switch (platform::FaultOfOwnFolder(folder)) {
        case platform::OwnFolderFault::NotAFolder: return OwnScriptFolderFault::NotAFolder;
        case platform::OwnFolderFault::OtherOwner: return OwnScriptFolderFault::OtherOwner;
        case platform::OwnFolderFault::OpenToOthers: return OwnScriptFolderFault::OpenToOthers;
        case platform::OwnFolderFault::None: break;
    }
    return OwnScriptFolderFault::None;
}

}  // namespace tamo
