// CMakeMenu::HoldThreadsToMemory: no more threads than the memory holds.
#include "base/thread_memory.h"
#include "menu/menu_maker.h"
#include "menu/output_context.h"
#include "menu/segment_encoder.h"

namespace tamo {

void CMakeMenu::HoldThreadsToMemory() {
    if (m_threadCount <= 1) return;
    const std::optional<uint64_t> memory = m_assumedMemory != 0 ? m_assumedMemory : AvailableMemory();
    if (!memory) return;
    // Before anything is sized by the count, so that a menu made with fewer
    // threads is the menu that count asked for itself would give.
    const MenuEncoding encoding = JoinsEncodedStretches(m_outContext->encoder->codec_id) ? MenuEncoding::Stretches
                                                                                          : MenuEncoding::OneEncoder;
    m_threadCount = ThreadsWithinMemory(m_threadCount, *memory, m_outWidth, m_outHeight, encoding);
}

}  // namespace tamo
