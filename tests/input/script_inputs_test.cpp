// RealMedia and .pmp inputs, as menu video and as background, read through
// their script by the script host, with the ten-second rule for scripts
// that cannot load their file.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include "input/media_input.h"
#include "input/script_file.h"
#include "menu/menu_maker.h"
#include "base/result_codes.h"
#include "support/decoded_video.h"
#include "support/test_support.h"

namespace {

using tamo::CMakeMenu;
using tamo::MediaInput;
using tamo::test::Ffmpeg;
using tamo::test::ReadFileBytes;
using tamo::test::TempDir;
namespace code = tamo::code;

// Counts matches that don't overlap, since each search resumes behind the last match: "aaa" holds
// "aa" once. The part must not be empty, or the search would never move on.
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// The steady clock is not moved by changes to the system time. The cast cuts off fractions, so
// 1999.9 ms counts as 1999 and a check against 2000 needs the full two seconds.
int64_t ElapsedMilliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

// Each test writes its scripts into a folder of its own.
class ScriptInputs : public ::testing::Test {
protected:
    // The folder setting lives outside the fixture and would outlast the test, so TearDown sets it
    // anew while m_dir still exists.
    void SetUp() override { tamo::SetScriptFolderForTesting(m_dir.Path() + "/"); }
    void TearDown() override { tamo::SetScriptFolderForTesting(""); }

    // The arguments go before the path because FFmpeg applies options to the output that follows
    // them. ASSERT_TRUE can't be used in a function that returns a value, so a failed run is
    // recorded and the test goes on with the path.
    std::string Make(const std::string& name, const std::string& arguments) {
        const std::string path = m_dir.File(name);
        EXPECT_TRUE(Ffmpeg(arguments + " " + path)) << arguments;
        return path;
    }
    std::string ScriptPath() const { return m_dir.File("tmp.avs"); }
    std::string ScriptBytesFor(const std::string& source) const {
        return tamo::test::ExpectedScriptText(source) + '\0';
    }

