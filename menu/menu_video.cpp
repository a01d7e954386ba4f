/*
 * Takes one video's pictures from its input, scales each to the video's rectangle and writes it
 * into the background. DecodeNext fills m_decoded, which the calls that scale the decoded picture
 * then read, so it has to return Picture before them. PaintDecoded scales and paints in one call;
 * ScaleDecoded followed by PasteScaled does the same in two, with m_scaled carrying the picture
 * between them.
 */
#include "menu/menu_video.h"

#include "input/media_input.h"

namespace tamo {

namespace {

// Scaling straight into the background writes exactly the rectangle's bytes
// only for widths whose planes' rows the scaler's vector code stores in whole
// blocks; other widths get bytes beyond the row's end written too.
constexpr int kInPlaceWidthMultiple = 64;

}  // namespace

// The result borrows the frame's planes and must not outlive them; the size comes from the caller,
// not from the frame.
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

MenuVideo::MenuVideo(MediaInput* input, const VideoRect& rect, const PaintCodes& codes)
    : m_input(input), m_rect(rect), m_codes(codes), m_decoded(av_frame_alloc()) {}

// Returns 0 so that a failing int method can return this call directly. Success does not clear
// m_error, so read it only after a failure.
int MenuVideo::Fail(ResultCode code) {
    m_error = code;
    return 0;
}

MenuVideo::Next MenuVideo::DecodeNext(const std::atomic<int32_t>& stop) {
    // The previous picture is dropped here, so it must have been scaled before the next call.
    av_frame_unref(m_decoded.get());
    while (stop.load(std::memory_order_relaxed) == 0) {
        const MediaInput::Step step = m_input->NextVideoStep(m_decoded.get());
        if (step == MediaInput::Step::EndOfInput) return Next::Ended;
        if (step == MediaInput::Step::LoopBroken) {
            Fail(code::kLoopCannotGoOn);
            return Next::Failed;
        }
        if (step == MediaInput::Step::Picture) return Next::Picture;
    }
    return Next::Stopped;
}

ResultCode MenuVideo::EnsureScaledPicture(FramePtr& picture) const {
    // Planes are made once and reused without a size check, so a picture passed in must have been
    // made for this same rectangle.
    if (picture && picture->data[0] != nullptr) return 0;
    if (!picture) picture.reset(av_frame_alloc());
    if (!picture) return m_codes.frame;
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = m_rect.width;
    picture->height = m_rect.height;
    if (av_frame_get_buffer(picture.get(), 0) != 0) return m_codes.picture;
    return 0;
}

bool MenuVideo::ScalesInPlace(const PlanarPicture& background) const {
    // An odd left edge or a rectangle reaching outside the picture needs
    // the paste's own arithmetic.
    const VideoRect& r = m_rect;
    // The sums are 64-bit so that they cannot overflow. On a 720-wide background, left 16 with
    // width 704 (11 * 64) ends at 720 and passes; left 18 ends at 722 and does not.
    return r.left % 2 == 0 && r.left >= 0 && r.top >= 0 && r.width > 0 && r.height > 0 &&
           r.width % kInPlaceWidthMultiple == 0 && static_cast<int64_t>(r.left) + r.width <= background.width &&
           static_cast<int64_t>(r.top) + r.height <= background.height;
}

int MenuVideo::ScaleDecoded() { return ScaleDecodedInto(m_scaled); }

int MenuVideo::ScaleDecodedInto(FramePtr& picture) {
    // ScalePicture gives 0 for success, this method 1.
    const ResultCode failure = ScalePicture(*m_decoded, m_scaler, picture);
    return failure == 0 ? 1 : Fail(failure);
}

ResultCode MenuVideo::ScalePicture(const AVFrame& decoded, KeptScaler& scaler, FramePtr& picture) const {
    // The picture's own size and format: they may change within a stream.
    SwsContext* const context = scaler.For(decoded, m_rect.width, m_rect.height);
    if (context == nullptr) return m_codes.scaler;
    const ResultCode made = EnsureScaledPicture(picture);
    if (made != 0) return made;
    if (sws_scale(context, decoded.data, decoded.linesize, 0, decoded.height, picture->data, picture->linesize) < 0) {
        return m_codes.scale;
    }
    return 0;
}

// Needs an earlier successful ScaleDecoded, since m_scaled is null until then.
void MenuVideo::PasteScaled(const PlanarPicture& background) const { PasteScaledPicture(*m_scaled, background); }

void MenuVideo::PasteScaledPicture(const AVFrame& picture, const PlanarPicture& background) const {
    PastePicture(PlanesOf(picture, m_rect.width, m_rect.height), background, m_rect.left, m_rect.top);
}

int MenuVideo::PaintDecoded(const PlanarPicture& background) {
    if (!ScalesInPlace(background)) {
        if (ScaleDecoded() == 0) return 0;
        PasteScaled(background);
        return 1;
    }
    const AVFrame& picture = *m_decoded;
    SwsContext* const context = m_scaler.For(picture, m_rect.width, m_rect.height);
    if (context == nullptr) return Fail(m_codes.scaler);
    // ScalesInPlace has ruled out a negative top, so this division rounds down as the paste does:
    // top 37 gives chroma row 18.
    const int chromaTop = m_rect.top / 2;
    uint8_t* const planes[3] = {
        background.planes[0] + static_cast<ptrdiff_t>(m_rect.top) * background.lineSizes[0] + m_rect.left,
        background.planes[1] + static_cast<ptrdiff_t>(chromaTop) * background.lineSizes[1] + m_rect.left / 2,
        background.planes[2] + static_cast<ptrdiff_t>(chromaTop) * background.lineSizes[2] + m_rect.left / 2};
    // With the background's own line lengths, each scaled row lands one background row below the
    // last, inside the rectangle.
    if (sws_scale(context, picture.data, picture.linesize, 0, picture.height, planes, background.lineSizes) < 0) {
        return Fail(m_codes.scale);
    }
    return 1;
}

}  // namespace tamo
