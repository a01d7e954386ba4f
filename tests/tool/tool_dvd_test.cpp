// The tool's way to a DVD menu, judged by real consumers: pictures that keep
// their shape, DVD presets that dvdauthor takes, a sound track decoded back
// with ffprobe, and nothing half-written under the output's name.
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include "api/TamoMakeMenu.h"
#include "support/decoded_video.h"
#include "support/test_support.h"
#include "tool_process.h"

namespace {

using tamo::test::DecodedFrame;
using tamo::test::DecodedVideo;
using tamo::test::DecodeVideoFile;
using tamo::test::Pixels;
using tamo::test::TempDir;
using tamo::test::ToolResult;

using tamo::test::Output;

// One value of ffprobe's stream entries for the first stream of a kind.
std::string Probe(const std::string& path, const std::string& streams, const std::string& entry) {
    std::string value = Output("ffprobe -v error -select_streams " + streams + " -show_entries stream=" + entry +
                               " -of default=nw=1:nk=1 " + path);
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value.substr(0, value.find('\n'));
}

// Bounding box of the pixels of frame that are far from black.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

Box LitBox(const DecodedFrame& frame, int left, int top, int width, int height) {
    Box box;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            if (frame.At(0, x, y) < 60) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

struct Size {
    int width, height;
};

class ToolDvd : public ::testing::Test {
protected:
    std::string Make(const std::string& name, const std::string& arguments) {
        const std::string path = m_dir.File(name);
        EXPECT_TRUE(tamo::test::Ffmpeg(arguments + " " + path)) << arguments;
        return path;
    }
    std::string Background(const Size& size = {720, 576}) {
        return Make("bg.png", "-f lavfi -i color=c=black:s=" + std::to_string(size.width) + "x" +
                                  std::to_string(size.height) + " -frames:v 1");
    }
    // A white clip of the given storage size and sample aspect ratio.
    std::string WhiteClip(const std::string& name, const std::string& size, const std::string& sar = "1") {
        return Make(name, "-f lavfi -i color=c=white:s=" + size + ":r=25:d=2 -vf setsar=" + sar + " -c:v mpeg4");
    }
    ToolResult Run(const std::vector<std::string>& arguments) {
        return tamo::test::RunTool(arguments, m_dir.File("stdout.txt"));
    }
    std::string File(const std::string& name) const { return m_dir.File(name); }
    const TempDir& Dir() const { return m_dir; }

private:
    TempDir m_dir;
};

// The DVD's view of a menu: dvdauthor builds a VIDEO_TS from it.
bool DvdauthorTakes(const TempDir& dir, const std::string& menu, const std::string& standard, std::string& log) {
    const std::string xml = dir.File("dvd.xml");
    tamo::test::WriteFileBytes(xml, "<dvdauthor dest=\"" + dir.File("DVD") +
                                        "\"><vmgm/><titleset><menus><pgc><vob file=\"" + menu +
                                        "\"/></pgc></menus><titles><pgc><vob file=\"" + menu +
                                        "\"/></pgc></titles></titleset></dvdauthor>");
    tamo::test::RunCommand("rm -rf " + dir.File("DVD"));
    const int status = tamo::test::RunCommand("VIDEO_FORMAT=" + standard + " dvdauthor -x " + xml + " >" +
                                              dir.File("dvdauthor.log") + " 2>&1");
    log = tamo::test::ReadFileBytes(dir.File("dvdauthor.log"));
    return status == 0 && std::filesystem::exists(dir.File("DVD/VIDEO_TS/VTS_01_0.IFO"));
}

// Every 2048 bytes a pack header of an MPEG-2 program stream; its mux rate
// in units of 50 bytes per second.
void ExpectPacksOf2048(const std::string& path, int muxRateUnits) {
    const std::string bytes = tamo::test::ReadFileBytes(path);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.size() % 2048, 0u);
    for (size_t at = 0; at < bytes.size(); at += 2048) {
        ASSERT_EQ(bytes.compare(at, 4, std::string("\0\0\1\xba", 4)), 0) << "no pack at " << at;
        const auto byte = [&](size_t offset) { return static_cast<unsigned char>(bytes[at + offset]); };
        const int rate = (byte(10) << 14) | (byte(11) << 6) | (byte(12) >> 2);
        ASSERT_EQ(rate, muxRateUnits) << "pack at " << at;
    }
}

TEST_F(ToolDvd, AFourByThreeVideoKeepsItsShapeInASixteenByNineCell) {
    const std::string menu = File("menu.mpg");
    // A square-pixel 4:3 clip, and a 4:3 storage size shown 16:9 (its pixels
    // 4:3 wide), both in 16:9 places of a square-pixel picture.
    const ToolResult result = Run({"-q", "-b", Background({640, 360}), "-o", menu, "-s", "640x360", "-t", "1",
                                   WhiteClip("square.mp4", "64x48") + "@0,0,320x180",
                                   WhiteClip("wide.mp4", "64x48", "4/3") + "@320,180,320x180"});
    ASSERT_TRUE(result.exited && result.status == 0) << result.err;
    const DecodedVideo video = DecodeVideoFile(menu, Pixels::Keep);
    ASSERT_EQ(video.frames.size(), 26u);
    const Box square = LitBox(video.frames[10], 0, 0, 320, 180);
    EXPECT_NEAR(static_cast<double>(square.Width()) / square.Height(), 4.0 / 3.0, 4.0 / 3.0 * 0.02);
    EXPECT_NEAR((square.left + square.right) / 2.0, 160, 3);  // centred
    const Box wide = LitBox(video.frames[10], 320, 180, 320, 180);
    EXPECT_NEAR(static_cast<double>(wide.Width()) / wide.Height(), 16.0 / 9.0, 16.0 / 9.0 * 0.02);
}

TEST_F(ToolDvd, InASixteenByNineDvdMenuFilmsKeepTheirShapeAsShown) {
    // 720x576 shown 16:9: every output pixel is 64/45 as wide as high.
    const double pixel = 64.0 / 45.0;
    const std::string menu = File("menu.vob");
    const ToolResult result = Run({"-q", "-b", Background(), "-o", menu, "--dvd", "pal", "--aspect", "16:9", "-t",
                                   "1", "--grid", "2x1", WhiteClip("wide.mp4", "128x72"),
                                   WhiteClip("square.mp4", "64x48")});
    ASSERT_TRUE(result.exited && result.status == 0) << result.err;
    EXPECT_EQ(Probe(menu, "v:0", "display_aspect_ratio"), "16:9");
    const DecodedVideo video = DecodeVideoFile(menu, Pixels::Keep);
    ASSERT_EQ(video.frames.size(), 26u);
    const Box wide = LitBox(video.frames[10], 0, 0, 360, 576);
    EXPECT_NEAR(wide.Width() * pixel / wide.Height(), 16.0 / 9.0, 16.0 / 9.0 * 0.02);
    const Box square = LitBox(video.frames[10], 360, 0, 360, 576);
    EXPECT_NEAR(square.Width() * pixel / square.Height(), 4.0 / 3.0, 4.0 / 3.0 * 0.02);
    std::string log;
    EXPECT_TRUE(DvdauthorTakes(Dir(), menu, "pal", log)) << log;
    EXPECT_EQ(log.find("aspect ratio was not autodetected"), std::string::npos) << log;
}

// The menu the library makes itself of one clip stretched to 112x40 at 8,10
// of a 128x96 picture, one second long, with the threads given.
std::string LibrarysOwnMenu(const std::string& background, const std::string& clip, const std::string& path,
                            int threads) {
    av_log_set_level(AV_LOG_QUIET);
    TAMO_HANDLE handle = TamoMakeMenu_Open();
    if (handle == nullptr) return "";
    int32_t number = 0;
    TamoMakeMenu_SetFrameSize(handle, 128, 96);
    const bool made = TamoMakeMenu_SetBkPicture(handle, background.c_str()) == 1 &&
                      TamoMakeMenu_AddVideo(handle, clip.c_str(), &number) == 1 &&
                      TamoMakeMenu_SetVideoPos(handle, number, 10, 8, 112, 40) == 1 &&
                      TamoMakeMenu_SetFrameRate(handle, 25.0f) == 1 && TamoMakeMenu_SetCutTime(handle, 0, 1) == 1 &&
                      TamoMakeMenu_SetThreads(handle, threads) == 1 &&
                      TamoMakeMenu_SetOutputPath(handle, path.c_str()) == 1 && TamoMakeMenu_Make(handle) == 1;
    TamoMakeMenu_Close(handle);
    return made ? tamo::test::ReadFileBytes(path) : "";
}

TEST_F(ToolDvd, FitStretchGivesTheLibrarysOwnOutputByteForByte) {
    const std::string background = Background({128, 96});
    const std::string clip = WhiteClip("square.mp4", "64x48");
    const std::string byTool = File("tool.mpg");
    // -j 1: the library's own single thread, as the handle below has it.
    const ToolResult result = Run({"-q", "-j", "1", "-b", background, "-o", byTool, "-s", "128x96", "-t", "1",
                                   "--fit", "stretch", clip + "@8,10,112x40"});
    ASSERT_TRUE(result.exited && result.status == 0) << result.err;
    const std::string expected = LibrarysOwnMenu(background, clip, File("library.mpg"), 1);
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(tamo::test::ReadFileBytes(byTool) == expected);
}

// -j N is the library's SetThreads(N), and without it the tool takes the
// processors it may run on (its CPU affinity, as taskset sets it).
TEST_F(ToolDvd, ThreadsAreTheLibrarysAndFollowTheAffinity) {
    const std::string background = Background({128, 96});
    const std::string clip = Make("clip.mp4", "-f lavfi -i testsrc2=s=64x48:r=25:d=2 -c:v mpeg4 -q:v 2");
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    // Two of the processors this test may use (one where it has only one).
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) CPU_SET(cpu, &two);
    }
    struct Case {
        std::vector<std::string> threadOptions;
        bool onTwoProcessors;
        int threads;  // the library's SetThreads that gives the same bytes
    };
    const Case cases[] = {{{"-j", "1"}, false, 1}, {{"-j", "3"}, false, 3}, {{"--threads", "64"}, false, 64},
                          {{}, true, CPU_COUNT(&two)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threads);
        const std::string byTool = File("tool" + std::to_string(c.threads) + ".mpg");
        std::vector<std::string> arguments = c.threadOptions;
        arguments.insert(arguments.end(), {"-q", "-b", background, "-o", byTool, "-s", "128x96", "-t", "1", "--fit",
                                           "stretch", clip + "@8,10,112x40"});
        if (c.onTwoProcessors) {
            ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
        }
        const ToolResult result = Run(arguments);
        if (c.onTwoProcessors) {
            ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
        }
        ASSERT_TRUE(result.exited && result.status == 0) << result.err;
        const std::string expected =
            LibrarysOwnMenu(background, clip, File("library" + std::to_string(c.threads) + ".mpg"), c.threads);
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(tamo::test::ReadFileBytes(byTool) == expected);
    }
}

