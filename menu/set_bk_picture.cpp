// CMakeMenu::SetBkPicture: one new background decoder per call.
#include "input/picture_decoder.h"
#include "menu/menu_maker.h"

namespace tamo {

int CMakeMenu::SetBkPicture(const char* path) {
    if (path == nullptr) {
        Fail(code::kBkPathNull);
        return 0;
    }
    // The earlier background goes before the new file is tried.
    m_bkPicture = nullptr;
    m_picture.reset();

    auto decoder = std::make_unique<CPictureDecoder>();
    if (decoder->ffmpeg_setinputpath(path) != 0) {
        if (m_frameWidth != 0 && m_frameHeight != 0) {
            decoder->SetTargetSize(static_cast<uint32_t>(m_frameWidth), static_cast<uint32_t>(m_frameHeight));
        }
        if (decoder->ffmpeg_decode() != 0) {
            m_bkPicture = decoder->Picture();
            m_picture = std::move(decoder);
            return 1;
        }
    }
    Fail(decoder->LastError());
    return 0;
}

}  // namespace tamo
