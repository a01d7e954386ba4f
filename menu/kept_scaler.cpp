/*
 * Keeps one swscale context matched on the source picture alone: width and height are not
 * compared, so one object serves one target size.
 */
#include "menu/kept_scaler.h"

namespace tamo {

SwsContext* KeptScaler::For(const AVFrame& picture, int width, int height) {
    if (m_scaler && picture.width == m_width && picture.height == m_height && picture.format == m_format) {
        return m_scaler.get();
    }
    m_scaler.reset(sws_getContext(picture.width, picture.height, static_cast<AVPixelFormat>(picture.format), width,
                                  height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    // The fields still describe the former scaler, but a null m_scaler never matches, so the next
    // call tries again.
    if (!m_scaler) return nullptr;
    m_width = picture.width;
    m_height = picture.height;
    m_format = picture.format;
    return m_scaler.get();
}

}  // namespace tamo