    // Members are destroyed in reverse order, so the menu lets go of its inputs and their scripts
    // before the folder object goes. Keep m_dir first.
    TempDir m_dir;
    CMakeMenu m_menu;
};

TEST_F(ScriptInputs, RealMediaVideoIsOpenedDirectlyThenThroughItsScript) {
    ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=black:s=32x24 -frames:v 1 " + m_dir.File("bk.png")));
    ASSERT_EQ(m_menu.SetBkPicture(m_dir.File("bk.png").c_str()), 1);
    // The sound is a little shorter than the two seconds of video, so the pictures set the length
    // checked below.
    const std::string clip =
        Make("clip.rm", "-f lavfi -i testsrc=s=64x48:r=10:d=2 -f lavfi -i sine=d=1.9 -c:v rv10 -c:a ac3");
    int32_t number = 0;
    int added = 0;
    // The result is checked outside the lambda, because a failing ASSERT inside it would leave
    // only the lambda and not the test.
    const std::string traced = tamo::test::CaptureTrace([&] { added = m_menu.AddVideo(clip.c_str(), &number); });
    ASSERT_EQ(added, 1) << std::hex << m_menu.LastError();
    EXPECT_EQ(number, 1);

    // The file itself first, then the script written for it.
    const size_t direct = traced.find(".rm" + clip);
    const size_t script = traced.find(".avs" + ScriptPath());
    ASSERT_NE(direct, std::string::npos) << traced;
    ASSERT_NE(script, std::string::npos) << traced;
    EXPECT_LT(direct, script);
    EXPECT_EQ(ReadFileBytes(ScriptPath()), ScriptBytesFor(clip));
    EXPECT_NE(traced.find("ic->nb_streams = 2"), std::string::npos) << traced;

    // The stored input is the script's clip: pictures at 29.97 with the sound.
    const MediaInput& stored = *m_menu.Video(1);
    // A clip still read from the file itself would carry FFmpeg's RealMedia format name here.
    EXPECT_STREQ(stored.Format()->iformat->name, "lavfi");
    ASSERT_EQ(stored.StreamCount(), 2u);
    EXPECT_EQ(stored.StreamType(0), AVMEDIA_TYPE_VIDEO);
    EXPECT_EQ(stored.StreamType(1), AVMEDIA_TYPE_AUDIO);
    EXPECT_EQ(av_cmp_q(stored.Format()->streams[0]->r_frame_rate, AVRational{30000, 1001}), 0);
    // In microseconds: 60 pictures of 1001/30000 s each make 2.002 s.
    EXPECT_EQ(stored.Format()->duration, 2'002'000);
    // Reading moves the input's position, which the const access of Video() doesn't allow.
    MediaInput& reading = const_cast<MediaInput&>(stored);
    tamo::FramePtr picture(av_frame_alloc());
    int pictures = 0;
    // Steps that give neither a picture nor an error just lead to the next one; only the end of
    // the input ends the loop normally.
    for (MediaInput::Step step; (step = reading.NextVideoStep(picture.get())) != MediaInput::Step::EndOfInput;) {
        ASSERT_NE(step, MediaInput::Step::DecodeError);
        if (step == MediaInput::Step::Picture) {
            EXPECT_EQ(picture->width, 64);
            ++pictures;
        }
    }
    // Two seconds at 29.97 are 59.94, so 60 pictures: the clip's 20 come about three times each.
    EXPECT_EQ(pictures, 60);
}

TEST_F(ScriptInputs, RealMediaVideoShowsItsPicturesInItsRectangle) {
    ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=blue:s=160x120 -frames:v 1 " + m_dir.File("bk.png")));
    ASSERT_EQ(m_menu.SetBkPicture(m_dir.File("bk.png").c_str()), 1);
    // One second of red, then one of lime, at 10 pictures a second: 60 at 29.97.
    const std::string clip =
        Make("clip.rm", "-f lavfi -i color=c=red:s=32x32:r=10:d=1 -f lavfi -i color=c=lime:s=32x32:r=10:d=1 "
                        "-filter_complex [0][1]concat=n=2:v=1:a=0 -c:v rv10 -q:v 2");
    int32_t number = 0;
    ASSERT_EQ(m_menu.AddVideo(clip.c_str(), &number), 1) << std::hex << m_menu.LastError();
    // The four numbers are top, left, width and height: the rectangle covers x 24 to 88 and y 16
    // to 64.
    ASSERT_EQ(m_menu.SetVideoPos(number, 16, 24, 64, 48), 1);
    // The menu runs at the script's own picture rate, which is what lets output frames and clip
    // pictures match one to one.
    m_menu.SetFrameRate(29.97f);
    // Twenty seconds is far beyond the two-second clip, so this limit can't be what ends the menu.
    m_menu.SetCutTime(0, 20);
    const std::string output = m_dir.File("menu.mpg");
    m_menu.SetOutputPath(output.c_str());
    ASSERT_EQ(m_menu.MakeMenu(), 1) << std::hex << m_menu.LastError();

    const tamo::test::DecodedVideo video = tamo::test::DecodeVideoFile(output, tamo::test::Pixels::Keep);
    ASSERT_TRUE(video.opened);
    // One output frame for every picture of the clip, which ends the menu.
    ASSERT_EQ(video.frames.size(), 60u);
    // Frames 3 and 25 lie in the red second and 35 and 59 in the lime one, clear of the change
    // near frame 30. The numbers are the limited-range Y, U and V of these colours.
    struct Expected {
        size_t frame;
        int y, u, v;  // inside the rectangle
    } const expected[] = {{3, 81, 90, 240}, {25, 81, 90, 240}, {35, 145, 54, 34}, {59, 145, 54, 34}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.frame);
        const tamo::test::DecodedFrame& frame = video.frames[e.frame];
        // The block is x 28 to 84 and y 20 to 60, four pixels inside each edge, so that blurred
        // borders don't shift the mean. The chroma planes are asked for in the same full-size
        // coordinates.
        EXPECT_NEAR(frame.Mean(0, 28, 20, 56, 40), e.y, 6);
        EXPECT_NEAR(frame.Mean(1, 28, 20, 56, 40), e.u, 6);
        EXPECT_NEAR(frame.Mean(2, 28, 20, 56, 40), e.v, 6);
        // Blue background around it.
        EXPECT_NEAR(frame.Mean(0, 100, 8, 56, 100), 41, 6);
        EXPECT_NEAR(frame.Mean(1, 100, 8, 56, 100), 240, 6);
        // This block lies straight below the rectangle, the one before it to the right, so a video
        // placed or scaled too far either way shows up.
        EXPECT_NEAR(frame.Mean(0, 24, 72, 64, 40), 41, 6);
    }
}

TEST_F(ScriptInputs, RealMediaBackgroundGivesItsFirstPictureThroughTheScript) {
    // Red first, then green: only the first picture may become the background.
    const std::string redThenGreen =
        "-f lavfi -i color=c=red:s=64x48:r=10:d=0.5 -f lavfi -i color=c=green:s=64x48:r=10:d=1 "
        "-filter_complex [0][1]concat=n=2:v=1:a=0 -c:v rv20 -q:v 2 -f rm";
    // The .pmp sources name the rm format outright, as FFmpeg can't choose it from that extension.
    struct Case {
        const char* name;
        std::string ffmpegArguments;
    } const cases[] = {
        {"bk.rmvb", redThenGreen},
        {"BK.RM", redThenGreen},
        {"one.pmp", "-f lavfi -i color=c=red:s=64x48 -frames:v 1 -c:v rv20 -q:v 2 -f rm"},
        // With sound the clip has two streams, and it is closed long before either ends.
        {"sound.pmp", "-f lavfi -i color=c=red:s=64x48:r=10:d=0.5 -f lavfi -i color=c=green:s=64x48:r=10:d=1 "
                      "-f lavfi -i sine=d=1.5 -filter_complex [0][1]concat=n=2:v=1:a=0 -c:v rv20 -q:v 2 -c:a ac3 "
                      "-f rm"},
    };
    // One menu serves all cases, and each must find its own script under tmp.avs, so the name has
    // to be free again when the next background is set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = Make(c.name, c.ffmpegArguments);
        int set = 0;
        const std::string traced = tamo::test::CaptureTrace([&] { set = m_menu.SetBkPicture(source.c_str()); });
        ASSERT_EQ(set, 1) << std::hex << m_menu.LastError();
        EXPECT_EQ(ReadFileBytes(ScriptPath()), ScriptBytesFor(source));
        EXPECT_NE(traced.find(tamo::test::ExpectedScriptText(source)), std::string::npos) << traced;
        const AVFrame* background = m_menu.BkPicture();
        // Guards the pixel reads below, which would leave a smaller picture.
        ASSERT_EQ(background->width, 64);
        const int x = 32, y = 24;
        EXPECT_NEAR(background->data[0][y * background->linesize[0] + x], 81, 8);
        // Chroma has half the size both ways, so pixel (32, 24) is read at (16, 12). Rows are
        // linesize bytes apart, which may be more than the width.
        EXPECT_NEAR(background->data[1][y / 2 * background->linesize[1] + x / 2], 90, 8);
        // This plane is the one that tells the colours apart: FFmpeg's "green" has nearly the same
        // Y and U as red (about 81 and 91), but a V near 81 instead of 240.
        EXPECT_NEAR(background->data[2][y / 2 * background->linesize[2] + x / 2], 240, 8);
    }
}

