// Decodes a video file back, to check what a render wrote: its frame count,
// its size and the colours of one frame.
#pragma once

#include <string>

#include "input/av_ptr.h"

namespace tamo::test {

struct Colour {
    int y, u, v;
};

class DecodedVideo {
public:
    // Decodes every frame of the first video stream and keeps frame number
    // keepFrame (from 0; the last one when there are fewer).
    DecodedVideo(const std::string& path, int keepFrame);

    bool Opened() const { return m_opened; }
    int Frames() const { return m_frames; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The colour at column x, row y of the kept frame (planar 4:2:0).
    Colour At(int x, int y) const;

private:
    bool m_opened = false;
    int m_frames = 0;
    int m_width = 0;
    int m_height = 0;
    FramePtr m_kept;
};

}  // namespace tamo::test
