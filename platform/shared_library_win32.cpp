#include "platform/shared_library.h"

#include <windows.h>

#include <vector>

namespace tamo::platform {

namespace {

// Library names are ASCII.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The folder of the loaded module of that name, ending in a separator;
// empty when none is loaded.
std::wstring FolderOfLoaded(const std::string& module) {
    HMODULE handle = GetModuleHandleW(Wide(module).c_str());
    if (handle == nullptr) return {};
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(handle, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            std::wstring folder(path.data(), length);
            const size_t separator = folder.find_last_of(L"\\/");
            return separator == std::wstring::npos ? std::wstring() : folder.substr(0, separator + 1);
        }
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}

}  // namespace

std::string VersionedLibraryName(const char* stem, int major) {
    return std::string(stem) + "-" + std::to_string(major) + ".dll";
}

void* LibraryFunction(const std::string& library, const std::string& sibling, const char* name) {
    // Never freed: what it registers stays registered. Beside its sibling,
    // the libraries it needs in turn are looked for in its own folder first.
    HMODULE handle = nullptr;
    const std::wstring folder = FolderOfLoaded(sibling);
    if (!folder.empty()) {
        handle = LoadLibraryExW((folder + Wide(library)).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
    if (handle == nullptr) handle = LoadLibraryW(Wide(library).c_str());
    return handle != nullptr ? reinterpret_cast<void*>(GetProcAddress(handle, name)) : nullptr;
}

}  // namespace tamo::platform
