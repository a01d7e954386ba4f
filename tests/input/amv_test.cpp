// AMV files: the AVI demuxer forced, the length from the file's header, the
// AMV decoders.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include "input/amv_input.h"
#include "input/input_fixtures.h"
#include "menu/menu_maker.h"
#include "base/result_codes.h"

namespace {

using tamo::CMakeMenu;
using tamo::MediaInput;
using tamo::test::TempDir;
namespace code = tamo::code;

// m_amv is built from m_dir in its initializer, so m_dir has to be declared first. The upper-case
// extension makes these tests also cover the lower-casing of the extension.
class Amv : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string background = m_dir.File("bk.png");
        ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i color=c=blue:s=32x24 -frames:v 1 " + background));
        ASSERT_EQ(m_menu.SetBkPicture(background.c_str()), 1);
        ASSERT_TRUE(tamo::test::MakeAmv(m_amv, 1));
    }
    TempDir m_dir;
    std::string m_amv = m_dir.File("clip.AMV");
    CMakeMenu m_menu;
};

TEST_F(Amv, HeaderLengthTable) {
    struct Case { uint8_t bytes[4]; int32_t seconds; };
    // The bytes are seconds, minutes and a two-byte hour count with the low byte first. {5, 2, 1,
    // 0} gives 5 + 2 * 60 + 1 * 3600 = 3725, and {0, 0, 44, 1} gives 44 + 1 * 256 = 300 hours.
    // Seconds and minutes are not limited to 59: the largest header gives 235941555 seconds, which
    // still fits in an int32_t.
    const Case cases[] = {
        {{5, 2, 1, 0}, 3725},
        {{0, 0, 44, 1}, 300 * 3600},
        {{255, 255, 255, 255}, 255 + 60 * (255 + 60 * 65535)},
        {{10, 0, 0, 0}, 10},
    };
    for (const Case& c : cases) {
        // The same file is changed in place each time, so the order of the table matters: its last
        // row is what the checks after the loop read.
        tamo::test::PatchAmvLength(m_amv, c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3]);
        EXPECT_EQ(tamo::ReadAmvDuration(m_amv.c_str()), c.seconds);
    }
    // The header is read only from a file of at least 304 bytes: the last
    // case's length, 10 seconds, stands in the first 304.
    const std::string shortFile = m_dir.File("short.amv");
    tamo::test::WriteFileBytes(shortFile, tamo::test::ReadFileBytes(m_amv).substr(0, 303));
    EXPECT_EQ(tamo::ReadAmvDuration(shortFile.c_str()), 0);
    const std::string headerOnly = m_dir.File("header.amv");
    tamo::test::WriteFileBytes(headerOnly, tamo::test::ReadFileBytes(m_amv).substr(0, 304));
    EXPECT_EQ(tamo::ReadAmvDuration(headerOnly.c_str()), 10);
    // A missing file and a null path give 0, the same answer as a file that is too short.
    EXPECT_EQ(tamo::ReadAmvDuration(m_dir.File("missing.amv").c_str()), 0);
    EXPECT_EQ(tamo::ReadAmvDuration(nullptr), 0);
}

TEST_F(Amv, OpenedWithBothDecodersAndItsPicturesDecode) {
    int32_t number = 0;
    ASSERT_EQ(m_menu.AddVideo(m_amv.c_str(), &number), 1) << std::hex << m_menu.LastError();
    EXPECT_EQ(number, 1);
    MediaInput& input = const_cast<MediaInput&>(*m_menu.Video(1));
    // The extension is .AMV, yet the demuxer in use is the AVI one.
    EXPECT_STREQ(input.Format()->iformat->name, "avi");
    ASSERT_EQ(input.StreamCount(), 2u);
    EXPECT_NE(input.Decoder(0), nullptr);
    EXPECT_NE(input.Decoder(1), nullptr);
    EXPECT_EQ(input.Format()->duration, 1000000) << "the header's length";

    tamo::FramePtr picture(av_frame_alloc());
    int pictures = 0;
    // Steps that give no picture are skipped, and a decode error stops the test at once. The loop
    // ends when the input does.
    for (MediaInput::Step step; (step = input.NextVideoStep(picture.get())) != MediaInput::Step::EndOfInput;) {
        ASSERT_NE(step, MediaInput::Step::DecodeError);
        if (step != MediaInput::Step::Picture) continue;
        ++pictures;
        EXPECT_EQ(picture->width, 160);
        EXPECT_EQ(picture->height, 120);
    }
    EXPECT_EQ(pictures, 15);
}

TEST_F(Amv, HeaderLengthReplacesTheDemuxersAndIsTraced) {
    struct Case { uint8_t bytes[4]; const char* trace; };
    // The second row is 7 + 3 * 60 + 300 * 3600 = 1080187 seconds, traced in microseconds; its
    // hours take three digits.
    const Case cases[] = {
        {{5, 2, 1, 0}, "SetInputPath...........during --3725000000 ---    01:02:05.0"},
        {{7, 3, 44, 1}, "SetInputPath...........during --1080187000000 ---    300:03:07.0"},
    };
    for (const Case& c : cases) {
        tamo::test::PatchAmvLength(m_amv, c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3]);
        // A new menu object for each header, without a background: adding a video does not depend
        // on one.
        CMakeMenu menu;
        const std::string trace =
            tamo::test::CaptureTrace([&] { EXPECT_EQ(menu.AddVideo(m_amv.c_str(), nullptr), 1); });
        EXPECT_NE(trace.find(std::string(c.trace)), std::string::npos) << trace;
        EXPECT_NE(trace.find(".amv"), std::string::npos) << "the extension text is lower-cased\n" << trace;
    }
}

TEST_F(Amv, OpenFailuresStayApart) {
    std::unique_ptr<MediaInput> input;
    // Each call gets a new context to which the test keeps no pointer, so nothing here can use or
    // free it after the call.
    EXPECT_EQ(tamo::OpenAmvInput(avformat_alloc_context(), m_dir.File("missing.amv").c_str(), nullptr, input),
              code::kAmvOpenFile);
    const std::string notRiff = m_dir.File("text.amv");
    tamo::test::WriteFileBytes(notRiff, std::string(400, 'x'));
    EXPECT_EQ(tamo::OpenAmvInput(avformat_alloc_context(), notRiff.c_str(), nullptr, input), code::kAmvReadHeader);
    // Both failures leave the caller's pointer empty, which is checked before the successful open
    // fills it.
    EXPECT_EQ(input, nullptr);
    EXPECT_EQ(tamo::OpenAmvInput(avformat_alloc_context(), m_amv.c_str(), nullptr, input), 0u);
    ASSERT_NE(input, nullptr);
}

}  // namespace
