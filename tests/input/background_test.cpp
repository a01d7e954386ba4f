// The background picture: opened, first picture decoded, scaled to YUV 4:2:0
// with packed planes at the frame size or the picture's own size.
#include <algorithm>
#include <chrono>
#include <cstdlib>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "api/TamoMakeMenu.h"
#include "input/picture_decoder.h"
#include "menu/menu_maker.h"
#include "base/result_codes.h"
#include "input/input_fixtures.h"
#include "input/script_file.h"
#include "support/test_support.h"

namespace {

using tamo::CMakeMenu;
using tamo::test::Ffmpeg;
using tamo::test::TempDir;
namespace code = tamo::code;

// Luma and chroma of a solid picture, from the middle of each plane.
struct Yuv { int y, u, v; };

// Chroma planes have half the width and height, so their position is halved too. For 80x60 the
// luma sample is at 30 * 80 + 40 = 2440 and the chroma samples are at 15 * 40 + 20 = 620. Rows are
// counted with linesize, so the function also works for padded planes.
Yuv MiddlePixel(const AVFrame* picture) {
    const int x = picture->width / 2, y = picture->height / 2;
    return {picture->data[0][y * picture->linesize[0] + x], picture->data[1][(y / 2) * picture->linesize[1] + x / 2],
            picture->data[2][(y / 2) * picture->linesize[2] + x / 2]};
}

// Packed means that a row takes exactly the plane's width, with no padding. Chroma widths round
// up, so a width of 81 gives 41. The ASSERT leaves just this helper, not the calling test.
void ExpectPackedPicture(const AVFrame* picture, int width, int height) {
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->format, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(picture->width, width);
    EXPECT_EQ(picture->height, height);
    EXPECT_EQ(picture->linesize[0], width);
    EXPECT_EQ(picture->linesize[1], (width + 1) / 2);
    EXPECT_EQ(picture->linesize[2], (width + 1) / 2);
}

// Unlike a menu object with a prepared background, this one starts empty, with no frame size set
// either, so each test decides the order of the two calls.
class Background : public ::testing::Test {
protected:
    // A failed ffmpeg run is reported but does not stop the test, since a function with a return
    // value cannot use ASSERT. The output path comes last on the command line, without quotes.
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
    // Pure red in limited-range YUV is about 81, 90, 240. The tolerance of 4 leaves room for the
    // losses of JPEG and of the conversion.
    EXPECT_NEAR(red.y, 81, 4);
    EXPECT_NEAR(red.u, 90, 4);
    EXPECT_NEAR(red.v, 240, 4);
    // The decoder stays available after the call and still knows the size of the source picture.
    EXPECT_EQ(m_menu.PictureDecoder()->SourceWidth(), 80);
    EXPECT_EQ(m_menu.PictureDecoder()->SourceHeight(), 60);
}

TEST_F(Background, ScaledToTheFrameSizeFromAnyPixelFormat) {
    struct Case { const char* name; const char* arguments; int y; };
    // White is 235 and black is 16 in limited range, so a conversion that passed full-range values
    // through would miss both by more than the tolerance. None of the three has any colour, hence
    // 128 for chroma in each case.
    const Case cases[] = {
        {"rgb.png", "-f lavfi -i color=c=white:s=80x60 -frames:v 1 -pix_fmt rgb24", 235},
        {"grey.png", "-f lavfi -i color=c=black:s=80x60 -frames:v 1 -pix_fmt gray", 16},
        {"clip.avi", "-f lavfi -i color=c=white:s=80x60:r=5:d=1 -c:v mpeg4", 235},
    };
    for (const Case& c : cases) {
        CMakeMenu menu;
        // The frame size has to be set before the background, because the scaling is done while
        // the picture is set.
        menu.SetFrameSize(50, 36);
        const std::string path = Make(c.name, c.arguments);
        ASSERT_EQ(menu.SetBkPicture(path.c_str()), 1) << c.name << std::hex << " " << menu.LastError();
        ExpectPackedPicture(menu.BkPicture(), 50, 36);
        EXPECT_NEAR(MiddlePixel(menu.BkPicture()).y, c.y, 4) << c.name;
        EXPECT_NEAR(MiddlePixel(menu.BkPicture()).u, 128, 4) << c.name;
    }
}

// An odd size rounds the chroma planes up (41x31 for 81x61); every byte of
// all three planes, the last chroma column and row included, is what the
// ffmpeg command's own bicubic conversion to YUV 4:2:0 gives the picture.
TEST_F(Background, OddSizeKeepsChromaConsistentWithFfmpeg) {
    const std::string png = Make("odd.png", "-f lavfi -i testsrc=s=81x61,format=rgb24 -frames:v 1");
    // The reference is written as raw planes one after the other without padding, which is the
    // layout the comparison below walks through.
    const std::string raw = Make("odd.yuv", "-i " + png + " -sws_flags bicubic -pix_fmt yuv420p -f rawvideo");
    ASSERT_EQ(m_menu.SetBkPicture(png.c_str()), 1);
    const AVFrame* picture = m_menu.BkPicture();
    ExpectPackedPicture(picture, 81, 61);
    const std::string expected = tamo::test::ReadFileBytes(raw);
    // That is 4941 luma bytes and twice 1271 chroma bytes, 7483 in all. Chroma rounded down to
    // 40x30 would give a shorter file.
    ASSERT_EQ(expected.size(), 81u * 61 + 2 * 41 * 31);
    const size_t planeSizes[3] = {81 * 61, 41 * 31, 41 * 31};
    size_t offset = 0;
    for (int plane = 0; plane < 3; ++plane) {
        int largest = 0;
        for (size_t i = 0; i < planeSizes[plane]; ++i) {
            // Counting straight through a plane works because the check above proved that its rows
            // have no padding. The cast matters where char is signed: without it a byte of 235
            // would be read as -21.
            const int difference = picture->data[plane][i] - static_cast<uint8_t>(expected[offset + i]);
            largest = std::max(largest, std::abs(difference));
        }
        // One step of difference is allowed for rounding; a shifted or missing chroma row or
        // column would show up as more.
        EXPECT_LE(largest, 1) << "plane " << plane;
        offset += planeSizes[plane];
    }
}

TEST_F(Background, FrameSizeSetAfterwardsChangesNothing) {
    const std::string png = Make("bk.png", "-f lavfi -i color=c=blue:s=80x60 -frames:v 1");
    ASSERT_EQ(m_menu.SetBkPicture(png.c_str()), 1);
    // The picture was scaled when it was set, so a later frame size neither rescales it nor
    // changes the size the decoder reports.
    m_menu.SetFrameSize(720, 576);
    ExpectPackedPicture(m_menu.BkPicture(), 80, 60);
    EXPECT_EQ(m_menu.PictureDecoder()->PictureWidth(), 80);
}

TEST_F(Background, FailuresOfTheOpenAndTheDecode) {
    const std::string audio = Make("tone.wav", "-f lavfi -i sine=d=1");
    // A good PNG under a name without an extension, so the name is the reason for the refusal.
    const std::string noExtension = Make("picture", "-f lavfi -i color=s=32x24 -frames:v 1 -f image2 -c:v png");
    const std::string noPackets = m_dir.File("noframes.avi");
    // With no frames written, the file has a video stream but no packets, so the very first read
    // fails. The next file does have packets, but of sound alone: there the first read works and a
    // later one runs out.
    ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i color=s=32x24:r=5 -frames:v 0 -c:v mpeg4 " + noPackets));
    const std::string audioPacketsOnly = m_dir.File("audio-packets.avi");
    ASSERT_TRUE(tamo::test::MakeAviWithoutVideoPackets(audioPacketsOnly));
    const std::string unknownAudio = m_dir.File("unknown-audio.avi");
    ASSERT_TRUE(tamo::test::MakeAviWithUnknownAudio(unknownAudio));
    const std::string garbage = m_dir.File("garbage.png");
    tamo::test::WriteFileBytes(garbage, "this is no picture at all");

    struct Case { std::string path; tamo::ResultCode code; };
    // ".png" counts as having no extension because nothing stands before its dot. The garbage PNG
    // passes the open and fails at the decode. An audio stream without a decoder is refused
    // although a background needs just a picture.
    const Case cases[] = {
        {noExtension, code::kBkNoExtension},
        {".png", code::kBkNoExtension},
        {m_dir.File("missing.png"), code::kBkOpenInput},
        {garbage, code::kBkFirstDecode},
        {audio, code::kBkNoVideoStream},
        {unknownAudio, code::kBkNoDecoder},
        {noPackets, code::kBkFirstRead},
        {audioPacketsOnly, code::kBkNextRead},
    };
    for (const Case& c : cases) {
        CMakeMenu menu;
        EXPECT_EQ(menu.SetBkPicture(c.path.c_str()), 0) << c.path;
        EXPECT_EQ(menu.LastError(), c.code) << c.path << std::hex << " got " << menu.LastError();
        // After a failure neither a picture nor a decoder is left, whichever step failed.
        EXPECT_EQ(menu.BkPicture(), nullptr);
        EXPECT_EQ(menu.PictureDecoder(), nullptr);
    }
}

TEST_F(Background, DotInAFolderNameIsTheExtensionAndTheFormatIsProbed) {
    ASSERT_EQ(tamo::test::RunCommand("mkdir " + m_dir.File("My.Pictures")), 0);
    // The text after the folder's dot passes as the extension, though it names no format. The file
    // still opens as PNG, so the format was found from its content.
    const std::string path = Make("My.Pictures/menu", "-f lavfi -i color=s=32x24 -frames:v 1 -f image2 -c:v png");
    std::string trace = tamo::test::CaptureTrace([&] { EXPECT_EQ(m_menu.SetBkPicture(path.c_str()), 1); });
    EXPECT_NE(trace.find(".pictures/menu"), std::string::npos) << trace;
}

TEST_F(Background, NullPathKeepsTheEarlierBackground) {
    const std::string png = Make("bk.png", "-f lavfi -i color=c=blue:s=32x24 -frames:v 1");
    ASSERT_EQ(m_menu.SetBkPicture(png.c_str()), 1);
    const AVFrame* earlier = m_menu.BkPicture();
    EXPECT_EQ(m_menu.SetBkPicture(nullptr), 0);
    EXPECT_EQ(m_menu.LastError(), code::kBkPathNull);
    // A null path is refused before the old background is given up. A path that cannot be opened
    // is different: it drops the old one.
    EXPECT_EQ(m_menu.BkPicture(), earlier);
    // The handle of the C interface is the address of the menu object, so the same object can be
    // checked through both interfaces.
    EXPECT_EQ(TamoMakeMenu_SetBkPicture(reinterpret_cast<TAMO_HANDLE>(&m_menu), nullptr), 0);
    EXPECT_EQ(m_menu.LastError(), code::kBkPathNull) << "never the decoder's own null-path code";
}

TEST_F(Background, DecoderRefusesANullPathWithItsOwnCode) {
    // The decoder is called directly because the menu object stops a null path itself, so this
    // code cannot be reached through SetBkPicture.
    tamo::CPictureDecoder decoder;
    EXPECT_EQ(decoder.ffmpeg_setinputpath(nullptr), 0);
    EXPECT_EQ(decoder.LastError(), code::kBkDecoderPathNull);
}

TEST_F(Background, SecondBackgroundReplacesTheFirstAndAFailedOneLeavesNone) {
    const std::string small = Make("small.png", "-f lavfi -i color=c=blue:s=32x24 -frames:v 1");
    const std::string large = Make("large.jpg", "-f lavfi -i color=c=red:s=96x64 -frames:v 1");
    ASSERT_EQ(m_menu.SetBkPicture(small.c_str()), 1);
    ASSERT_EQ(m_menu.SetBkPicture(large.c_str()), 1);
    ExpectPackedPicture(m_menu.BkPicture(), 96, 64);
    // The V value tells the two pictures apart: red is near 240, while blue is near 110.
    EXPECT_NEAR(MiddlePixel(m_menu.BkPicture()).v, 240, 4);

    // The old background is released before the new one is known to be good, so after this failure
    // MakeMenu has none to work with and refuses.
    EXPECT_EQ(m_menu.SetBkPicture(m_dir.File("missing.png").c_str()), 0);
    EXPECT_EQ(m_menu.BkPicture(), nullptr);
    EXPECT_EQ(m_menu.PictureDecoder(), nullptr);
    EXPECT_EQ(m_menu.MakeMenu(), 0);
    EXPECT_EQ(m_menu.LastError(), code::kOutNoBackground);
}

TEST_F(Background, FirstVideoPictureAfterLeadingAudioPackets) {
    // The picture starts half a second after the sound: the first packets are audio.
    const std::string clip = Make("clip.avi", "-f lavfi -i sine=d=1 -itsoffset 0.5 -f lavfi "
                                              "-i color=c=white:s=32x24:r=5:d=1 -c:a pcm_s16le -c:v mpeg4");
    std::string trace = tamo::test::CaptureTrace([&] { EXPECT_EQ(m_menu.SetBkPicture(clip.c_str()), 1); });
    ExpectPackedPicture(m_menu.BkPicture(), 32, 24);
    EXPECT_NEAR(MiddlePixel(m_menu.BkPicture()).y, 235, 4);
    EXPECT_NE(trace.find("while.........test"), std::string::npos) << trace;
}

TEST_F(Background, TraceFollowsTheSteps) {
    const std::string png = Make("Blue.PNG", "-f lavfi -i color=c=blue:s=40x30 -frames:v 1 -f image2 -c:v png");
    // The frame size differs from the 40x30 source, so the traced m_width and m_height can be seen
    // to be the source's size and not the frame's.
    m_menu.SetFrameSize(20, 16);
    const std::string trace = tamo::test::CaptureTrace([&] { ASSERT_EQ(m_menu.SetBkPicture(png.c_str()), 1); });
    EXPECT_TRUE(tamo::test::AppearInOrder(trace, {
        "ffmpeg_setinputpath...in", png, ".png", "m_width=40....m_height=30", "ffmpeg_setinputpath...out",
        "ffmpeg_decode......in", "picture.data[0] ..........1.........address=0x0",
        "picture.data[0] ..........2.........address=0x", "ffmpeg_decode......1....", "ffmpeg_decode......2....",
        "sws_scale................1", "sws_scale................2",
        "picture.data[0] .............3...........address=0x", "ffmpeg_decode......3....",
        "ffmpeg_decode......out"}));
}

// A source read through a script that lasts exactly ten seconds is what a
// failing script delivers: it is opened a second time after a pause and then
// refused.
TEST_F(Background, TenSecondScriptSourceIsRetriedOnceThenRefused) {
    const std::string broken = m_dir.File("broken.avs");
    tamo::test::WriteFileBytes(broken, "not a script this library writes");
    const auto start = std::chrono::steady_clock::now();
    const std::string trace = tamo::test::CaptureTrace([&] { EXPECT_EQ(m_menu.SetBkPicture(broken.c_str()), 0); });
    // The two-second pause before the second open is part of the call.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_EQ(m_menu.LastError(), code::kBkTenSecondSource);
    const size_t one = trace.find("SetInputPath......avs....fail....one");
    ASSERT_NE(one, std::string::npos) << trace;
    EXPECT_NE(trace.find("SetInputPath......avs....fail....two", one), std::string::npos) << trace;
    // The decoder keeps its own record of the retry, so a failing background script does not use
    // up the one retry the menu object has for videos.
    EXPECT_FALSE(m_menu.ScriptRetried()) << "the decoder's retry is its own";

    // At 25 pictures per second this is 251 pictures, one more than exactly ten seconds. It also
    // shows that the menu object takes a new background after the refusal.
    const std::string longer = Make("longer.avi", "-f lavfi -i color=s=32x24:r=25:d=10.04 -c:v mpeg4");
    EXPECT_EQ(m_menu.SetBkPicture(longer.c_str()), 1);
}

// A ten-second file read directly gives its first picture at once.
TEST_F(Background, TenSecondFilesReadDirectlyAreTakenAtOnce) {
    const char* const kinds[][2] = {{"ten.mp4", "-c:v libx264"}, {"ten.mkv", "-c:v libx264"},
                                    {"ten.webm", "-c:v libvpx"}, {"ten.avi", "-c:v mpeg4"}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind[0]);
        const std::string clip = Make(kind[0], std::string("-f lavfi -i color=c=red:s=32x24:r=25:d=10 ") + kind[1]);
        const auto start = std::chrono::steady_clock::now();
        // Fatal, because the colour check below reads the picture, which does not exist after a
        // failure.
        ASSERT_EQ(m_menu.SetBkPicture(clip.c_str()), 1) << std::hex << m_menu.LastError();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500)) << "no pause";
        const Yuv red = MiddlePixel(m_menu.BkPicture());
        EXPECT_NEAR(red.y, 81, 4);
        // V gets a slightly wider tolerance than Y here.
        EXPECT_NEAR(red.v, 240, 6);
    }
}

TEST_F(Background, PathUnsafeForAScriptIsRefusedBeforeAnyScript) {
    tamo::test::ScopedScriptFolder scripts(m_dir.Path());
    const std::string clip = m_dir.File("a\"b.pmp");
    // The content is no video at all, but that does not matter: the quote in the name is refused
    // before the file is opened, and no tmp.avs is left in the folder.
    tamo::test::WriteFileBytes(clip, "not read");
    EXPECT_EQ(m_menu.SetBkPicture(clip.c_str()), 0);
    EXPECT_EQ(m_menu.LastError(), code::kBkPathUnsafeForScript);
    EXPECT_EQ(tamo::test::RunCommand("test -e " + m_dir.File("tmp.avs")), 1);
}

}  // namespace
