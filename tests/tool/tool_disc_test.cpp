// tamomakemenu --disc, judged by real consumers: libdvdnav plays the folder
// as a player does (first play, buttons, titles, the way back), FFmpeg
// decodes each title's VOB, dvdauthor authors the folder's XML again; and a
// run that fails leaves the folder that was there as it was.
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/decoded_video.h"
#include "support/test_support.h"
#include "tool_process.h"

namespace {

using tamo::test::Output;
using tamo::test::TempDir;
using tamo::test::ToolResult;

// One clip of the disc, made with ffmpeg.
struct Clip {
    const char* name;
    std::string source;   // ffmpeg's inputs and options before the file
    double seconds;       // its length
    const char* aspect;   // its title's display aspect
    bool sound;           // whether it has sound of its own
};

// Four clips of different sizes, rates and shapes: a 4:3 one with sound, a
// 16:9 one at 29.97 frames a second without sound, a square one shorter than
// a second (pillarboxed in 4:3), and one of 16:9 shown from 352x288 with 5.1
// sound.
const std::vector<Clip>& Clips() {
    static const std::vector<Clip> clips = {
        {"four-by-three.mp4", "-f lavfi -i testsrc2=s=320x240:r=25:d=2 -f lavfi -i sine=f=440:d=2 -c:v mpeg4 -c:a aac",
         2.0, "4:3", true},
        {"wide-29.97.mp4", "-f lavfi -i testsrc2=s=640x360:r=30000/1001:d=2 -c:v mpeg4 -an", 60 * 1001 / 30000.0,
         "16:9", false},
        {"short-square.mp4",
         "-f lavfi -i color=c=white:s=200x200:r=25:d=0.6 -f lavfi -i sine=f=660:d=0.6 -c:v mpeg4 -c:a aac", 0.6,
         "4:3", true},
        {"surround.mkv",
         "-f lavfi -i testsrc2=s=352x288:r=25:d=1.5 -f lavfi -i sine=f=300:d=1.5 -vf setsar=16/11 -c:v mpeg4 "
         "-c:a ac3 -ac 6",
         1.5, "16:9", true},
    };
    return clips;
}

class ToolDisc : public ::testing::Test {
protected:
    std::string File(const std::string& name) const { return m_dir.File(name); }
    std::string Make(const std::string& name, const std::string& arguments) {
        const std::string path = File(name);
        EXPECT_TRUE(tamo::test::Ffmpeg(arguments + " " + path)) << arguments;
        return path;
    }
    std::string Background() { return Make("bg.png", "-f lavfi -i color=c=black:s=720x576 -frames:v 1"); }
    // The disc's command line for these clips.
    std::vector<std::string> DiscArguments(const std::string& folder, const std::vector<std::string>& clips) {
        std::vector<std::string> arguments = {"-q", "-b", Background(), "--disc", folder, "-t", "1", "--grid", "2x2"};
        arguments.insert(arguments.end(), clips.begin(), clips.end());
        return arguments;
    }
    ToolResult Run(const std::vector<std::string>& arguments,
                   const tamo::test::ChildSetup& setup = tamo::test::ChildSetup()) {
        return tamo::test::RunTool(arguments, File("stdout.txt"), setup);
    }
    // Whether anything of a run's own is left beside the folder.
    void ExpectNoTemporaries() {
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
            EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
        }
    }

private:
    TempDir m_dir;
};

std::string Probe(const std::string& path, const std::string& arguments) {
    std::string value = Output("ffprobe -v error " + arguments + " -of default=nw=1:nk=1 '" + path + "'");
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
}

// The loudest sample of the file's sound in dB, as FFmpeg's volumedetect
// measures it (-91 for silence).
double LoudestSound(const std::string& path) {
    const std::string log = Output("ffmpeg -nostdin -i '" + path + "' -map 0:a -af volumedetect -f null - 2>&1");
    const auto at = log.find("max_volume: ");
    if (at == std::string::npos) return 1000;
    return std::atof(log.c_str() + at + 12);
}

