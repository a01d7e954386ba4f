// Output set-up: the container from the file name, one video stream, the
// encoder with its fixed settings, the file and its header.
#include "api/debug_trace.h"
#include "menu/make_menu.h"
#include "menu/output_context.h"

namespace tamo {

int CMakeMenu::SetUpOutput() {
    DebugTrace("CMakeMenu::MakeMenu....in");
    if (!m_picture) {
        Fail(code::kOutNoBackground);
        return 0;
    }
    // Not yet built.
    Fail(code::kOutNoFormat);
    return 0;
}

int CMakeMenu::AddVideoStream(int /*codecId*/) {
    Fail(code::kOutNoVideoCodec);
    return 0;
}

}  // namespace tamo
