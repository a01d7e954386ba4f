#include "platform/module_pin.h"

#include <windows.h>

namespace tamo::platform {

namespace {

// What the releasing thread needs: the reference, and the pipe's end that
// reads nothing until the caller closes the other.
struct Release {
    HMODULE module;
    HANDLE readEnd;
};

// Waits for the end of the pipe, which comes when the caller has closed its
// end on its way out of the export, then lets the reference go: the last
// instruction of this module this thread runs, as the reference may be the
// last one. A pipe that fails otherwise keeps the reference.
DWORD WINAPI ReleaseWhenClosed(void* parameter) {
    const Release release = *static_cast<Release*>(parameter);
    HeapFree(GetProcessHeap(), 0, parameter);
    char nothing = 0;
    DWORD count = 0;
    while (ReadFile(release.readEnd, &nothing, 1, &count, nullptr) != 0) {
    }
    const bool closed = GetLastError() == ERROR_BROKEN_PIPE;
    CloseHandle(release.readEnd);
    if (closed) FreeLibraryAndExitThread(release.module, 0);
    return 0;
}

}  // namespace

ModulePin::ModulePin(bool pin) noexcept {
    if (!pin) return;
    HMODULE module = nullptr;
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&ReleaseWhenClosed),
                           &module) != 0) {
        m_module = module;
    }
}

void* ModulePin::HandOn() noexcept {
    if (m_module == nullptr) return nullptr;
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (CreatePipe(&readEnd, &writeEnd, nullptr, 1) == 0) return nullptr;
    auto* release = static_cast<Release*>(HeapAlloc(GetProcessHeap(), 0, sizeof(Release)));
    if (release != nullptr) {
        *release = Release{static_cast<HMODULE>(m_module), readEnd};
        HANDLE releaser = CreateThread(nullptr, 64 * 1024, ReleaseWhenClosed, release, 0, nullptr);
        if (releaser != nullptr) {
            CloseHandle(releaser);
            m_module = nullptr;
            return writeEnd;
        }
        HeapFree(GetProcessHeap(), 0, release);
    }
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
    return nullptr;
}

}  // namespace tamo::platform