TEST_F(ToolDisc, APalDiscPlaysEachTitleFromItsButtonAndComesBackToIt) {
    std::vector<std::string> clips;
    for (const Clip& clip : Clips()) clips.push_back(Make(clip.name, clip.source));
    const std::string disc = File("DISC");
    const ToolResult result = Run(DiscArguments(disc, clips));
    ASSERT_TRUE(result.exited && result.status == 0) << result.err;
    // No warning of the tool's, nor of spumux's or dvdauthor's, which it
    // passes on.
    EXPECT_EQ(result.err, "");
    ExpectNoTemporaries();

    for (size_t index = 0; index < Clips().size(); ++index) {
        const Clip& clip = Clips()[index];
        const int n = static_cast<int>(index) + 1;
        SCOPED_TRACE(clip.name);
        const std::string played =
            Output(std::string(TAMO_DVD_NAVIGATE) + " " + disc + " " + std::to_string(n) + " back 2>/dev/null");
        const auto menu = played.find("menu-video 0 ");
        ASSERT_NE(menu, std::string::npos) << played;
        EXPECT_LT(menu, played.find("title ")) << "the first play is not the menu:\n" << played;
        EXPECT_NE(played.find("menu-start 1\nmenu-start 1\n"), std::string::npos) << "no loop:\n" << played;
        const std::string number = std::to_string(n);
        EXPECT_NE(played.find("activated " + number + "\ntitle " + number + "\n"), std::string::npos) << played;
        EXPECT_NE(played.find("returned " + number + "\n"), std::string::npos) << played;

        // One title a title set: title N is VTS_0N_1.VOB.
        const std::string vob = disc + "/VIDEO_TS/VTS_0" + number + "_1.VOB";
        const double frames = std::atof(
            Probe(vob, "-select_streams v:0 -count_frames -show_entries stream=nb_read_frames").c_str());
        EXPECT_LE(std::fabs(frames - clip.seconds * 25), 1.0) << frames << " frames";
        EXPECT_EQ(Probe(vob, "-select_streams v:0 -show_entries stream=display_aspect_ratio"), clip.aspect);
        EXPECT_EQ(Probe(vob, "-select_streams a:0 -show_entries stream=codec_name,sample_rate,channels"),
                  "ac3\n48000\n2");
        const double loudest = LoudestSound(vob);
        if (clip.sound) EXPECT_GT(loudest, -40.0);
        else EXPECT_LT(loudest, -80.0);
    }

    // The square clip shows square: a white square pillarboxed in 4:3,
    // whose pixels are 16/15 as wide as high.
    const auto video = tamo::test::DecodeVideoFile(disc + "/VIDEO_TS/VTS_03_1.VOB", tamo::test::Pixels::Keep);
    ASSERT_FALSE(video.frames.empty());
    const auto& frame = video.frames[video.frames.size() / 2];
    int left = 720, right = -1, top = 576, bottom = -1;
    for (int y = 0; y < 576; ++y) {
        for (int x = 0; x < 720; ++x) {
            if (frame.At(0, x, y) < 128) continue;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    EXPECT_NEAR((right - left + 1) * 16.0 / 15.0 / (bottom - top + 1), 1.0, 0.02);
    EXPECT_NEAR((left + right) / 2.0, 360, 3);

    // The folder's XML authors the disc again from there, without a warning.
    const std::string again = File("again");
    ASSERT_EQ(tamo::test::RunCommand("cp -r '" + disc + "' '" + again + "' && cd '" + again +
                                     "' && rm -r VIDEO_TS && VIDEO_FORMAT=PAL dvdauthor -x dvdauthor.xml >log 2>&1"),
              0)
        << tamo::test::ReadFileBytes(again + "/log");
    EXPECT_EQ(tamo::test::ReadFileBytes(again + "/log").find("WARN"), std::string::npos)
        << tamo::test::ReadFileBytes(again + "/log");
}

// What goes wrong leaves the folder that was there as it was, and nothing
// of the run's beside it.
struct BadDisc {
    const char* name;
    std::string fault;     // "missing program", "undecodable clip", "cut clip", "not a disc"
    std::string message;   // a part of the message
};

TEST_F(ToolDisc, AFailedRunLeavesTheOldFolderAsItWas) {
    const std::string clip = Make("clip.mp4", "-f lavfi -i testsrc2=s=160x120:r=25:d=1 -c:v mpeg4");
    const std::string broken = File("broken.mp4");
    tamo::test::WriteFileBytes(broken, std::string(4096, 'x'));
    // Ten seconds declared at its start, three of them there.
    const std::string whole = Make("whole.mp4", "-f lavfi -i testsrc2=s=160x120:r=25:d=10 -c:v mpeg4 -movflags +faststart");
    const std::string bytes = tamo::test::ReadFileBytes(whole);
    tamo::test::WriteFileBytes(File("cut.mp4"), bytes.substr(0, bytes.size() * 3 / 10));
    const std::vector<BadDisc> cases = {
        {"a program missing from PATH", "missing program",
         "tamomakemenu: --disc needs spumux and dvdauthor, which are not on PATH: install the Debian package "
         "dvdauthor\n"},
        {"a clip that does not decode", "undecodable clip", "broken.mp4"},
        // Its first second, all the menu shows, decodes; its title stops.
        {"a clip cut short", "cut clip", "video 2 '" + File("cut.mp4") + "': its pictures stop at "},
        {"a folder of other files", "not a disc", "holds files but no DVD (no VIDEO_TS)"},
    };
    for (const BadDisc& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string disc = File("DISC");
        tamo::test::RunCommand("rm -rf '" + disc + "'");
        std::filesystem::create_directories(disc + (c.fault == "not a disc" ? "/photos" : "/VIDEO_TS"));
        tamo::test::WriteFileBytes(disc + "/old.txt", "the old disc");
        tamo::test::ChildSetup setup;
        // Only ffmpeg's own folder, without dvdauthor and spumux.
        if (c.fault == "missing program") setup.path = File("no-programs");
        const std::vector<std::string> clips = {
            clip, c.fault == "undecodable clip" ? broken : c.fault == "cut clip" ? File("cut.mp4") : clip};
        const ToolResult result = Run(DiscArguments(disc, clips), setup);
        EXPECT_TRUE(result.exited && result.status == 1) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(tamo::test::ReadFileBytes(disc + "/old.txt"), "the old disc");
        ExpectNoTemporaries();
    }
}

// A file on PATH named like a program but that cannot run (not
// executable) is passed over for the program further on, as a shell does.
TEST_F(ToolDisc, AProgramsNameThatCannotRunIsPassedOverOnPath) {
    const std::string clip = Make("clip.mp4", "-f lavfi -i testsrc2=s=160x120:r=25:d=1 -c:v mpeg4");
    const std::string shadows = File("shadows");
    std::filesystem::create_directories(shadows);
    for (const char* program : {"spumux", "dvdauthor"}) {
        tamo::test::WriteFileBytes(shadows + "/" + program, "#!/bin/sh\nexit 3\n");
        chmod((shadows + "/" + program).c_str(), 0644);
    }
    tamo::test::ChildSetup setup;
    setup.path = shadows + ":" + std::string(std::getenv("PATH"));
    const std::string disc = File("DISC");
    const ToolResult result = Run(DiscArguments(disc, {clip}), setup);
    EXPECT_TRUE(result.exited && result.status == 0) << result.err;
    EXPECT_TRUE(std::filesystem::exists(disc + "/VIDEO_TS/VIDEO_TS.IFO")) << result.err;
    ExpectNoTemporaries();
}

// A letterboxed title shows its picture in its colours all the way up: the
// colour planes are placed as the brightness is, between black bars.
TEST_F(ToolDisc, ALetterboxedTitleKeepsItsColoursOnItsPicture) {
    const std::string clip = Make("wide.mp4", "-f lavfi -i color=c=red:s=470x200:r=25:d=1 -c:v mpeg4 -q:v 2");
    const std::string disc = File("DISC");
    const ToolResult result = Run(DiscArguments(disc, {clip}));
    ASSERT_TRUE(result.exited && result.status == 0) << result.err;
    const std::string raw = File("frame.rgb");
    ASSERT_TRUE(tamo::test::Ffmpeg("-i '" + disc + "/VIDEO_TS/VTS_01_1.VOB' -map 0:v -frames:v 1 -f rawvideo "
                                   "-pix_fmt rgb24 " + raw));
    const std::string rgb = tamo::test::ReadFileBytes(raw);
    ASSERT_EQ(rgb.size(), 720u * 576 * 3);
    const auto pixel = [&](int x, int y) {
        const size_t at = (static_cast<size_t>(y) * 720 + x) * 3;
        return std::vector<int>{static_cast<uint8_t>(rgb[at]), static_cast<uint8_t>(rgb[at + 1]),
                                static_cast<uint8_t>(rgb[at + 2])};
    };
    // Find the picture's top and bottom in the middle column: the rows that
    // are not black.
    int top = -1, bottom = -1;
    for (int y = 0; y < 576; ++y) {
        const std::vector<int> p = pixel(360, y);
        if (p[0] + p[1] + p[2] > 120) {
            if (top < 0) top = y;
            bottom = y;
        }
    }
    ASSERT_GT(top, 8) << "no bar above the picture";
    ASSERT_LT(bottom, 567) << "no bar under the picture";
    // Every row of the picture, a few rows in from its edges, is red, each
    // channel as in its middle.
    const std::vector<int> middle = pixel(360, (top + bottom) / 2);
    EXPECT_GT(middle[0], 160);
    EXPECT_LT(middle[1], 80);
    EXPECT_LT(middle[2], 80);
    for (int y = top + 4; y <= bottom - 4; y += 4) {
        const std::vector<int> p = pixel(360, y);
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(p[channel], middle[channel], 24) << "row " << y << ", channel " << channel;
        }
    }
}

struct StopCase {
    const char* phase;
    const char* line;     // the progress line after which Ctrl-C comes
    bool fifoBackground;  // a background nobody writes: the menu's inputs stay open
    const char* message;
};

TEST_F(ToolDisc, CtrlCInEachPhaseKeepsTheOldFolder) {
    // Long enough that its title is still being made when the line saying
    // so has been read.
    const std::string clip = Make("long.mp4", "-f lavfi -i testsrc2=s=720x576:r=25:d=40 -c:v mpeg4 -q:v 10");
    const std::string fifo = File("fifo.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<StopCase> cases = {
        {"opening the menu's inputs", "making the menu", true,
         "tamomakemenu: stopped while opening the inputs; nothing was written\n"},
        {"making a title", "making title 1 of 1", false,
         "tamomakemenu: stopped while making the disc; nothing was written\n"},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.phase);
        const std::string disc = File("DISC");
        std::filesystem::create_directories(disc + "/VIDEO_TS");
        tamo::test::WriteFileBytes(disc + "/old.txt", "the old disc");
        std::vector<std::string> arguments = DiscArguments(disc, {clip});
        arguments.erase(arguments.begin());  // the progress lines tell the phase
        if (c.fifoBackground) arguments[1] = fifo;
        tamo::test::RunningTool tool(arguments, File("stdout.txt"));
        for (auto line = tool.ReadErrorLine(); line; line = tool.ReadErrorLine()) {
            if (line->find(c.line) != std::string::npos) break;
        }
        tool.Signal(SIGINT);
        const ToolResult result = tool.Finish();
        EXPECT_TRUE(result.exited && result.status == 130) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(tamo::test::ReadFileBytes(disc + "/old.txt"), "the old disc");
        ExpectNoTemporaries();
    }
}

