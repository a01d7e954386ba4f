// Fixtures that show their own picture number N: the left half of each
// picture is grey level 16 + 13 x (N mod 16), the right half 16 + 13 x (N / 16).
#pragma once

#include <cmath>
#include <string>

#include "support/decoded_video.h"

namespace tamo::test {

// The ffmpeg input arguments of the counter: pictures of the given size,
// rate and length.
inline std::string CounterSource(const std::string& size, int rate, double seconds) {
    return "-f lavfi -i \"nullsrc=s=" + size + ":r=" + std::to_string(rate) + ":d=" + std::to_string(seconds) +
           ",format=yuv420p,geq=lum='if(lt(X,W/2),16+13*mod(N,16),16+13*floor(N/16))':cb=128:cr=128\"";
}

// The picture number shown in the rectangle at left, top of a decoded frame.
inline int CounterAt(const DecodedFrame& frame, int left, int top, int width, int height) {
    const double low = frame.Mean(0, left + width / 8, top + height / 4, width / 4, height / 2);
    const double high = frame.Mean(0, left + width / 2 + width / 8, top + height / 4, width / 4, height / 2);
    return static_cast<int>(std::lround((high - 16) / 13)) * 16 + static_cast<int>(std::lround((low - 16) / 13));
}

}  // namespace tamo::test
