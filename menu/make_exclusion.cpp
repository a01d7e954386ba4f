// TamoMakeMenu_Make against the host's other calls on the same handle: one
// Make per menu, and no change to the menu or its end while one runs.
#include "menu/menu_maker.h"

namespace tamo {

bool CMakeMenu::BeginMake() {
    std::lock_guard<std::mutex> lock(m_makeState);
    // A second Make would write its menu over the first one's file.
    if (m_making || m_outputOpened.load(std::memory_order_relaxed)) {
        Fail(code::kMakeRepeated);
        return false;
    }
    m_making = true;
    return true;
}

void CMakeMenu::EndMake() {
    // The Make's last touch of the object: once the lock is released, a
    // waiting Close may free it.
    std::lock_guard<std::mutex> lock(m_makeState);
    m_making = false;
    m_makeEnded.notify_all();
}

void CMakeMenu::StopAndWaitForMake() {
    std::unique_lock<std::mutex> lock(m_makeState);
    if (!m_making) return;
    RequestStop();
    m_makeEnded.wait(lock, [this] { return !m_making; });
}

}  // namespace tamo
