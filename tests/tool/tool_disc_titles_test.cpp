// The titles of tamomakemenu --disc, judged against what FFmpeg's own DVD
// preset (ffmpeg -target pal-dvd / ntsc-dvd) makes of the same clip: their
// pictures, decoded back and set against the clip scaled the same way.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "tool_process.h"

namespace {

using tamo::test::Output;
using tamo::test::TempDir;

// The average PSNR of a file's video against the clip scaled bicubic to
// the DVD's picture, frame by frame from each one's first; 0 when it
// cannot be measured.
double PsnrAgainst(const std::string& made, const std::string& clip, const std::string& size) {
    const std::string graph = "[0:v]setpts=PTS-STARTPTS[made];[1:v]scale=" + size +
                              ":flags=bicubic,setpts=PTS-STARTPTS[clip];[made][clip]psnr";
    const std::string log =
        Output("ffmpeg -nostdin -i '" + made + "' -i '" + clip + "' -lavfi '" + graph + "' -f null - 2>&1");
    const auto at = log.find("average:");
    return at == std::string::npos ? 0 : std::atof(log.c_str() + at + 8);
}

// The bytes of a file's video packets.
double VideoBytes(const std::string& path) {
    const std::string sizes =
        Output("ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 '" + path + "'");
    double total = 0;
    for (size_t at = 0; at < sizes.size();) {
        const size_t end = sizes.find('\n', at);
        total += std::atof(sizes.substr(at, end - at).c_str());
        at = end == std::string::npos ? sizes.size() : end + 1;
    }
    return total;
}

struct QualityCase {
    const char* dvd;     // --dvd
    const char* target;  // ffmpeg -target
    const char* rate;    // the clip's, the DVD's
    const char* size;    // the DVD's picture
};

TEST(ToolDiscTitles, PicturesAtLeastAsGoodAsFfmpegsDvdPresetAtItsBitRate) {
    const std::vector<QualityCase> cases = {
        {"pal", "pal-dvd", "25", "720:576"},
        {"ntsc", "ntsc-dvd", "30000/1001", "720:480"},
    };
    for (const QualityCase& c : cases) {
        SCOPED_TRACE(c.dvd);
        TempDir dir;
        // A camera's size, detail and motion: the rate, not the quantizer's
        // floor, bounds the quality.
        const std::string clip = dir.File("clip.mp4");
        ASSERT_TRUE(tamo::test::Ffmpeg(std::string("-f lavfi -i testsrc2=s=640x480:r=") + c.rate +
                                       ":d=3,hue=h=40,noise=alls=4:allf=t -c:v mpeg4 -b:v 1500k " + clip));
        const std::string background = dir.File("bg.png");
        ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i color=c=black:s=720x576 -frames:v 1 " + background));
        const std::string disc = dir.File("DISC");
        const auto result = tamo::test::RunTool(
            {"-q", "-b", background, "--disc", disc, "--dvd", c.dvd, "-t", "1", "--grid", "1x1", clip},
            dir.File("stdout.txt"));
        ASSERT_TRUE(result.exited && result.status == 0) << result.err;
        const std::string title = disc + "/VIDEO_TS/VTS_01_1.VOB";
        const std::string preset = dir.File("preset.vob");
        ASSERT_TRUE(tamo::test::Ffmpeg("-i " + clip + " -target " + c.target + " -an " + preset));

        const double ours = PsnrAgainst(title, clip, c.size);
        const double theirs = PsnrAgainst(preset, clip, c.size);
        ASSERT_GT(theirs, 20.0);
        EXPECT_GE(ours, theirs - 0.5) << "the title's " << ours << " dB against the preset's " << theirs;
        // At the same bit rate: not bought with more bytes, nor left short
        // of the rate it was given.
        const double ourBytes = VideoBytes(title);
        const double theirBytes = VideoBytes(preset);
        EXPECT_NEAR(ourBytes / theirBytes, 1.0, 0.05) << ourBytes << " bytes against " << theirBytes;
    }
}

}  // namespace
