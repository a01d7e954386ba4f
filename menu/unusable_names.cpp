// CMakeMenu's answers to a name no file can have (from a wide call, a
// surrogate without its partner): each fails as the narrow call fails for a
// name it cannot open, and changes what that call changes.
#include "menu/menu_maker.h"

#include "input/picture_decoder.h"

namespace tamo {

int CMakeMenu::RefuseBkPictureName() {
    // As for any name tried: the earlier background goes first.
    m_bkPicture = nullptr;
    m_picture.reset();
    Fail(code::kBkOpenInput);
    return 0;
}

int CMakeMenu::RefuseVideoName() {
    Fail(m_videoCount >= kMaxVideos ? code::kVideoTooMany : code::kVideoMissingOrEmpty);
    return 0;
}

int CMakeMenu::RefuseOutputName() {
    // The earlier output stays; Make would fail to open this one.
    Fail(code::kOutFileOpen);
    return 0;
}

}  // namespace tamo
