#include "platform/module_pin.h"

#include <windows.h>

#include <cstdint>

namespace tamo::platform {

namespace {

// What the releasing thread needs: the reference, the module's addresses,
// the thread that made the call and where its call's frame ends.
struct Release {
    HMODULE module;
    uintptr_t moduleStart;
    uintptr_t moduleEnd;
    HANDLE caller;
    uintptr_t returnSlot;
};

// The module's image: from its handle (its base) over the size its header gives.
uintptr_t ImageEnd(HMODULE module) {
    const auto base = reinterpret_cast<const unsigned char*>(module);
    const auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    return reinterpret_cast<uintptr_t>(base) + nt->OptionalHeader.SizeOfImage;
}

// Whether the caller has left the export: ended, or stopped (for a look)
// with its stack above the export's return address and its code elsewhere.
// Nothing that may take a lock runs while it is stopped.
bool CallerHasLeft(const Release& release) {
    if (WaitForSingleObject(release.caller, 0) == WAIT_OBJECT_0) return true;
    if (SuspendThread(release.caller) == static_cast<DWORD>(-1)) return false;
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    bool left = false;
    if (GetThreadContext(release.caller, &context) != 0) {
#if defined(_M_X64) || defined(__x86_64__)
        const uintptr_t stack = context.Rsp, code = context.Rip;
#else
        const uintptr_t stack = context.Esp, code = context.Eip;
#endif
        left = stack > release.returnSlot && (code < release.moduleStart || code >= release.moduleEnd);
    }
    ResumeThread(release.caller);
    return left;
}

DWORD WINAPI ReleaseWhenLeft(void* parameter) {
    const Release release = *static_cast<Release*>(parameter);
    HeapFree(GetProcessHeap(), 0, parameter);
    while (!CallerHasLeft(release)) Sleep(1);
    CloseHandle(release.caller);
    // The last instruction of this module this thread runs: the reference
    // may be the last one.
    FreeLibraryAndExitThread(release.module, 0);
}

}  // namespace

ModulePin::ModulePin(bool pin, const void* returnSlot) noexcept : m_returnSlot(returnSlot) {
    if (!pin) return;
    HMODULE module = nullptr;
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&ImageEnd), &module) != 0) {
        m_module = module;
    }
}

ModulePin::~ModulePin() {
    if (m_module == nullptr) return;
    HMODULE module = static_cast<HMODULE>(m_module);
    HANDLE caller = nullptr;
    auto* release = static_cast<Release*>(HeapAlloc(GetProcessHeap(), 0, sizeof(Release)));
    const bool duplicated =
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &caller,
                        THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | SYNCHRONIZE, FALSE, 0) != 0;
    if (release != nullptr && duplicated) {
        *release = Release{module, reinterpret_cast<uintptr_t>(module), ImageEnd(module), caller,
                           reinterpret_cast<uintptr_t>(m_returnSlot)};
        HANDLE releaser = CreateThread(nullptr, 64 * 1024, ReleaseWhenLeft, release, 0, nullptr);
        if (releaser != nullptr) {
            CloseHandle(releaser);
            return;
        }
    }
    // No thread to hand it to: the reference stays, and the library with
    // it, rather than going from under the code that runs now.
    if (release != nullptr) HeapFree(GetProcessHeap(), 0, release);
    if (duplicated) CloseHandle(caller);
}

}  // namespace tamo::platform
