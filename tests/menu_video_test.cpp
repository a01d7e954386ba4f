// A video's pictures painted with the scaler and scaled picture it keeps
// (and straight into the background where that is allowed) against the
// same pictures each scaled with a scaler of its own into a picture of its
// own and pasted: the backgrounds must agree byte for byte.
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "base/av_ptr.h"
#include "menu/menu_video.h"
#include "base/result_codes.h"

namespace {

using tamo::FramePtr;
using tamo::MenuVideo;
using tamo::PlanarPicture;
using tamo::VideoRect;

// Handed to each MenuVideo in these tests; the last test reads the first of them back through
// Error() when no scaler can be made for a picture.
constexpr tamo::PaintCodes kCodes = {tamo::code::kLoopOtherScalerCreate, tamo::code::kLoopOtherFrameAlloc,
                                     tamo::code::kLoopOtherPictureAlloc, tamo::code::kLoopOtherScale};
// Both sizes are even, so the chroma planes are exactly 128 by 96 and the halving in Planes()
// loses nothing.
constexpr int kBackgroundWidth = 256;
constexpr int kBackgroundHeight = 192;

// Width, height and format must be set before av_frame_get_buffer, which works out the planes from
// them. An alignment of 0 lets the library choose one, so a line may be longer than the picture is
// wide: readers have to go by linesize.
FramePtr NewFrame(int width, int height, AVPixelFormat format) {
    FramePtr frame(av_frame_alloc());
    frame->width = width;
    frame->height = height;
    frame->format = format;
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    return frame;
}

// Noise, so that every source pixel shows in the scaled result.
FramePtr NoisePicture(int width, int height, AVPixelFormat format, std::mt19937& random) {
    FramePtr frame = NewFrame(width, height, format);
    // Fills each buffer to its full size, padding included. The loop ends at the first missing
    // buffer, so packed RGB24 gets one round and planar YUV three.
    for (int plane = 0; plane < 4 && frame->buf[plane] != nullptr; ++plane) {
        for (size_t i = 0; i < frame->buf[plane]->size; ++i) frame->buf[plane]->data[i] = static_cast<uint8_t>(random());
    }
    return frame;
}

// A background of the paste's kind: packed planes, chroma lines half as long.
struct Background {
    // Luma plus two chroma planes of a quarter of its size: 49152 + 2 * 12288 = 73728 bytes.
    explicit Background(std::mt19937& random) : bytes(kBackgroundWidth * kBackgroundHeight * 3 / 2) {
        for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    }
    // The planes point into bytes at offsets 0, 49152 and 61440, so the view is good only while
    // this object lives and the vector keeps its storage. A copied Background has storage of its
    // own and needs its own call.
    PlanarPicture Planes() {
        PlanarPicture picture;
        const int lumaSize = kBackgroundWidth * kBackgroundHeight;
        picture.planes[0] = bytes.data();
        picture.planes[1] = bytes.data() + lumaSize;
        picture.planes[2] = bytes.data() + lumaSize + lumaSize / 4;
        picture.lineSizes[0] = kBackgroundWidth;
        picture.lineSizes[1] = picture.lineSizes[2] = kBackgroundWidth / 2;
        picture.width = kBackgroundWidth;
        picture.height = kBackgroundHeight;
        return picture;
    }
    std::vector<uint8_t> bytes;
};

// The painting of one picture as it was done before a video kept anything.
void PaintWithScalerOfItsOwn(const AVFrame& source, const VideoRect& rect, const PlanarPicture& background) {
    // The tests compare exact bytes, so the filter and the output format matter here: with another
    // filter than the one MenuVideo uses, the backgrounds would differ even if every paste were
    // right.
    tamo::ScalerPtr scaler(sws_getContext(source.width, source.height, static_cast<AVPixelFormat>(source.format),
                                          rect.width, rect.height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr,
                                          nullptr, nullptr));
    ASSERT_TRUE(scaler);
    // As large as the whole rectangle even where that reaches out of the background; leaving out
    // what does not fit is up to PastePicture.
    FramePtr scaled = NewFrame(rect.width, rect.height, AV_PIX_FMT_YUV420P);
    ASSERT_GE(sws_scale(scaler.get(), source.data, source.linesize, 0, source.height, scaled->data,
                        scaled->linesize),
              0);
    tamo::PastePicture(tamo::PlanesOf(*scaled, rect.width, rect.height), background, rect.left, rect.top);
}

struct Source {
    int width;
    int height;
    AVPixelFormat format;
};

// Sizes and formats change midway, together and alone, and back: the kept
// scaler must follow.
const Source kSequence[] = {
    {64, 48, AV_PIX_FMT_YUV420P}, {64, 48, AV_PIX_FMT_YUV420P}, {64, 48, AV_PIX_FMT_YUV420P},
    {64, 48, AV_PIX_FMT_YUV444P}, {96, 80, AV_PIX_FMT_YUV422P}, {96, 80, AV_PIX_FMT_YUV422P}, {64, 48, AV_PIX_FMT_YUVJ420P},
    {176, 144, AV_PIX_FMT_RGB24}, {64, 48, AV_PIX_FMT_YUV420P},
};

// Each case runs the nine pictures of kSequence through one MenuVideo and never resets the two
// backgrounds, so a picture is painted over the one before it, by a video that has already scaled
// others.
TEST(MenuVideo, PaintsTheSameBytesAsAScalerAndAPicturePerPicture) {
    struct Case { const char* name; VideoRect rect; };
    // Of a clipped picture only a part shows: at left -20 and top -6, 128x64 leaves 108x58
    // visible, starting at the picture's column 20 and row 6.
    const Case cases[] = {
        {"in place, top-left corner", {0, 0, 128, 96}},
        {"in place, odd top", {64, 33, 64, 40}},
        {"in place, against the right edge", {192, 100, 64, 92}},
        {"in place, whole picture", {0, 0, 256, 192}},
        {"odd left edge", {31, 10, 64, 48}},
        {"odd left and top", {101, 51, 8, 4}},
        {"width not a multiple of 64", {10, 8, 100, 60}},
        {"narrow", {2, 2, 4, 4}},
        {"clipped above and left", {-20, -6, 128, 64}},
        {"clipped below and right", {200, 150, 128, 96}},
        {"clipped, odd left", {-7, 170, 64, 48}},
    };
    std::mt19937 random(13);
    for (const Case& c : cases) {
        Background kept(random);
        // Copied before the first paint, so that both start from the same noise and bytes outside
        // the rectangle are compared too.
        Background reference = kept;
        MenuVideo video(nullptr, c.rect, kCodes);
        ASSERT_TRUE(video.Ready());
        int pictureNumber = 0;
        for (const Source& source : kSequence) {
            FramePtr picture = NoisePicture(source.width, source.height, source.format, random);
            // Takes a further reference, not a copy. The destination has to be empty beforehand,
            // hence the ReleaseDecoded in each round; the reference held by picture keeps the
            // pixels for the second painting.
            ASSERT_EQ(av_frame_ref(video.DecodedPicture(), picture.get()), 0);
            ASSERT_EQ(video.PaintDecoded(kept.Planes()), 1) << c.name;
            video.ReleaseDecoded();
            PaintWithScalerOfItsOwn(*picture, c.rect, reference.Planes());
            ASSERT_TRUE(kept.bytes == reference.bytes) << c.name << ", picture " << pictureNumber;
            ++pictureNumber;
        }
    }
}

TEST(MenuVideo, ScaledForAWorkerAndPastedLaterGivesTheSameBytesAsPaintingInPlace) {
    const VideoRect rects[] = {{0, 0, 128, 96}, {64, 33, 64, 40}, {31, 10, 64, 48}, {-20, -6, 128, 64}};
    std::mt19937 random(14);
    for (const VideoRect& rect : rects) {
        Background painted(random);
        Background pasted = painted;
        MenuVideo inPlace(nullptr, rect, kCodes);
        MenuVideo worker(nullptr, rect, kCodes);
        for (const Source& source : kSequence) {
            FramePtr picture = NoisePicture(source.width, source.height, source.format, random);
            ASSERT_EQ(av_frame_ref(inPlace.DecodedPicture(), picture.get()), 0);
            ASSERT_EQ(av_frame_ref(worker.DecodedPicture(), picture.get()), 0);
            ASSERT_EQ(inPlace.PaintDecoded(painted.Planes()), 1);
            ASSERT_EQ(worker.ScaleDecoded(), 1);
            // The video gives up its decoded picture between scaling and pasting, so PasteScaled
            // has to draw on what ScaleDecoded left behind.
            worker.ReleaseDecoded();
            worker.PasteScaled(pasted.Planes());
            inPlace.ReleaseDecoded();
            ASSERT_TRUE(painted.bytes == pasted.bytes) << rect.left << "," << rect.top;
        }
    }
}

// Pictures of one video scaled on several threads, each slot with a scaler
// of its own kept from one of its pictures to the next (their sizes and
// formats changing as the sequence's do), paint the bytes the video's own
// scaler paints.
TEST(MenuVideo, PicturesScaledWithScalersOfTheirOwnGiveTheBytesOfTheVideosScaler) {
    const VideoRect rects[] = {{0, 0, 128, 96}, {31, 10, 64, 48}};
    std::mt19937 random(16);
    for (const VideoRect& rect : rects) {
        Background painted(random);
        Background pasted = painted;
        MenuVideo video(nullptr, rect, kCodes);
        tamo::KeptScaler slotScalers[2];
        FramePtr slotPictures[2];
        int slot = 0;
        for (int round = 0; round < 2; ++round) {
            for (const Source& source : kSequence) {
                FramePtr picture = NoisePicture(source.width, source.height, source.format, random);
                ASSERT_EQ(av_frame_ref(video.DecodedPicture(), picture.get()), 0);
                ASSERT_EQ(video.PaintDecoded(painted.Planes()), 1);
                video.ReleaseDecoded();
                ASSERT_EQ(video.ScalePicture(*picture, slotScalers[slot], slotPictures[slot]), 0u);
                video.PasteScaledPicture(*slotPictures[slot], pasted.Planes());
                ASSERT_TRUE(painted.bytes == pasted.bytes) << rect.left << "," << rect.top << ", slot " << slot;
                slot = 1 - slot;
            }
        }
    }
    // A slot's scaler that cannot be made gives the video's code for it.
    MenuVideo empty(nullptr, {0, 0, 0, 0}, kCodes);
    tamo::KeptScaler scaler;
    FramePtr picture;
    FramePtr source = NoisePicture(64, 48, AV_PIX_FMT_YUV420P, random);
    EXPECT_EQ(empty.ScalePicture(*source, scaler, picture), tamo::code::kLoopOtherScalerCreate);
}

TEST(MenuVideo, AScalerThatCannotBeMadeFailsAtThePictureThatNeedsIt) {
    std::mt19937 random(15);
    Background background(random);
    MenuVideo video(nullptr, {8, 8, 32, 32}, kCodes);
    FramePtr first = NoisePicture(64, 48, AV_PIX_FMT_YUV420P, random);
    ASSERT_EQ(av_frame_ref(video.DecodedPicture(), first.get()), 0);
    ASSERT_EQ(video.PaintDecoded(background.Planes()), 1);
    video.ReleaseDecoded();
    EXPECT_EQ(video.Error(), 0u);
    // A picture in a format the scaler does not read (planes on a device).
    AVFrame* second = video.DecodedPicture();
    // Same size as the first picture, so the format alone calls for a new scaler. The frame has no
    // buffers, so the failure must come before any pixel is read.
    second->width = 64;
    second->height = 48;
    second->format = AV_PIX_FMT_VAAPI;
    EXPECT_EQ(video.PaintDecoded(background.Planes()), 0);
    EXPECT_EQ(video.Error(), tamo::code::kLoopOtherScalerCreate);
    av_frame_unref(second);
    // A rectangle of no size fails at its first picture.
    MenuVideo empty(nullptr, {0, 0, 0, 0}, kCodes);
    // The reference in first outlived the release above, so a picture that painted well before is
    // used again and only the rectangle differs.
    ASSERT_EQ(av_frame_ref(empty.DecodedPicture(), first.get()), 0);
    EXPECT_EQ(empty.ScaleDecoded(), 0);
    EXPECT_EQ(empty.Error(), tamo::code::kLoopOtherScalerCreate);
}

}  // namespace