struct DvdCase {
    const char* standard;         // --dvd
    std::vector<std::string> sound;  // sound options
    const char* codec;            // the audio codec expected
    int frameSamples;             // samples in one frame of it
    double fps;
    int height;
    const char* bitRate;          // of the sound, as its frame headers say
    int toneHz;                   // the source's tone, 0 for silence
};

// The pitch of a decoded stereo s16 track at 48000 a second over a stretch,
// in Hz, from the left channel's sign changes; its loudest sample too.
void MeasureTone(const std::string& pcm, double fromSeconds, double seconds, double& hz, int& peak) {
    const size_t first = static_cast<size_t>(fromSeconds * 48000);
    const size_t count = static_cast<size_t>(seconds * 48000);
    int changes = 0;
    peak = 0;
    int16_t previous = 0;
    for (size_t n = first; n < first + count && 4 * n + 1 < pcm.size(); ++n) {
        const int16_t left = static_cast<int16_t>(static_cast<unsigned char>(pcm[4 * n]) |
                                                  (static_cast<unsigned char>(pcm[4 * n + 1]) << 8));
        peak = std::max(peak, std::abs(static_cast<int>(left)));
        if (n > first && (left < 0) != (previous < 0)) ++changes;
        previous = left;
    }
    hz = changes / 2.0 / seconds;
}

