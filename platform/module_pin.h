// Keeps this library loaded while a call that starts threads of its own
// runs, so that a host's FreeLibrary meanwhile does not take the code from
// under them. Windows only; elsewhere there is nothing to keep.
#pragma once

namespace tamo::platform {

class ModulePin {
public:
    // When pin is true, takes a reference to the module that holds this
    // code. returnSlot is the address where the calling export's return
    // address lies (just above its frame): once the calling thread's stack
    // is above it, that thread has left the export.
    ModulePin(bool pin, const void* returnSlot) noexcept;
    // Hands the reference to a thread of its own, which lets it go (with
    // FreeLibraryAndExitThread) once the calling thread has returned from
    // the export into code that is not this module's, or has ended.
    ~ModulePin();
    ModulePin(const ModulePin&) = delete;
    ModulePin& operator=(const ModulePin&) = delete;

    bool Pinned() const { return m_module != nullptr; }

private:
    void* m_module = nullptr;
    const void* m_returnSlot = nullptr;
};

}  // namespace tamo::platform
