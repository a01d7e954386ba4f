// Libraries that only some menus need, loaded when first asked for rather
// than with this one, so that every other program using it starts without
// them.
#pragma once

#include <string>

namespace tamo::platform {

// The file name the system gives major version major of the library called
// stem: libavdevice.so.59 or avdevice-59.dll for "avdevice" and 59.
std::string VersionedLibraryName(const char* stem, int major);

// The function called name of the library of file name library, which is
// loaded for the rest of the process if it is not yet: on Windows first from
// the folder of the loaded library sibling, then, there and elsewhere, from
// where the system looks for libraries. Null when the library or the
// function is not found.
void* LibraryFunction(const std::string& library, const std::string& sibling, const char* name);

}  // namespace tamo::platform