TEST_F(ToolDvd, PresetsWithSoundPassDvdauthor) {
    const std::string tone = Make("tone.wav", "-f lavfi -i sine=f=440:d=5 -ac 1 -ar 44100");
    // Shorter than the menu: silence follows it to the menu's end.
    const std::string shortTone = Make("short.wav", "-f lavfi -i sine=f=440:d=0.4 -ac 1 -ar 44100");
    const std::string background = Background();
    const std::string clip = WhiteClip("clip.mp4", "64x48");
    const std::vector<DvdCase> cases = {
        {"pal", {"--audio", tone}, "mp2", 1152, 25.0, 576, "224000", 440},
        {"ntsc", {"--silence"}, "ac3", 1536, 30000.0 / 1001, 480, "192000", 0},
        {"ntsc", {"--audio", tone, "--audio-codec", "mp2"}, "mp2", 1152, 30000.0 / 1001, 480, "224000", 440},
        {"pal", {"--audio", shortTone}, "mp2", 1152, 25.0, 576, "224000", 440},
        {"pal", {}, "", 0, 25.0, 576, "", 0},
    };
    for (const DvdCase& c : cases) {
        SCOPED_TRACE(std::string(c.standard) + " " + c.codec);
        const std::string menu = File(std::string("menu-") + c.standard + c.codec + ".vob");
        std::vector<std::string> arguments = {"-q", "-b", background, "-o", menu, "--dvd", c.standard, "-t", "1",
                                              "--grid", "2x1", clip, clip};
        arguments.insert(arguments.end(), c.sound.begin(), c.sound.end());
        const ToolResult result = Run(arguments);
        ASSERT_TRUE(result.exited && result.status == 0) << result.err;
        EXPECT_TRUE(result.err.empty()) << result.err;

        EXPECT_EQ(Probe(menu, "v:0", "codec_name"), "mpeg2video");
        EXPECT_EQ(Probe(menu, "v:0", "height"), std::to_string(c.height));
        const int frames = std::stoi(Output("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                                            "stream=nb_read_frames -of default=nw=1:nk=1 " + menu));
        EXPECT_EQ(frames, static_cast<int>(1 * c.fps) + 1);
        ExpectPacksOf2048(menu, 10080000 / 400);
        std::string log;
        EXPECT_TRUE(DvdauthorTakes(Dir(), menu, c.standard, log)) << log;
        EXPECT_EQ(Probe(menu, "v:0", "display_aspect_ratio"), "4:3");
        if (c.frameSamples == 0) {
            EXPECT_EQ(Probe(menu, "a", "codec_name"), "");
            continue;
        }
        EXPECT_EQ(Probe(menu, "a:0", "codec_name"), c.codec);
        EXPECT_EQ(Probe(menu, "a:0", "sample_rate"), "48000");
        EXPECT_EQ(Probe(menu, "a:0", "channels"), "2");
        EXPECT_EQ(Probe(menu, "a:0", "bit_rate"), c.bitRate);
        // Decoded back, the sound lasts the menu's length within one frame.
        const std::string pcm = Output("ffmpeg -v error -i " + menu + " -map 0:a:0 -f s16le -ac 2 -ar 48000 -");
        const double samples = pcm.size() / 4.0;
        const double menuSamples = frames / c.fps * 48000;
        EXPECT_NEAR(samples, menuSamples, c.frameSamples) << samples << " samples for " << menuSamples;
        // It carries the source's tone (the sine source's is 1/8 of full scale).
        double hz = 0;
        int peak = 0;
        MeasureTone(pcm, 0.05, 0.3, hz, peak);
        if (c.toneHz == 0) {
            EXPECT_LT(peak, 64);
        } else {
            EXPECT_NEAR(hz, c.toneHz, 10);
            EXPECT_GT(peak, 2000);
        }
    }
}

// The number of buttons in the highlight information of the first
// navigation pack (private stream 2, its PCI part) of a VOB.
int ButtonsInFirstNavPack(const std::string& vob) {
    const std::string bytes = tamo::test::ReadFileBytes(vob);
    const size_t at = bytes.find(std::string("\0\0\1\xbf", 4));
    constexpr size_t kPciStart = 7;          // start code, length, substream
    constexpr size_t kButtonCount = 96 + 17;  // btn_ns in the highlight information
    if (at == std::string::npos || at + kPciStart + kButtonCount >= bytes.size()) return -1;
    return static_cast<unsigned char>(bytes[at + kPciStart + kButtonCount]);
}

// The colour of a picture's first opaque pixel, as hexadecimal RGB.
std::string FirstOpaquePixel(const std::string& png) {
    const std::string rgba = Output("ffmpeg -v error -i '" + png + "' -f rawvideo -pix_fmt rgba -");
    for (size_t at = 0; at + 4 <= rgba.size(); at += 4) {
        if (static_cast<unsigned char>(rgba[at + 3]) != 255) continue;
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02x%02x%02x", static_cast<unsigned char>(rgba[at]),
                      static_cast<unsigned char>(rgba[at + 1]), static_cast<unsigned char>(rgba[at + 2]));
        return hex;
    }
    return "no opaque pixel in " + std::to_string(rgba.size()) + " bytes";
}

TEST_F(ToolDvd, ButtonsGoThroughSpumuxIntoAVideoTs) {
    const std::string clip = WhiteClip("clip.mp4", "64x48");
    const std::string menu = File("menu.vob");
    const std::string xml = File("menu & buttons.xml");
    const ToolResult result = Run({"-q", "-b", Background(), "-o", menu, "--dvd", "ntsc", "-t", "1", "--silence",
                                   "--grid", "2x2", "--buttons", xml, "--highlight-color", "ffff00,ff0000", clip,
                                   clip, clip});
    ASSERT_TRUE(result.exited && result.status == 0) << result.err;
    EXPECT_EQ(Probe("'" + File("menu & buttons-highlight.png") + "'", "v:0", "pix_fmt"), "rgba");
    // Each picture's outline in its own colour: yellow to highlight, red to select.
    EXPECT_EQ(FirstOpaquePixel(File("menu & buttons-highlight.png")), "ffff00");
    EXPECT_EQ(FirstOpaquePixel(File("menu & buttons-select.png")), "ff0000");

    const std::string withButtons = File("buttons.vob");
    ASSERT_EQ(tamo::test::RunCommand("spumux -m dvd '" + xml + "' <" + menu + " >" + withButtons + " 2>" +
                                     File("spumux.log")),
              0)
        << tamo::test::ReadFileBytes(File("spumux.log"));
    const std::string dvdXml = File("dvd.xml");
    std::string commands;
    for (int button = 1; button <= 3; ++button) {
        commands += "<button name=\"" + std::to_string(button) + "\">jump title 1;</button>";
    }
    tamo::test::WriteFileBytes(dvdXml, "<dvdauthor dest=\"" + File("DVD") + "\"><vmgm/><titleset><menus><pgc>" +
                                           commands + "<vob file=\"" + withButtons +
                                           "\" pause=\"inf\"/></pgc></menus><titles><pgc><vob file=\"" + menu +
                                           "\"/><post>call menu;</post></pgc></titles></titleset></dvdauthor>");
    ASSERT_EQ(tamo::test::RunCommand("VIDEO_FORMAT=NTSC dvdauthor -x " + dvdXml + " >" + File("dvdauthor.log") +
                                     " 2>&1"),
              0)
        << tamo::test::ReadFileBytes(File("dvdauthor.log"));
    EXPECT_EQ(ButtonsInFirstNavPack(File("DVD/VIDEO_TS/VTS_01_0.VOB")), 3);
}

TEST_F(ToolDvd, PreviewIsTheFirstFrameOfTheFullRender) {
    const std::string background = Make("bg.png", "-f lavfi -i testsrc=s=720x576 -frames:v 1");
    const std::string clip = Make("clip.mp4", "-f lavfi -i testsrc2=s=160x120:r=25:d=2 -c:v mpeg4 -q:v 2");
    const std::string menu = File("menu.vob");
    const std::vector<std::string> layout = {"-b", background, "-o", menu, "--dvd", "pal", "-t", "1", "--grid",
                                             "2x1", clip, clip + "@400,300,200x200"};
    std::vector<std::string> preview = layout;
    preview.insert(preview.end(), {"--preview", File("first.png"), "--audio", clip});
    const ToolResult previewed = Run(preview);
    ASSERT_TRUE(previewed.exited && previewed.status == 0) << previewed.err;
    EXPECT_EQ(previewed.err, "tamomakemenu: wrote the first frame to '" + File("first.png") + "'\n");
    EXPECT_FALSE(std::filesystem::exists(menu)) << "the preview wrote the menu";
    std::vector<std::string> full = layout;
    full.push_back("-q");
    const ToolResult rendered = Run(full);
    ASSERT_TRUE(rendered.exited && rendered.status == 0) << rendered.err;

    const DecodedVideo picture = DecodeVideoFile(File("first.png"), Pixels::Keep);
    const DecodedVideo video = DecodeVideoFile(menu, Pixels::Keep);
    ASSERT_EQ(picture.frames.size(), 1u);
    ASSERT_EQ(video.frames.size(), 26u);
    EXPECT_EQ(picture.width, 720);
    EXPECT_EQ(picture.height, 576);
    EXPECT_GE(Psnr(picture.frames[0], video.frames[0]), 40.0);
    EXPECT_LT(Psnr(picture.frames[0], video.frames[25]), 40.0) << "any frame would do";
    for (const auto& entry : std::filesystem::directory_iterator(Dir().Path())) {
        EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
    }
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) hex += std::string{digits[c >> 4], digits[c & 15]};
    return hex;
}

