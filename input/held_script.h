// A script this library wrote for an input: held as the input's own while
// the input lives (no other writer removes or reuses its name), and removed
// from its folder when let go, so that no script outlives its input. A
// script in the library's own temporary folder takes that folder with it
// when it was the last one there.
#pragma once

#include <string>

#include "platform/platform.h"

namespace tamo {

class HeldScript {
public:
    HeldScript() = default;
    HeldScript(platform::File held, std::string path, std::string ownFolder);
    ~HeldScript();
    HeldScript(HeldScript&& other) noexcept;
    HeldScript& operator=(HeldScript&& other) noexcept;
    HeldScript(const HeldScript&) = delete;
    HeldScript& operator=(const HeldScript&) = delete;

    bool IsHeld() const { return m_held.IsOpen(); }
    const std::string& Path() const { return m_path; }

    // Removes the script now; nothing is held afterwards.
    void Release() noexcept;

private:
    platform::File m_held;
    std::string m_path;
    std::string m_ownFolder;  // the folder to remove once empty, or empty
};

}  // namespace tamo