struct UnloadableCase {
    const char* name;
    bool asBackground;
    tamo::ResultCode refusal;
    // How often the script's text must appear in the trace.
    size_t scriptsWritten;
};

// GoogleTest finds this by the argument's type to print a failing parameter, so it must stay in
// the struct's namespace.
void PrintTo(const UnloadableCase& c, std::ostream* out) {
    *out << c.name << (c.asBackground ? " as background" : " as menu video");
}

class UnloadableScript : public ScriptInputs, public ::testing::WithParamInterface<UnloadableCase> {};

TEST_P(UnloadableScript, IsOpenedTwiceTwoSecondsApartThenRefused) {
    const UnloadableCase& c = GetParam();
    if (!c.asBackground) {
        const std::string background = Make("bk.png", "-f lavfi -i color=c=black:s=32x24 -frames:v 1");
        ASSERT_EQ(m_menu.SetBkPicture(background.c_str()), 1);
    }
    const std::string source = m_dir.File(c.name);
    // The content is plain text, so only the extension can send this file to the script.
    tamo::test::WriteFileBytes(source, "no media in here\n");

    const auto start = std::chrono::steady_clock::now();
    // Both start at -1, a value that neither success nor refusal gives, so an untouched variable
    // can be told from a written one.
    int32_t number = -1;
    int result = -1;
    const std::string traced = tamo::test::CaptureTrace([&] {
        result = c.asBackground ? m_menu.SetBkPicture(source.c_str()) : m_menu.AddVideo(source.c_str(), &number);
    });
    const int64_t elapsed = ElapsedMilliseconds(start);

    EXPECT_EQ(result, 0) << traced;
    EXPECT_EQ(m_menu.LastError(), c.refusal) << std::hex << m_menu.LastError();
    // Only the lower bound is checked: the wait between the two attempts must happen, while a slow
    // machine may take longer.
    EXPECT_GE(elapsed, 2000);
    // One "one" and one "two" together prove exactly two failed attempts.
    EXPECT_EQ(Occurrences(traced, "SetInputPath......avs....fail....one"), 1u) << traced;
    EXPECT_EQ(Occurrences(traced, "SetInputPath......avs....fail....two"), 1u) << traced;
    EXPECT_EQ(Occurrences(traced, tamo::test::ExpectedScriptText(source)), c.scriptsWritten) << traced;
    // Each script went once its input was closed: none is left.
    EXPECT_FALSE(std::ifstream(ScriptPath()).good());
    // A second script takes this name if the first is still held, so both names are looked for.
    EXPECT_FALSE(std::ifstream(m_dir.File("tmp1.avs")).good());
    if (!c.asBackground) {
        // Both opens were of the one script; the host's number is untouched.
        EXPECT_EQ(Occurrences(traced, ".avs" + ScriptPath()), 1u) << traced;
        EXPECT_EQ(Occurrences(traced, ScriptPath()), 2u) << traced;
        EXPECT_EQ(number, -1);
        EXPECT_EQ(m_menu.VideoCount(), 0u);
        EXPECT_EQ(m_menu.Progress(), 100);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, UnloadableScript,
    ::testing::Values(UnloadableCase{"broken.pmp", false, code::kVideoTenSecondSource, 1},
                      // The background writes its script anew for the second attempt.
                      UnloadableCase{"broken.rm", true, code::kBkTenSecondSource, 2},
                      UnloadableCase{"broken.pmp", true, code::kBkTenSecondSource, 2}),
    [](const ::testing::TestParamInfo<UnloadableCase>& info) {
        // Test names may hold only letters, digits and underscores, and must differ. The prefix
        // separates the two broken.pmp cases: Video_broken_pmp and Background_broken_pmp.
        std::string name = std::string(info.param.asBackground ? "Background_" : "Video_") + info.param.name;
        for (char& ch : name) {
            if (ch == '.') ch = '_';
        }
        return name;
    });

}  // namespace
