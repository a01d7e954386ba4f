// The titles of tamomakemenu --disc: judged against what FFmpeg's own DVD
// preset (ffmpeg -target pal-dvd / ntsc-dvd) makes of the same clip (their
// pictures, decoded back and set against the clip scaled the same way); the
// same bytes however many are made at once, on however many threads; and
// an NTSC disc of 16:9 and film clips as a player plays it.
#include <cmath>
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

std::string Probe(const std::string& path, const std::string& arguments) {
    std::string value = Output("ffprobe -v error " + arguments + " -of default=nw=1:nk=1 '" + path + "'");
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
}

// A disc's command line: the clips on a grid under a one-second menu.
std::vector<std::string> DiscArguments(TempDir& dir, const std::string& disc, const std::vector<std::string>& more,
                                       const std::vector<std::string>& clips) {
    const std::string background = dir.File("bg.png");
    EXPECT_TRUE(tamo::test::Ffmpeg("-f lavfi -i color=c=black:s=720x576 -frames:v 1 " + background));
    std::vector<std::string> arguments = {"-q", "-b", background, "--disc", disc, "-t", "1", "--grid", "2x2"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    arguments.insert(arguments.end(), clips.begin(), clips.end());
    return arguments;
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

// At -j 4 the two titles are made at once, each encoder on two threads.
TEST(ToolDiscTitles, TheSameBytesOnOneThreadAsOnFourTitlesAtOnce) {
    TempDir dir;
    std::vector<std::string> clips;
    for (const char* source : {"testsrc2=s=320x240:r=25:d=2", "testsrc2=s=640x360:r=30000/1001:d=1.5"}) {
        clips.push_back(dir.File("clip" + std::to_string(clips.size() + 1) + ".mp4"));
        ASSERT_TRUE(tamo::test::Ffmpeg(std::string("-f lavfi -i ") + source + " -c:v mpeg4 " + clips.back()));
    }
    for (const char* threads : {"1", "4"}) {
        const auto result = tamo::test::RunTool(
            DiscArguments(dir, dir.File(std::string("DISC-") + threads), {"-j", threads}, clips),
            dir.File("stdout.txt"));
        ASSERT_TRUE(result.exited && result.status == 0) << result.err;
    }
    // The titles only: the menu is the library's, whose encoder cuts its
    // pictures by its threads.
    for (size_t index = 1; index <= clips.size(); ++index) {
        const std::string vob = "/VIDEO_TS/VTS_0" + std::to_string(index) + "_1.VOB";
        SCOPED_TRACE(vob);
        const std::string alone = tamo::test::ReadFileBytes(dir.File("DISC-1") + vob);
        ASSERT_GT(alone.size(), 100000u);
        EXPECT_TRUE(alone == tamo::test::ReadFileBytes(dir.File("DISC-4") + vob));
    }
}

struct NtscClip {
    const char* name;
    std::string source;  // ffmpeg's inputs and options before the file
    double seconds;
    const char* aspect;  // its title's display aspect
    bool sound;
};

TEST(ToolDiscTitles, AnNtscDiscOfFilmAndWideClipsPlaysEachTitleWholeInItsShape) {
    // A film at 23.976 frames a second in 2.35:1 (letterboxed in 16:9), a
    // 16:9 clip at 29.97 with 5.1 sound, a 4:3 one at 25 without sound, a
    // 16:9 one shorter than a second.
    const std::vector<NtscClip> clips = {
        {"film.mp4",
         "-f lavfi -i testsrc2=s=640x272:r=24000/1001:d=2 -f lavfi -i sine=f=440:d=2 -c:v mpeg4 -c:a aac -shortest",
         2 * 1001 / 1000.0, "16:9", true},
        {"wide.mkv", "-f lavfi -i testsrc2=s=854x480:r=30000/1001:d=1.5 -f lavfi -i sine=f=300:d=1.5 -c:v mpeg4 "
                     "-c:a ac3 -ac 6 -shortest",
         45 * 1001 / 30000.0, "16:9", true},
        {"four.mp4", "-f lavfi -i testsrc2=s=320x240:r=25:d=1 -c:v mpeg4 -an", 1.0, "4:3", false},
        {"short-wide.mp4", "-f lavfi -i testsrc2=s=640x360:r=25:d=0.6 -f lavfi -i sine=d=0.6 -c:v mpeg4 -c:a aac",
         0.6, "16:9", true},
    };
    TempDir dir;
    std::vector<std::string> paths;
    for (const NtscClip& clip : clips) {
        paths.push_back(dir.File(clip.name));
        ASSERT_TRUE(tamo::test::Ffmpeg(clip.source + " " + paths.back()));
    }
    const std::string disc = dir.File("DISC");
    const auto result = tamo::test::RunTool(DiscArguments(dir, disc, {"--dvd", "ntsc"}, paths), dir.File("stdout.txt"));
    ASSERT_TRUE(result.exited && result.status == 0) << result.err;
    EXPECT_EQ(result.err, "");
    const double rate = 30000 / 1001.0;
    for (size_t index = 0; index < clips.size(); ++index) {
        const NtscClip& clip = clips[index];
        const std::string number = std::to_string(index + 1);
        SCOPED_TRACE(clip.name);
        const std::string played = Output(std::string(TAMO_DVD_NAVIGATE) + " " + disc + " " + number + " back 2>/dev/null");
        const auto menu = played.find("menu-video 0 ");
        ASSERT_NE(menu, std::string::npos) << played;
        EXPECT_LT(menu, played.find("title ")) << "the first play is not the menu:\n" << played;
        EXPECT_NE(played.find("activated " + number + "\ntitle " + number + "\n"), std::string::npos) << played;
        EXPECT_NE(played.find("returned " + number + "\n"), std::string::npos) << played;

        const std::string vob = disc + "/VIDEO_TS/VTS_0" + number + "_1.VOB";
        EXPECT_EQ(Probe(vob, "-select_streams v:0 -show_entries stream=width,height,r_frame_rate"),
                  "720\n480\n30000/1001");
        const double frames =
            std::atof(Probe(vob, "-select_streams v:0 -count_frames -show_entries stream=nb_read_frames").c_str());
        EXPECT_LE(std::fabs(frames - clip.seconds * rate), 1.0) << frames << " frames";
        EXPECT_EQ(Probe(vob, "-select_streams v:0 -show_entries stream=display_aspect_ratio"), clip.aspect);
        EXPECT_EQ(Probe(vob, "-select_streams a:0 -show_entries stream=codec_name,sample_rate,channels"),
                  "ac3\n48000\n2");
        const std::string log = Output("ffmpeg -nostdin -i '" + vob + "' -map 0:a -af volumedetect -f null - 2>&1");
        const auto at = log.find("max_volume: ");
        ASSERT_NE(at, std::string::npos);
        const double loudest = std::atof(log.c_str() + at + 12);
        if (clip.sound) EXPECT_GT(loudest, -40.0);
        else EXPECT_LT(loudest, -80.0);
    }
}

}  // namespace
