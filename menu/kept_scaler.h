// A scaler kept from one picture to the next: made again only when the
// pictures' size or pixel format changes, as they may within a stream.
#pragma once

#include "base/av_ptr.h"

namespace tamo {

class KeptScaler {
public:
    // The scaler from picture's size and format to width x height in YUV
    // 4:2:0, bicubic; null when it cannot be made.
    SwsContext* For(const AVFrame& picture, int width, int height);

private:
    ScalerPtr m_scaler;
    int m_width = 0;
    int m_height = 0;
    int m_format = -1;
};

}  // namespace tamo