TEST_F(ToolDvd, JsonLinesParseWhateverTheFileNamesHold) {
    // Quotes, a backslash, a line break, UTF-8 and a byte that is no UTF-8.
    const std::string odd = "a\"b\\c\nd\xc3\xa9\xff";
    const std::string oddAsUtf8 = "a\"b\\c\nd\xc3\xa9\xc3\xbf";  // the stray byte read as Latin-1
    const std::string background = Background({128, 96});
    const std::string clip = WhiteClip("clip.mp4", "64x48");
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
        int status;
        std::string frames;   // "frame/frames" of the last progress line, "-" without one
        std::string message;  // a part of the last line's message
    };
    const std::vector<Case> cases = {
        // 2 s at 25 a second: 51 frames.
        {{"-b", background, "-o", File(odd + ".mpg"), "-s", "128x96", "-t", "2", clip + "@0,0,64x48"},
         File(oddAsUtf8 + ".mpg"), 0, "51/51", ""},
        {{"-b", background, "-o", File("menu.mpg"), "-s", "128x96", File(odd + ".mp4") + "@0,0,64x48"},
         File("menu.mpg"), 1, "-", "video 1 '" + File(oddAsUtf8 + ".mp4") + "': the file does not exist"},
        {{"-b", background, "-o", File("menu.mpg"), "--grid", "0x0", clip}, File("menu.mpg"), 2, "-", "--grid wants"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"--progress", "json"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ToolResult result = Run(arguments);
        ASSERT_TRUE(result.exited) << result.err;
        EXPECT_EQ(result.status, c.status) << result.err;
        tamo::test::WriteFileBytes(File("stderr.txt"), result.err);
        const std::string checked = Output(TAMO_PYTHON3 " " TAMO_TOOL_TEST_DIR "/check_json_lines.py " + File("stderr.txt"));
        const std::string expected = std::to_string(c.status) + "\n" + Hex(c.output) + "\n" + c.frames + "\n";
        EXPECT_EQ(checked.substr(0, expected.size()), expected) << result.err;
        EXPECT_NE(checked.find(c.message, expected.size()), std::string::npos) << checked;
    }
}

