#include "platform/shared_library.h"

#include <dlfcn.h>

namespace tamo::platform {

std::string VersionedLibraryName(const char* stem, int major) {
    return std::string("lib") + stem + ".so." + std::to_string(major);
}

void* LibraryFunction(const std::string& library, const std::string&, const char* name) {
    // Never unloaded: what it registers stays registered.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle != nullptr ? dlsym(handle, name) : nullptr;
}

}  // namespace tamo::platform
