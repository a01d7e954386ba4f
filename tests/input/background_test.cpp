// The background picture: opened, first picture decoded, scaled to YUV 4:2:0
// with packed planes at the frame size or the picture's own size.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "api/TamoMakeMenu.h"
#include "input/picture_decoder.h"
#include "menu/make_menu.h"
#include "menu/result_codes.h"
#include "support/test_support.h"

namespace {

using tamo::CMakeMenu;
using tamo::test::Ffmpeg;
using tamo::test::TempDir;
namespace code = tamo::code;

// Luma and chroma of a solid picture, from the middle of each plane.
struct Yuv { int y, u, v; };

Yuv MiddlePixel(const AVFrame* picture) {
    const int x = picture->width / 2, y = picture->height / 2;
    return {picture->data[0][y * picture->linesize[0] + x], picture->data[1][(y / 2) * picture->linesize[1] + x / 2],
            picture->data[2][(y / 2) * picture->linesize[2] + x / 2]};
}

void ExpectPackedPicture(const AVFrame* picture, int width, int height) {
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->format, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(picture->width, width);
    EXPECT_EQ(picture->height, height);
    EXPECT_EQ(picture->linesize[0], width);
    EXPECT_EQ(picture->linesize[1], (width + 1) / 2);
    EXPECT_EQ(picture->linesize[2], (width + 1) / 2);
}

class Background : public ::testing::Test {
protected:
    std::string Make(const std::string& name, const std::string& arguments) {
        const std::string path = m_dir.File(name);
        EXPECT_TRUE(Ffmpeg(arguments + " " + path)) << arguments;
        return path;
    }
    TempDir m_dir;
    CMakeMenu m_menu;
};

TEST_F(Background, PictureKeepsItsOwnSizeWithoutFrameSize) {
    const std::string jpeg = Make("red.jpg", "-f lavfi -i color=c=red:s=80x60 -frames:v 1");
    ASSERT_EQ(m_menu.SetBkPicture(jpeg.c_str()), 1) << std::hex << m_menu.LastError();
    ExpectPackedPicture(m_menu.BkPicture(), 80, 60);
    const Yuv red = MiddlePixel(m_menu.BkPicture());
    EXPECT_NEAR(red.y, 81, 4);
    EXPECT_NEAR(red.u, 90, 4);
    EXPECT_NEAR(red.v, 240, 4);
    EXPECT_EQ(m_menu.PictureDecoder()->SourceWidth(), 80);
    EXPECT_EQ(m_menu.PictureDecoder()->SourceHeight(), 60);
}

TEST_F(Background, ScaledToTheFrameSizeFromAnyPixelFormat) {
    struct Case { const char* name; const char* arguments; int y; };
    const Case cases[] = {
        {"rgb.png", "-f lavfi -i color=c=white:s=80x60 -frames:v 1 -pix_fmt rgb24", 235},
        {"grey.png", "-f lavfi -i color=c=black:s=80x60 -frames:v 1 -pix_fmt gray", 16},
        {"clip.avi", "-f lavfi -i color=c=white:s=80x60:r=5:d=1 -c:v mpeg4", 235},
    };
    for (const Case& c : cases) {
        CMakeMenu menu;
        menu.SetFrameSize(50, 36);
        const std::string path = Make(c.name, c.arguments);
        ASSERT_EQ(menu.SetBkPicture(path.c_str()), 1) << c.name << std::hex << " " << menu.LastError();
        ExpectPackedPicture(menu.BkPicture(), 50, 36);
        EXPECT_NEAR(MiddlePixel(menu.BkPicture()).y, c.y, 4) << c.name;
        EXPECT_NEAR(MiddlePixel(menu.BkPicture()).u, 128, 4) << c.name;
    }
}

TEST_F(Background, OddSizeKeepsChromaConsistentWithFfmpeg) {
    const std::string png = Make("odd.png", "-f lavfi -i color=c=blue:s=81x61,format=rgb24 -frames:v 1");
    ASSERT_EQ(m_menu.SetBkPicture(png.c_str()), 1);
    ExpectPackedPicture(m_menu.BkPicture(), 81, 61);
}

TEST_F(Background, FrameSizeSetAfterwardsChangesNothing) {
    const std::string png = Make("bk.png", "-f lavfi -i color=c=blue:s=80x60 -frames:v 1");
    ASSERT_EQ(m_menu.SetBkPicture(png.c_str()), 1);
    m_menu.SetFrameSize(720, 576);
    ExpectPackedPicture(m_menu.BkPicture(), 80, 60);
    EXPECT_EQ(m_menu.PictureDecoder()->PictureWidth(), 80);
}

}  // namespace