TEST_F(ToolDisc, AnOldDiscIsReplacedWholeByTheNewOne) {
    const std::string clip = Make("clip.mp4", "-f lavfi -i testsrc2=s=160x120:r=25:d=1 -c:v mpeg4");
    const std::string disc = File("DISC");
    std::filesystem::create_directories(disc + "/VIDEO_TS");
    tamo::test::WriteFileBytes(disc + "/VIDEO_TS/VTS_09_1.VOB", "an old title");
    const ToolResult result = Run(DiscArguments(disc, {clip}));
    ASSERT_TRUE(result.exited && result.status == 0) << result.err;
    EXPECT_FALSE(std::filesystem::exists(disc + "/VIDEO_TS/VTS_09_1.VOB"));
    EXPECT_TRUE(std::filesystem::exists(disc + "/VIDEO_TS/VTS_01_1.VOB"));
    EXPECT_TRUE(std::filesystem::exists(disc + "/dvdauthor.xml"));
    ExpectNoTemporaries();
}

}  // namespace

namespace {

// What the player program said, without the lines about the menu's buttons.
std::string Played(const std::string& disc, int button) {
    return Output(std::string(TAMO_DVD_NAVIGATE) + " '" + disc + "' " + std::to_string(button) +
                  " back 2>/dev/null | grep -v -e '^button ' -e '^colours ' -e '^palette ' -e '^menu-start '");
}

struct ImageCase {
    const char* folder;
    const char* volume;  // --volume; null: none
    const char* label;   // the image's, as isoinfo reads it
};

TEST_F(ToolDisc, AnImageOfTheDiscPlaysFromItsUdfAndCarriesItsLabel) {
    std::vector<std::string> clips;
    for (size_t index = 0; index < 2; ++index) clips.push_back(Make(Clips()[index].name, Clips()[index].source));
    const std::string image = File("holiday.iso");
    // An image there is replaced, its mode kept.
    tamo::test::WriteFileBytes(image, "an old image");
    ASSERT_EQ(chmod(image.c_str(), 0640), 0);
    const std::vector<ImageCase> cases = {
        {"My Holiday, 2026!", nullptr, "MY_HOLIDAY_2026"},
        {"DISC", "Summer in the hills", "SUMMER_IN_THE_HILLS"},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string disc = File(c.folder);
        std::vector<std::string> arguments = DiscArguments(disc, clips);
        arguments.insert(arguments.begin() + 1, {"--iso", image});
        if (c.volume != nullptr) arguments.insert(arguments.begin() + 1, {"--volume", c.volume});
        const ToolResult result = Run(arguments);
        ASSERT_TRUE(result.exited && result.status == 0) << result.err;
        EXPECT_EQ(result.err, "");
        ExpectNoTemporaries();
        struct stat status {};
        ASSERT_EQ(stat(image.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0640u);

        // libdvdread reads the image's UDF: first the menu, then button 2's
        // title, and back to the menu with its button.
        const std::string played = Played(image, 2);
        const auto menu = played.find("menu-video 0 ");
        ASSERT_NE(menu, std::string::npos) << played;
        EXPECT_LT(menu, played.find("title ")) << played;
        EXPECT_NE(played.find("activated 2\ntitle 2\nreturned 2\n"), std::string::npos) << played;

        EXPECT_NE(Output("isoinfo -d -i '" + image + "'").find("Volume id: " + std::string(c.label) + "\n"),
                  std::string::npos);
        // The DVD's files, in ISO 9660 too, and not what only authoring needs.
        const std::string listed = Output("isoinfo -f -i '" + image + "'");
        for (const char* file : {"/VIDEO_TS/VIDEO_TS.IFO;1", "/VIDEO_TS/VTS_01_1.VOB;1", "/VIDEO_TS/VTS_02_1.VOB;1",
                                 "/AUDIO_TS\n"}) {
            EXPECT_NE(listed.find(file), std::string::npos) << file << " not in\n" << listed;
        }
        // (ISO 9660 cuts names to eight characters.)
        EXPECT_EQ(listed.find("/AUTHORIN"), std::string::npos) << listed;
        EXPECT_EQ(listed.find("/DVDAUTHO"), std::string::npos) << listed;
        const std::string title = Output("isoinfo -i '" + image + "' -x '/VIDEO_TS/VTS_02_1.VOB;1'");
        EXPECT_EQ(title, tamo::test::ReadFileBytes(disc + "/VIDEO_TS/VTS_02_1.VOB"));
    }
}

// A folder for PATH with spumux and dvdauthor, and a stand-in for
// genisoimage that runs `script` (after it has written part of an image).
std::string FakeImageMaker(const std::string& folder, const std::string& script) {
    std::filesystem::create_directories(folder);
    for (const char* program : {"spumux", "dvdauthor"}) {
        std::filesystem::create_symlink(tamo::test::Output(std::string("command -v ") + program + " | tr -d '\\n'"),
                                        folder + "/" + program);
    }
    const std::string program = folder + "/genisoimage";
    tamo::test::WriteFileBytes(program, "#!/bin/sh\nhead -c 100000 /dev/zero\n" + script + "\n");
    chmod(program.c_str(), 0755);
    return folder;
}

struct BadImage {
    const char* name;
    // "missing genisoimage", "failing genisoimage", "inside", "folder",
    // "input", "too small", "larger"
    std::string fault;
    int status;           // the tool's exit status
    std::string message;  // a part of the message
};

TEST_F(ToolDisc, AFailedImageLeavesTheOldImageAndFolderAsTheyWere) {
    const std::string clip = Make("clip.mp4", "-f lavfi -i testsrc2=s=160x120:r=25:d=2 -c:v mpeg4");
    const std::string noise =
        Make("noise.mp4", "-f lavfi -i testsrc2=s=352x288:r=25:d=6 -vf noise=alls=60:allf=t -c:v mpeg4 -q:v 4");
    const std::string programs = FakeImageMaker(File("programs"), "exit 1");
    const std::string withoutImageMaker = File("no-image-maker");
    std::filesystem::create_directories(withoutImageMaker);
    for (const char* program : {"spumux", "dvdauthor"}) {
        std::filesystem::create_symlink(programs + "/" + program, withoutImageMaker + "/" + program);
    }
    const std::vector<BadImage> cases = {
        {"genisoimage missing", "missing genisoimage", 1,
         "tamomakemenu: --disc needs genisoimage, which is not on PATH: install the Debian package genisoimage\n"},
        {"genisoimage failing midway", "failing genisoimage", 1,
         "tamomakemenu: genisoimage failed while making the disc's image (exit status 1)"},
        {"the image in the disc's folder", "inside", 1, "lies in the disc's folder, which is replaced whole"},
        {"the image's name a folder", "folder", 2, "is a folder; choose another name for --iso"},
        {"the image's name a clip's", "input", 2, "is the input '"},
        // 2 s of titles at 2 Mbit/s fit 3 MB, but not with the menu's second
        // at its peak and the file system's room: refused before any work.
        {"a disc too small", "too small", 1, "tamomakemenu: --disc-size 3000000 (2.9 MiB) is too small: "},
        // Noise the encoder cannot bring down to the rate it is given.
        {"a disc that comes out larger", "larger", 1, "more than --disc-size's 4.9 MiB; nothing was written"},
    };
    for (const BadImage& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string disc = File("DISC");
        const std::string image =
            c.fault == "inside" ? disc + "/disc.iso" : c.fault == "input" ? File("input.mp4") : File("disc.iso");
        tamo::test::RunCommand("rm -rf '" + disc + "' '" + image + "'");
        std::filesystem::create_directories(disc + "/VIDEO_TS");
        tamo::test::WriteFileBytes(disc + "/old.txt", "the old disc");
        if (c.fault == "folder") std::filesystem::create_directories(image);
        else tamo::test::WriteFileBytes(image, "the old image");
        tamo::test::ChildSetup setup;
        if (c.fault == "missing genisoimage") setup.path = withoutImageMaker;
        if (c.fault == "failing genisoimage") setup.path = programs;
        const std::vector<std::string> clips = c.fault == "input"    ? std::vector<std::string>{clip, image}
                                               : c.fault == "larger" ? std::vector<std::string>{noise}
                                                                     : std::vector<std::string>{clip};
        std::vector<std::string> arguments = DiscArguments(disc, clips);
        arguments.insert(arguments.begin() + 1, {"--iso", image});
        // Without -q: the progress would show any work begun.
        if (c.fault == "too small") arguments.insert(arguments.begin() + 1, {"--disc-size", "3000000"});
        // 6 s at 2 Mbit/s fit 5.1 MB with the menu at its peak.
        if (c.fault == "larger") arguments.insert(arguments.begin() + 1, {"--disc-size", "5100000"});
        const bool refusedBeforeWork = c.fault != "failing genisoimage" && c.fault != "larger";
        if (refusedBeforeWork) arguments.erase(arguments.begin());
        const ToolResult result = Run(arguments, setup);
        EXPECT_TRUE(result.exited && result.status == c.status) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        if (refusedBeforeWork) EXPECT_EQ(result.err.find("making"), std::string::npos) << result.err;
        EXPECT_EQ(tamo::test::ReadFileBytes(disc + "/old.txt"), "the old disc");
        EXPECT_FALSE(std::filesystem::exists(disc + "/dvdauthor.xml"));
        if (c.fault != "folder") EXPECT_EQ(tamo::test::ReadFileBytes(image), "the old image");
        ExpectNoTemporaries();
    }
}

TEST_F(ToolDisc, TheDiscSizeChoosesATitleRateThatFits) {
    // Noise enough that the encoder spends what it is given.
    const std::string clip =
        Make("noisy.mp4", "-f lavfi -i testsrc2=s=720x576:r=25:d=4 -vf noise=alls=12:allf=t -c:v mpeg4 -q:v 2");
    const std::string disc = File("DISC");
    const std::string image = File("disc.iso");
    constexpr long long kDiscBytes = 4600000;
    std::vector<std::string> arguments = DiscArguments(disc, {clip});
    arguments.insert(arguments.begin() + 1, {"--iso", image, "--disc-size", std::to_string(kDiscBytes)});
    const ToolResult result = Run(arguments);
    ASSERT_TRUE(result.exited && result.status == 0) << result.err;
    EXPECT_LE(static_cast<long long>(std::filesystem::file_size(image)), kDiscBytes);
    // 4.6 MB less the menu and 2 MiB, less 7 %, over 4 s, less the sound, by
    // hand: 2.25 Mbit/s of video with the menu's second at its peak of 9.2
    // Mbit/s (and 4 %), 4.4 Mbit/s were the menu nothing; 6 Mbit/s without
    // --disc-size. The title with its sound and packing:
    const double titleBitRate = std::filesystem::file_size(disc + "/VIDEO_TS/VTS_01_1.VOB") * 8.0 / 4.0;
    EXPECT_GT(titleBitRate, 2.4e6);
    EXPECT_LT(titleBitRate, 4.8e6);
}

TEST_F(ToolDisc, ChaptersMarkEachTitleAndPlayAllGoesThroughEveryTitle) {
    const std::vector<std::string> clips = {
        Make("eight.mp4", "-f lavfi -i testsrc2=s=160x120:r=25:d=8 -c:v mpeg4"),
        Make("two.mp4", "-f lavfi -i testsrc2=s=160x120:r=25:d=2 -c:v mpeg4"),
        Make("short.mp4", "-f lavfi -i testsrc2=s=160x120:r=25:d=0.6 -c:v mpeg4"),
    };
    const std::string disc = File("DISC");
    std::vector<std::string> arguments = DiscArguments(disc, clips);
    arguments.insert(arguments.begin() + 1, {"--chapters", "0.05", "--play-all"});
    const ToolResult result = Run(arguments);
    ASSERT_TRUE(result.exited && result.status == 0) << result.err;
    // dvdauthor warned of nothing.
    EXPECT_EQ(result.err, "");
    // Nothing pressed: the titles in turn, then the menu, the last title's
    // button selected.
    const std::string played = Played(disc, 0);
    EXPECT_NE(played.find("title 1\ntitle 2\ntitle 3\nreturned 3\n"), std::string::npos) << played;
    EXPECT_EQ(played.find("menu-video"), std::string::npos) << "the menu came first:\n" << played;
    // A chapter every 3 s: at 0, 3 and 6 s of 8 s; one in 2 s and in 0.6 s.
    EXPECT_NE(played.find("parts 1 3\nparts 2 1\nparts 3 1\n"), std::string::npos) << played;
}

}  // namespace

namespace {

TEST_F(ToolDisc, CtrlCWhileTheImageIsMadeKeepsTheOldImageAndFolder) {
    const std::string clip = Make("clip.mp4", "-f lavfi -i testsrc2=s=160x120:r=25:d=1 -c:v mpeg4");
    tamo::test::ChildSetup setup;
    setup.path = FakeImageMaker(File("programs"), "exec sleep 60");
    const std::string disc = File("DISC");
    const std::string image = File("disc.iso");
    std::filesystem::create_directories(disc + "/VIDEO_TS");
    tamo::test::WriteFileBytes(disc + "/old.txt", "the old disc");
    tamo::test::WriteFileBytes(image, "the old image");
    std::vector<std::string> arguments = DiscArguments(disc, {clip});
    arguments.erase(arguments.begin());  // the progress lines tell the phase
    arguments.insert(arguments.begin(), {"--iso", image});
    tamo::test::RunningTool tool(arguments, File("stdout.txt"), setup);
    for (auto line = tool.ReadErrorLine(); line; line = tool.ReadErrorLine()) {
        if (line->find("making the disc's image") != std::string::npos) break;
    }
    tool.Signal(SIGINT);
    const ToolResult result = tool.Finish();
    EXPECT_TRUE(result.exited && result.status == 130) << result.err;
    EXPECT_NE(result.err.find("tamomakemenu: stopped while making the disc; nothing was written\n"), std::string::npos)
        << result.err;
    EXPECT_EQ(tamo::test::ReadFileBytes(disc + "/old.txt"), "the old disc");
    EXPECT_EQ(tamo::test::ReadFileBytes(image), "the old image");
    ExpectNoTemporaries();
}

}  // namespace

namespace {

TEST_F(ToolDisc, MoreChaptersThanATitleHoldsAreRefusedBeforeAnyWork) {
    // 400 s: marks every 3 s before 399 s are 133.
    const std::string clip = Make("long.mp4", "-f lavfi -i color=c=blue:s=64x64:r=1:d=400 -c:v mpeg4");
    const std::string disc = File("DISC");
    std::vector<std::string> arguments = DiscArguments(disc, {clip});
    arguments.erase(arguments.begin());  // no progress: no work begun
    arguments.insert(arguments.begin(), {"--chapters", "0.05"});
    const ToolResult result = Run(arguments);
    EXPECT_TRUE(result.exited && result.status == 1) << result.err;
    // 399 s / 99 = 4.03 s, up to 60 ms: 4.08 s, 0.068 minutes.
    EXPECT_EQ(result.err, "tamomakemenu: --chapters 0.05: video 1 '" + clip +
                              "' would have 133 chapters, more than the 99 a DVD title holds; give --chapters 0.068 "
                              "or more\n");
    EXPECT_FALSE(std::filesystem::exists(disc));
    ExpectNoTemporaries();
}

}  // namespace
