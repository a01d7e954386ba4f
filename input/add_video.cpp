// CMakeMenu::AddVideo: opens one menu video and stores it in the next slot.
#include "input/media_input.h"
#include "menu/make_menu.h"

namespace tamo {

// Not yet built beyond the argument checks.
int CMakeMenu::AddVideo(const char* path, int32_t* /*videoNumber*/) {
    if (path == nullptr) {
        Fail(code::kVideoPathNull);
        return 0;
    }
    Fail(code::kVideoMissingOrEmpty);
    return 0;
}

}  // namespace tamo
