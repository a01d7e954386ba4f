#include "input/picture_decoder.h"

#include "input/media_input.h"

namespace tamo {

CPictureDecoder::CPictureDecoder() = default;
CPictureDecoder::~CPictureDecoder() = default;

int32_t CPictureDecoder::PictureWidth() const {
    return m_targetWidth != 0 && m_targetHeight != 0 ? static_cast<int32_t>(m_targetWidth) : m_width;
}

int32_t CPictureDecoder::PictureHeight() const {
    return m_targetWidth != 0 && m_targetHeight != 0 ? static_cast<int32_t>(m_targetHeight) : m_height;
}

int CPictureDecoder::SetTargetSize(uint32_t width, uint32_t height) {
    m_targetWidth = width;
    m_targetHeight = height;
    return 1;
}

// Not yet built: opening and decoding the picture.
int CPictureDecoder::ffmpeg_setinputpath(const char* path) {
    if (path == nullptr) m_lastError = code::kBkDecoderPathNull;
    else m_lastError = code::kBkOpenInput;
    return 0;
}

int CPictureDecoder::ffmpeg_decode() {
    m_lastError = code::kBkFirstRead;
    return 0;
}

}  // namespace tamo
