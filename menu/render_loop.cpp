// CMakeMenu::MakeMenu: composes, encodes and writes every output frame.
#include "menu/make_menu.h"

namespace tamo {

int CMakeMenu::MakeMenu() {
    if (SetUpOutput() == 0) return 0;
    // Not yet built.
    return 0;
}

}  // namespace tamo
