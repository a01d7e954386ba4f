// One video of a menu while MakeMenu runs: where its pictures come from,
// the rectangle they go to, and what it keeps from one picture to the next
// (its decoded picture, its scaler and its scaled picture).
#pragma once

#include <atomic>
#include <cstdint>

#include "base/av_ptr.h"
#include "menu/kept_scaler.h"
#include "menu/paste.h"
#include "base/result_codes.h"
#include "menu/video_rect.h"

namespace tamo {

class MediaInput;

// The codes of each failing step of painting a picture: video 1 has its
// own, the others share one set.
struct PaintCodes {
    ResultCode scaler;
    ResultCode frame;
    ResultCode picture;
    ResultCode scale;
};

class MenuVideo {
public:
    // input may be null for a video that only paints pictures handed to it.
    MenuVideo(MediaInput* input, const VideoRect& rect, const PaintCodes& codes);
    MenuVideo(const MenuVideo&) = delete;
    MenuVideo& operator=(const MenuVideo&) = delete;

    // Whether the picture record for decoding could be allocated.
    bool Ready() const { return m_decoded != nullptr; }

    enum class Next { Picture, Ended, Stopped, Failed };

    // Reads and decodes until the video's next complete picture, which it
    // keeps; stop is checked before every step. Packets of other streams and
    // pictures that fail to decode are skipped. Failed, with Error() set,
    // when a looped video cannot begin again.
    Next DecodeNext(const std::atomic<int32_t>& stop);

    // Scales the decoded picture and paints it into the background: straight
    // into the background where that gives the very bytes of a scaled
    // picture pasted there, else through the video's own scaled picture and
    // a paste. 1 on success, 0 with Error() set.
    int PaintDecoded(const PlanarPicture& background);

    // The two halves of PaintDecoded for a worker thread: ScaleDecoded scales
    // into the video's own picture (1, or 0 with Error() set); PasteScaled
    // then paints that picture into the background.
    int ScaleDecoded();
    void PasteScaled(const PlanarPicture& background) const;

    // The same for pictures made ahead: ScaleDecodedInto scales into picture,
    // made at the rectangle's size when it has no planes yet; PasteScaledPicture
    // paints such a picture into the background.
    int ScaleDecodedInto(FramePtr& picture);
    void PasteScaledPicture(const AVFrame& picture, const PlanarPicture& background) const;

    // Scales decoded, a picture of this video, into picture as
    // ScaleDecodedInto does, with a scaler of the caller's: pictures of one
    // video may so be scaled on several threads at once, each with its own
    // scaler. 0 on success, else the code of the step that failed; the
    // video's own state is left alone.
    ResultCode ScalePicture(const AVFrame& decoded, KeptScaler& scaler, FramePtr& picture) const;

    // Lets go of the decoded picture once it is scaled.
    void ReleaseDecoded() { av_frame_unref(m_decoded.get()); }

    // The picture DecodeNext keeps; tests hand pictures in through it.
    AVFrame* DecodedPicture() const { return m_decoded.get(); }

    ResultCode Error() const { return m_error; }

private:
    int Fail(ResultCode code);
    ResultCode EnsureScaledPicture(FramePtr& picture) const;
    bool ScalesInPlace(const PlanarPicture& background) const;

    MediaInput* m_input;
    VideoRect m_rect;
    PaintCodes m_codes;
    FramePtr m_decoded;
    KeptScaler m_scaler;
    FramePtr m_scaled;
    ResultCode m_error = 0;
};

// Planes, line lengths and size of a YUV 4:2:0 frame.
PlanarPicture PlanesOf(const AVFrame& frame, int width, int height);

}  // namespace tamo
