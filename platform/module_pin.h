// Keeps this library loaded while a call that starts threads of its own
// runs, so that a host's FreeLibrary meanwhile does not take the code from
// under them. Windows only; elsewhere there is nothing to keep.
#pragma once

namespace tamo::platform {

class ModulePin {
public:
    // When pin is true, takes a reference to the module that holds this code.
    explicit ModulePin(bool pin) noexcept;
    // A reference not handed on stays, and the library with it, rather than
    // going from under the code that runs now.
    ~ModulePin() = default;
    ModulePin(const ModulePin&) = delete;
    ModulePin& operator=(const ModulePin&) = delete;

    // Hands the reference to a thread of its own, which lets it go (with
    // FreeLibraryAndExitThread) once the calling thread has closed the
    // handle returned here. The caller closes it as the very last act of
    // the export, by a jump into the system's close that returns straight
    // to the host: no code of this module runs on that thread after it.
    // Null when nothing is pinned, or when no such thread could be had (the
    // reference then stays).
    void* HandOn() noexcept;

private:
    void* m_module = nullptr;
};

}  // namespace tamo::platform
