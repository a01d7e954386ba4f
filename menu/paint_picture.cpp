// Scaling one decoded picture of a video into its rectangle and painting it
// onto the background.
#include "menu/make_menu.h"
#include "menu/paste.h"

#include "input/av_ptr.h"

namespace tamo {

namespace {

// The codes of each failing step: video 1 has its own, the others share one set.
struct PaintCodes {
    ResultCode scaler;
    ResultCode frame;
    ResultCode picture;
    ResultCode scale;
};

constexpr PaintCodes kMasterCodes = {code::kLoopMasterScalerCreate, code::kLoopMasterFrameAlloc,
                                     code::kLoopMasterPictureAlloc, code::kLoopMasterScale};
constexpr PaintCodes kOtherCodes = {code::kLoopOtherScalerCreate, code::kLoopOtherFrameAlloc,
                                    code::kLoopOtherPictureAlloc, code::kLoopOtherScale};

PlanarPicture PlanesOf(const AVFrame& frame, int width, int height) {
    PlanarPicture picture;
    for (int plane = 0; plane < 3; ++plane) {
        picture.planes[plane] = frame.data[plane];
        picture.lineSizes[plane] = frame.linesize[plane];
    }
    picture.width = width;
    picture.height = height;
    return picture;
}

}  // namespace

int CMakeMenu::PaintPicture(unsigned videoNumber, const AVFrame* picture) {
    const PaintCodes& codes = videoNumber == 1 ? kMasterCodes : kOtherCodes;
    const VideoRect& rect = m_videoRects[videoNumber - 1];
    // The picture's own size and format: they may change within a stream.
    ScalerPtr scaler(sws_getContext(picture->width, picture->height, static_cast<AVPixelFormat>(picture->format),
                                    rect.width, rect.height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr,
                                    nullptr, nullptr));
    if (!scaler) {
        Fail(codes.scaler);
        return 0;
    }
    FramePtr scaled(av_frame_alloc());
    if (!scaled) {
        Fail(codes.frame);
        return 0;
    }
    scaled->format = AV_PIX_FMT_YUV420P;
    scaled->width = rect.width;
    scaled->height = rect.height;
    if (av_frame_get_buffer(scaled.get(), 0) != 0) {
        Fail(codes.picture);
        return 0;
    }
    if (sws_scale(scaler.get(), picture->data, picture->linesize, 0, picture->height, scaled->data,
                  scaled->linesize) < 0) {
        Fail(codes.scale);
        return 0;
    }
    PastePicture(PlanesOf(*scaled, rect.width, rect.height), PlanesOf(*m_bkPicture, m_outWidth, m_outHeight),
                 rect.left, rect.top);
    return 1;
}

}  // namespace tamo