TEST_F(ToolDvd, CtrlCWithSoundFinishesAShorterMenuWithItsSound) {
    const std::string master = Make("long.mp4", "-f lavfi -i testsrc=s=32x24:r=25:d=42 -c:v mpeg4");
    const std::string menu = File("menu.vob");
    // Two threads, so that the stop sent at the tenth lands before the end.
    tamo::test::RunningTool tool({"-j", "2", "-b", Background(), "-o", menu, "--dvd", "pal", "-t", "40", "--silence",
                                  master + "@72,58,360x288"},
                                 File("stdout.txt"));
    for (auto line = tool.ReadErrorLine(); line; line = tool.ReadErrorLine()) {
        if (line->find("10% done") != std::string::npos) break;
    }
    tool.Signal(SIGINT);
    const ToolResult result = tool.Finish();
    ASSERT_TRUE(result.exited) << result.err;
    EXPECT_EQ(result.status, 130) << result.err;
    EXPECT_NE(result.err.find("'" + menu + "' holds a valid menu, shorter than asked"), std::string::npos)
        << result.err;
    const int frames = std::stoi(Output("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                                        "stream=nb_read_frames -of default=nw=1:nk=1 " + menu));
    EXPECT_GE(frames, 100);
    EXPECT_LT(frames, 40 * 25 + 1);
    EXPECT_EQ(Probe(menu, "a:0", "codec_name"), "mp2");
    const double samples = Output("ffmpeg -v error -i " + menu + " -map 0:a:0 -f s16le -ac 2 -ar 48000 -").size() / 4.0;
    EXPECT_NEAR(samples, frames / 25.0 * 48000, 1152);
    for (const auto& entry : std::filesystem::directory_iterator(Dir().Path())) {
        EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
    }
}

// Writes bytes of a sound into a FIFO as a slow source gives them: one every
// 10 ms for the time given, from `at` on; where the next one starts.
size_t Trickle(int fifo, const std::string& bytes, size_t at, std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end && at < bytes.size()) {
        if (write(fifo, bytes.data() + at, 1) == 1) ++at;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return at;
}

// Once the menu is rendered the sound is added, from a source that here is
// a FIFO, so the test knows when that phase has begun (the tool holds it open
// for reading) and gives the sound slowly. A first Ctrl-C then abandons the
// sound and the output; a second one ends the tool at once, even while it
// still waits for the sound.
TEST_F(ToolDvd, CtrlCWhileTheSoundIsAddedAbandonsItAndASecondEndsAtOnce) {
    const std::string background = Background({128, 96});
    const std::string clip = WhiteClip("clip.mp4", "64x48");
    const std::string tone = tamo::test::ReadFileBytes(Make("tone.wav", "-f lavfi -i sine=f=440:d=5 -ac 1 -ar 44100"));
    std::signal(SIGPIPE, SIG_IGN);  // the tool may close the FIFO before all is written
    constexpr std::chrono::milliseconds kWhile(100);
    for (const int interrupts : {1, 2}) {
        SCOPED_TRACE(std::to_string(interrupts) + " interrupts");
        const std::string fifo = File("sound" + std::to_string(interrupts) + ".wav");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        const std::string menu = File("menu" + std::to_string(interrupts) + ".mpg");
        tamo::test::RunningTool tool({"-q", "-b", background, "-o", menu, "-s", "128x96", "-t", "1", "--audio", fifo,
                                      clip + "@0,0,64x48"},
                                     File("stdout.txt"));
        int writer = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while ((writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GE(writer, 0) << "the tool never opened the sound";
        // The tool reads the first bytes; its reading of the header can take
        // no stop until 2048 of them have come.
        size_t at = Trickle(writer, tone, 0, kWhile);
        tool.Signal(SIGINT);
        at = Trickle(writer, tone, at, kWhile);
        if (interrupts == 2) {
            tool.Signal(SIGINT);
            Trickle(writer, tone, at, kWhile);
            EXPECT_TRUE(tool.EndsWithin(std::chrono::seconds(1))) << "the tool was still running after the second";
        } else {
            // The rest of the sound at once.
            fcntl(writer, F_SETFL, fcntl(writer, F_GETFL) & ~O_NONBLOCK);
            while (at < tone.size()) {
                const ssize_t wrote = write(writer, tone.data() + at, tone.size() - at);
                if (wrote <= 0) break;
                at += static_cast<size_t>(wrote);
            }
        }
        close(writer);
        const ToolResult result = tool.Finish();
        ASSERT_TRUE(result.exited) << result.err;
        EXPECT_EQ(result.status, 130) << result.err;
        if (interrupts == 1) {
            EXPECT_EQ(result.err, "tamomakemenu: stopped while adding the sound; nothing was written\n");
        }
        EXPECT_FALSE(std::filesystem::exists(menu));
    }
}

TEST_F(ToolDvd, ASoundThatFailsLeavesNothingUnderTheOutputsName) {
    const std::string background = Background({128, 96});
    const std::string clip = WhiteClip("clip.mp4", "64x48");
    const std::string menu = File("menu.mpg");
    const ToolResult result =
        Run({"-q", "-b", background, "-o", menu, "-s", "128x96", "-t", "1", "--audio", clip, clip + "@0,0,64x48"});
    EXPECT_TRUE(result.exited && result.status == 1) << result.err;
    EXPECT_EQ(result.err, "tamomakemenu: sound '" + clip + "': the file holds no sound\n");
    EXPECT_FALSE(std::filesystem::exists(menu));
    for (const auto& entry : std::filesystem::directory_iterator(Dir().Path())) {
        EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
    }
}

}  // namespace

namespace {

// The README's recipe, authored with spumux and dvdauthor and played with
// libdvdnav as a player plays it: the moving menu starts again after its
// end (no still), each button covers exactly its video's rectangle, and
// activating button N plays title N. A 16:9 menu, given what the README
// says it needs, is shown letterboxed on a 4:3 set, never panned.
struct RecipeCase {
    const char* name;
    std::vector<std::string> menuOptions;
    std::string titleOptions;  // for ffmpeg
    std::string video;         // the <video> of the menus
    std::string titleVideo;    // the <video> of the titles
    const char* menuVideo;     // what the player reads of the menu's video (4:3: its aspect alone)
    const char* firstButton;   // button 1's area, or null: not checked
};

// Each of the four buttons a player reads ("button N X0 X1 Y0 Y1") holds
// every lit pixel of its video, in the quarter of a 2x2 grid of white clips
// on black, its columns exactly the video's, its rows the even ones on or
// just outside the video's.
void ExpectButtonsCoverTheirVideos(const std::string& played, const DecodedFrame& frame) {
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE("video " + std::to_string(n));
        const auto at = played.find("button " + std::to_string(n) + " ");
        ASSERT_NE(at, std::string::npos) << played;
        int number = 0, x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        ASSERT_EQ(std::sscanf(played.c_str() + at, "button %d %d %d %d %d", &number, &x0, &x1, &y0, &y1), 5);
        const Box video = LitBox(frame, (n - 1) % 2 * 360, (n - 1) / 2 * 288, 360, 288);
        EXPECT_EQ(x0, video.left);
        EXPECT_EQ(x1, video.right);
        EXPECT_EQ(y0 % 2, 0);
        EXPECT_EQ(y1 % 2, 0);
        EXPECT_TRUE(y0 <= video.top && video.top <= y0 + 1) << y0 << " " << video.top;
        EXPECT_TRUE(y1 - 1 <= video.bottom && video.bottom <= y1) << y1 << " " << video.bottom;
    }
}

TEST_F(ToolDvd, TheReadmesRecipeLoopsItsMenuAndEachButtonPlaysItsTitle) {
    const std::string clip = WhiteClip("clip.mp4", "64x48");
    const std::string background = Background();
    const std::vector<RecipeCase> cases = {
        // Video 1 in cell 1 of --grid 2x2 on 720x576 (276x216 at (72,60)),
        // in its own 4:3 shape: 272x216 at (74,60), its last column 345 and
        // its last row 275, so that the button's, even, is 276.
        {"4:3", {}, "", "", "", "menu-video 0 ", "button 1 74 345 60 276\n"},
        // 16:9 (code 3), pan-scan denied (bit 1), letterbox allowed.
        {"16:9", {"--aspect", "16:9"}, "-aspect 16:9", "<video aspect=\"16:9\" widescreen=\"nopanscan\"/>\n",
         "<video aspect=\"16:9\" widescreen=\"nopanscan\"/>\n", "menu-video 3 2\n", nullptr},
        // The same menu over 4:3 films.
        {"16:9 over 4:3", {"--aspect", "16:9"}, "-aspect 4:3", "<video aspect=\"16:9\" widescreen=\"nopanscan\"/>\n",
         "<video aspect=\"4:3\"/>\n", "menu-video 3 2\n", nullptr},
    };
    for (size_t index = 0; index < cases.size(); ++index) {
        const RecipeCase& c = cases[index];
        SCOPED_TRACE(c.name);
        const std::string tag = "case" + std::to_string(index);
        const std::string menu = File(tag + "-menu.vob");
        const std::string xml = File(tag + "-buttons.xml");
        std::vector<std::string> arguments = {"-q", "-b", background, "-o", menu, "--dvd", "pal", "-t", "1",
                                              "--silence", "--grid", "2x2", "--buttons", xml, clip, clip, clip, clip};
        arguments.insert(arguments.end(), c.menuOptions.begin(), c.menuOptions.end());
        const ToolResult result = Run(arguments);
        ASSERT_TRUE(result.exited && result.status == 0) << result.err;
        const std::string withButtons = File(tag + "-menu-buttons.vob");
        ASSERT_EQ(tamo::test::RunCommand("spumux -m dvd '" + xml + "' <" + menu + " >" + withButtons + " 2>" +
                                         File("spumux.log")),
                  0)
            << tamo::test::ReadFileBytes(File("spumux.log"));
        EXPECT_EQ(tamo::test::ReadFileBytes(File("spumux.log")).find("WARN"), std::string::npos)
            << tamo::test::ReadFileBytes(File("spumux.log"));
        const DecodedVideo shown = DecodeVideoFile(menu, Pixels::Keep);
        ASSERT_FALSE(shown.frames.empty());
        std::string titles;
        std::string buttons;
        for (int n = 1; n <= 4; ++n) {
            const std::string title = File(tag + "-title" + std::to_string(n) + ".vob");
            ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i color=c=gray:s=720x576:r=25:d=1 -an -target pal-dvd " +
                                           c.titleOptions + " " + title));
            titles += "<pgc><vob file=\"" + title + "\"/><post>call menu;</post></pgc>\n";
            buttons += "<button name=\"" + std::to_string(n) + "\">jump title " + std::to_string(n) + ";</button>\n";
        }
        // As the README gives it.
        const std::string dvd = File(tag + "-DVD");
        tamo::test::WriteFileBytes(File("dvd.xml"), "<dvdauthor dest=\"" + dvd + "\">\n<vmgm/>\n<titleset>\n<menus>\n" +
                                                        c.video + "<pgc>\n" + buttons + "<vob file=\"" + withButtons +
                                                        "\"/>\n<post>jump cell 1;</post>\n</pgc>\n</menus>\n<titles>\n" +
                                                        c.titleVideo + titles + "</titles>\n</titleset>\n</dvdauthor>\n");
        ASSERT_EQ(tamo::test::RunCommand("VIDEO_FORMAT=PAL dvdauthor -x " + File("dvd.xml") + " >" +
                                         File("dvdauthor.log") + " 2>&1"),
                  0)
            << tamo::test::ReadFileBytes(File("dvdauthor.log"));
        for (int button : {2, 4}) {
            SCOPED_TRACE("button " + std::to_string(button));
            const std::string played =
                Output(std::string(TAMO_DVD_NAVIGATE) + " " + dvd + " " + std::to_string(button) + " 2>&1");
            EXPECT_NE(played.find(c.menuVideo), std::string::npos) << played;
            EXPECT_NE(played.find("menu-start 1\nmenu-start 1\n"), std::string::npos) << "the menu did not loop:\n"
                                                                                     << played;
            EXPECT_EQ(played.find("menu-still"), std::string::npos) << played;
            if (c.firstButton != nullptr) {
                EXPECT_NE(played.find(c.firstButton), std::string::npos) << played;
            }
            ExpectButtonsCoverTheirVideos(played, shown.frames[0]);
            EXPECT_NE(played.find("activated " + std::to_string(button) + "\ntitle " + std::to_string(button) + "\n"),
                      std::string::npos)
                << played;
        }
    }
}

}  // namespace
