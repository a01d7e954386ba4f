/*
 * Ties a script file and the folder it may sit in to one object's life: destruction and move
 * assignment both go through Release, which acts only while the file is open.
 */
#include "input/held_script.h"

#include <utility>

#include "input/script_file.h"

namespace tamo {

HeldScript::HeldScript(platform::File held, std::string path, std::string ownFolder)
    : m_held(std::move(held)), m_path(std::move(path)), m_ownFolder(std::move(ownFolder)) {}

HeldScript::~HeldScript() { Release(); }

HeldScript::HeldScript(HeldScript&& other) noexcept
    : m_held(std::move(other.m_held)), m_path(std::move(other.m_path)), m_ownFolder(std::move(other.m_ownFolder)) {
    // A moved-from string may keep its text, so both are emptied.
    other.m_path.clear();
    other.m_ownFolder.clear();
}

HeldScript& HeldScript::operator=(HeldScript&& other) noexcept {
    if (this != &other) {
        Release();
        m_held = std::move(other.m_held);
        m_path = std::move(other.m_path);
        m_ownFolder = std::move(other.m_ownFolder);
        other.m_path.clear();
        other.m_ownFolder.clear();
    }
    return *this;
}

void HeldScript::Release() noexcept {
    if (!m_held.IsOpen()) return;
    // The file goes first, since its folder is removed only when empty.
    platform::RemoveHeldFile(m_held, m_path.c_str());
    if (!m_ownFolder.empty()) RemoveOwnFolderIfEmpty(m_ownFolder);
    m_path.clear();
    m_ownFolder.clear();
}

}  // namespace tamo
