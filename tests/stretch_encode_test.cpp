// Menus coded by threads in stretches of whole GOPs, each on an encoder of its
// own, joined into one stream: against the same menu made on one thread, and
// against what a decoder's buffer and dvdauthor make of the joins.
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "menu/menu_maker.h"
#include "support/decoded_video.h"
#include "support/decoder_buffer.h"
#include "support/test_support.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

using tamo::CMakeMenu;
using tamo::test::CheckDecoderBuffer;
using tamo::test::DecodedVideo;
using tamo::test::DecodeVideoFile;
using tamo::test::DecoderBufferReport;
using tamo::test::Ffmpeg;
using tamo::test::Pixels;
using tamo::test::ReplayPacketSizes;

// 2 s at 25 frames per second: 51 frames, GOPs of 15, so three stretches and
// a short fourth one. At 29.97 (720x480): 60 frames, GOPs of 18.
constexpr int kFrames = 51;

struct Standard {
    int width, height;
    float fps;
    int frames, gop;
};
constexpr Standard kPal = {720, 576, 25.0f, kFrames, 15};
constexpr Standard kNtsc = {720, 480, 29.97f, 60, 18};
// Frames whose macroblocks get fewer bits of the fixed buffer each than an
// intra picture needs at the coarsest quantiser: 2 s, 51 frames.
constexpr Standard kFullHd = {1920, 1080, 25.0f, kFrames, 15};

class StretchEncode : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<tamo::test::TempDir>();
        ASSERT_TRUE(Ffmpeg("-f lavfi -i mandelbrot=s=720x576 -frames:v 1 " + File("bk.png")));
        // Moving, noisy pictures, so that the encoder's rate control has
        // work to do and the decoder's buffer fills.
        for (int n = 0; n < 3; ++n) {
            ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=s=320x240:r=25,hue=h=" + std::to_string(n * 120) +
                               ",noise=alls=4:allf=t -frames:v 60 -c:v mpeg4 -q:v 2 " + Clip(n)));
        }
    }
    static void TearDownTestSuite() {
        s_dir.reset();
        s_busyMade = false;
    }
    static std::string File(const std::string& name) { return s_dir->File(name); }
    static std::string Clip(int n, const std::string& stem = "clip") {
        return File(stem + std::to_string(n) + ".avi");
    }

    // The places of the three videos: in a 720x576 menu by default.
    struct Places {
        int rects[3][4];  // left, top, width, height
    };
    static constexpr Places kSmallPlaces = {{{40, 40, 320, 240}, {361, 40, 320, 240}, {200, 300, 320, 240}}};

    static std::string Make(const std::string& name, int threads, const Standard& standard = kPal,
                            const std::string& clipStem = "clip", float seconds = 2,
                            const Places& where = kSmallPlaces) {
        CMakeMenu menu;
        menu.SetAspectRatio(4, 3);
        menu.SetFrameSize(standard.width, standard.height);
        menu.SetFrameRate(standard.fps);
        EXPECT_EQ(menu.SetBkPicture(File("bk.png").c_str()), 1);
        for (int n = 0; n < 3; ++n) {
            int32_t number = 0;
            EXPECT_EQ(menu.AddVideo(Clip(n, clipStem).c_str(), &number), 1);
            const int* place = where.rects[n];
            menu.SetVideoPos(number, place[1], place[0], place[2], place[3]);
        }
        menu.SetCutTime(0, seconds);
        menu.SetThreads(threads);
        menu.SetOutputPath(File(name).c_str());
        EXPECT_EQ(menu.MakeMenu(), 1) << std::hex << menu.LastError();
        EXPECT_EQ(menu.LastError(), 0u);
        return File(name);
    }

    // Busy pictures, which fill the decoder's buffer: made once for the
    // tests that need them.
    static void MakeBusyClips() {
        if (s_busyMade) return;
        s_busyMade = true;
        for (int n = 0; n < 3; ++n) {
            ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=s=320x240:r=25,hue=h=" + std::to_string(n * 120) +
                               ",noise=alls=24:allf=t -frames:v 260 -c:v mpeg4 -q:v 2 " + Clip(n, "busy")));
        }
    }

    // A small menu of the one video clip, as long as the clip, decoded back.
    static DecodedVideo MakeSmall(const std::string& name, const std::string& clip, int threads) {
        CMakeMenu menu;
        menu.SetFrameSize(128, 96);
        EXPECT_EQ(menu.SetBkPicture(File("bk.png").c_str()), 1);
        int32_t number = 0;
        EXPECT_EQ(menu.AddVideo(File(clip).c_str(), &number), 1);
        menu.SetVideoPos(number, 16, 16, 96, 64);
        menu.SetThreads(threads);
        menu.SetOutputPath(File(name).c_str());
        EXPECT_EQ(menu.MakeMenu(), 1) << std::hex << menu.LastError();
        return DecodeVideoFile(File(name), Pixels::Keep);
    }

    static std::unique_ptr<tamo::test::TempDir> s_dir;
    static bool s_busyMade;
};

std::unique_ptr<tamo::test::TempDir> StretchEncode::s_dir;
bool StretchEncode::s_busyMade = false;

// A decoded picture's time stamp where its stream gave none (FFmpeg's
// AV_NOPTS_VALUE).
constexpr int64_t kNoTime = std::numeric_limits<int64_t>::min();

// The decoder's buffer of the fixed settings, in bits, and their most rate,
// in bit/s.
constexpr int64_t kFixedBufferBits = 327680;
constexpr int64_t kFixedMaxRate = 9000000;

struct CodecCase {
    const char* extension;
    const char* codec;
    bool mpegVideo;  // MPEG-1 or MPEG-2: the decoder's buffer is checked
    Standard standard = kPal;
};

TEST_F(StretchEncode, TheJoinedStreamIsTheOneThreadMenuFrameForFrame) {
    // At 29.97 a frame's time brings fewer bits than the decoder's buffer
    // holds, so a stretch cannot count on a full buffer at its start.
    const CodecCase cases[] = {{".vob", "mpeg2video", true},   {".mpg", "mpeg1video", true},
                               {".avi", "mpeg4", false},       {".mkv", "h264", false},
                               {".vob", "mpeg2video", true, kNtsc}};
    for (const CodecCase& c : cases) {
        const std::string name = std::string(c.standard.fps == kPal.fps ? "" : "-ntsc") + c.extension;
        SCOPED_TRACE(name);
        const DecodedVideo alone = DecodeVideoFile(Make("alone" + name, 1, c.standard), Pixels::Keep);
        ASSERT_EQ(alone.codecName, c.codec);
        ASSERT_EQ(alone.frames.size(), static_cast<size_t>(c.standard.frames));
        for (int threads : {3, 8}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            const std::string path = Make("threads" + std::to_string(threads) + name, threads, c.standard);
            const DecodedVideo threaded = DecodeVideoFile(path, Pixels::Keep);
            EXPECT_EQ(threaded.decodeErrors, 0);
            EXPECT_EQ(threaded.timeBaseNum, alone.timeBaseNum);
            EXPECT_EQ(threaded.timeBaseDen, alone.timeBaseDen);
            ASSERT_EQ(threaded.frames.size(), alone.frames.size());
            for (size_t i = 0; i < alone.frames.size(); ++i) {
                EXPECT_EQ(threaded.frames[i].pts, alone.frames[i].pts) << "frame " << i;
                EXPECT_GE(Psnr(threaded.frames[i], alone.frames[i]), 40.0) << "frame " << i;
            }
            if (c.mpegVideo) {
                // Every stretch starts with a picture of its own.
                for (int stretch = 0; stretch < 4; ++stretch) {
                    const int start = stretch * c.standard.gop;
                    EXPECT_EQ(threaded.frames[start].pictureType, 'I') << start;
                }
                const DecoderBufferReport report = CheckDecoderBuffer(path);
                EXPECT_TRUE(report.Passed()) << report.Summary();
                EXPECT_EQ(report.gops, 4) << report.Summary();
            }
        }
        if (c.mpegVideo) {
            const DecoderBufferReport report = CheckDecoderBuffer(File("alone" + name));
            EXPECT_TRUE(report.Passed()) << report.Summary();
        }
    }
}

// A busy menu, whose pictures fill the decoder's buffer, spends on threads
// about the bits it spends on one: the encoders that code its stretches keep
// their rate control from one stretch to the next. (Fresh at every stretch,
// each starts with the finest quantiser and the buffer check alone holds it
// back: 28% more bytes at 25 frames per second, 48% more at 29.97.)
TEST_F(StretchEncode, ABusyMenuOnThreadsSpendsTheBitsItSpendsOnOne) {
    MakeBusyClips();
    for (const Standard& standard : {kPal, kNtsc}) {
        const std::string rate = standard.fps == kPal.fps ? "pal" : "ntsc";
        SCOPED_TRACE(rate);
        const std::string alone = Make("busy-alone-" + rate + ".m2v", 1, standard, "busy", 10);
        const std::string threaded = Make("busy-threads-" + rate + ".m2v", 3, standard, "busy", 10);
        const double aloneBytes = static_cast<double>(tamo::test::ReadFileBytes(alone).size());
        const double threadedBytes = static_cast<double>(tamo::test::ReadFileBytes(threaded).size());
        EXPECT_LT(threadedBytes, aloneBytes * 1.10) << threadedBytes / aloneBytes;
        EXPECT_GT(threadedBytes, aloneBytes * 0.90) << threadedBytes / aloneBytes;
        for (const std::string& path : {alone, threaded}) {
            const DecoderBufferReport report = CheckDecoderBuffer(path);
            EXPECT_TRUE(report.Passed()) << report.Summary();
        }
        EXPECT_EQ(DecodeVideoFile(threaded).frames.size(), DecodeVideoFile(alone).frames.size());
    }
}

// Counts the pictures the encoders code a second time or more because they
// came out too large for the decoder's buffer, as FFmpeg reports each one.
class CodedAgainCounter {
public:
    CodedAgainCounter() {
        s_count = 0;
        av_log_set_callback(&CodedAgainCounter::Log);
    }
    ~CodedAgainCounter() { av_log_set_callback(av_log_default_callback); }
    CodedAgainCounter(const CodedAgainCounter&) = delete;
    CodedAgainCounter& operator=(const CodedAgainCounter&) = delete;
    int Count() const { return s_count.load(); }

private:
    static void Log(void*, int, const char* format, va_list) {
        if (std::strstr(format, "reencoding frame due to VBV") != nullptr) ++s_count;
    }
    static std::atomic<int> s_count;
};
std::atomic<int> CodedAgainCounter::s_count{0};

// Big frames on the fixed buffer: no intra picture fits it even at the
// coarsest quantiser, and many others only at coarse ones. Encoders that
// start afresh on threads code fewer pictures again than the one encoder of
// the whole menu (left alone, each would start from the finest quantiser and
// code its first pictures ten or twenty times over), and the menu is
// the one-thread menu's, frame for frame, at the same times; its pictures
// find the buffer short only where the one-thread menu's do, at the intra
// pictures.
TEST_F(StretchEncode, BigFramesOnThreadsAreCodedAgainLessOftenThanOnOne) {
    constexpr Places kBigPlaces = {{{80, 60, 800, 600}, {1000, 60, 800, 600}, {540, 440, 800, 600}}};
    for (const char* extension : {".m2v", ".mpg"}) {
        SCOPED_TRACE(extension);
        const std::string stem = std::string("big") + extension;
        int codedAgainAlone = 0;
        int codedAgainThreaded = 0;
        std::string alonePath;
        std::string threadedPath;
        {
            const CodedAgainCounter counter;
            alonePath = Make("alone-" + stem, 1, kFullHd, "clip", 2, kBigPlaces);
            codedAgainAlone = counter.Count();
        }
        {
            const CodedAgainCounter counter;
            threadedPath = Make("threads-" + stem, 8, kFullHd, "clip", 2, kBigPlaces);
            codedAgainThreaded = counter.Count();
        }
        EXPECT_GT(codedAgainAlone, 0);
        // Fewer than half as often: the one encoder codes every intra
        // picture again from the rate control's guess up to the coarsest
        // quantiser, where those of the threads start.
        EXPECT_LE(codedAgainThreaded * 2, codedAgainAlone);

        const DecodedVideo alone = DecodeVideoFile(alonePath, Pixels::Keep);
        const DecodedVideo threaded = DecodeVideoFile(threadedPath, Pixels::Keep);
        ASSERT_EQ(alone.frames.size(), static_cast<size_t>(kFullHd.frames));
        EXPECT_EQ(threaded.decodeErrors, 0);
        ASSERT_EQ(threaded.frames.size(), alone.frames.size());
        for (size_t i = 0; i < alone.frames.size(); ++i) {
            EXPECT_EQ(threaded.frames[i].pts, alone.frames[i].pts) << "frame " << i;
            EXPECT_GE(Psnr(threaded.frames[i], alone.frames[i]), 40.0) << "frame " << i;
        }
        const DecoderBufferReport aloneBuffer = CheckDecoderBuffer(alonePath);
        const DecoderBufferReport threadedBuffer = CheckDecoderBuffer(threadedPath);
        EXPECT_EQ(aloneBuffer.underflows, aloneBuffer.gops) << aloneBuffer.Summary();
        EXPECT_EQ(threadedBuffer.underflows, aloneBuffer.underflows) << threadedBuffer.Summary();
        EXPECT_EQ(threadedBuffer.pictures, aloneBuffer.pictures) << threadedBuffer.Summary();
        EXPECT_EQ(threadedBuffer.timeCodeMismatches, 0) << threadedBuffer.Summary();
        EXPECT_TRUE(threadedBuffer.sequenceHeadersAlike) << threadedBuffer.Summary();
    }
}

// A decoder with the fixed settings' buffer plays a threaded menu as it plays
// the one-thread menu: an MPEG-2 stream declares no larger buffer (the very
// one where a frame's time at the most rate brings more than it holds), and
// its pictures, replayed through that buffer, never find it short. An MPEG-4
// stream declares none, and its pictures are replayed through the fixed one
// at the fixed most rate: every stretch's encoder starts from what that
// buffer can hold, never from more.
TEST_F(StretchEncode, ABusyMenuOnThreadsKeepsWithinTheFixedDecoderBuffer) {
    MakeBusyClips();
    for (const char* extension : {".m2v", ".avi"}) {
        const bool mpeg2 = std::string(extension) == ".m2v";
        for (const Standard& standard : {kPal, kNtsc}) {
            const std::string rate = standard.fps == kPal.fps ? "pal" : "ntsc";
            for (int threads : {1, 3}) {
                SCOPED_TRACE(rate + ", " + std::to_string(threads) + " threads, " + extension);
                const std::string path =
                    Make("fixed-" + rate + std::to_string(threads) + extension, threads, standard, "busy", 4);
                const DecoderBufferReport report = mpeg2 ? CheckDecoderBuffer(path, kFixedBufferBits)
                                                         : ReplayPacketSizes(path, kFixedBufferBits, kFixedMaxRate);
                EXPECT_TRUE(report.Passed()) << report.Summary();
                EXPECT_EQ(report.pictures, static_cast<int>(4 * standard.fps) + 1) << report.Summary();
                if (mpeg2) {
                    EXPECT_LE(report.bufferBits, kFixedBufferBits) << report.Summary();
                    if (standard.fps == kPal.fps) {
                        EXPECT_EQ(report.bufferBits, kFixedBufferBits) << report.Summary();
                    }
                }
                EXPECT_LE(report.largestPictureBits, kFixedBufferBits) << report.Summary();
            }
        }
    }
}

// Pictures that come slower than they are coded (a large video in a small
// menu): the encoders catch up with every frame, yet every stretch gets all
// its frames and starts where a GOP starts, as on one thread.
TEST_F(StretchEncode, PicturesSlowerThanTheirCodingLoseNoFrame) {
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=s=1280x720:r=25,noise=alls=20:allf=t -frames:v 64 -c:v mpeg4 -q:v 2 " +
                       File("large.avi")));
    const auto make = [](const std::string& name, int threads) { return MakeSmall(name, "large.avi", threads); };
    for (const char* extension : {".avi", ".mpg"}) {
        SCOPED_TRACE(extension);
        const DecodedVideo alone = make(std::string("slow-alone") + extension, 1);
        ASSERT_EQ(alone.frames.size(), 64u);
        const DecodedVideo threaded = make(std::string("slow-threads") + extension, 4);
        EXPECT_EQ(threaded.decodeErrors, 0);
        ASSERT_EQ(threaded.frames.size(), alone.frames.size());
        EXPECT_EQ(threaded.KeyFrames(), (std::vector<int>{0, 15, 30, 45, 60}));
        for (size_t i = 0; i < alone.frames.size(); ++i) {
            EXPECT_GE(Psnr(threaded.frames[i], alone.frames[i]), 35.0) << "frame " << i;
        }
    }
}

// However many frames the last stretch has (one, two or a whole stretch's),
// in every container the threaded menu holds the frames the one-thread menu
// holds, at the same times, and lasts as long: a stretch's encoder that sees
// a single frame times its packet as the encoder of the whole menu does.
TEST_F(StretchEncode, ThreadedMenusEndWithTheOneThreadMenusFramesAtTheirTimes) {
    // Two stretches of 15 frames, then one of 1 or 2 frames or none.
    const int lengths[] = {31, 32, 30};
    for (const int frames : lengths) {
        ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=s=96x64:r=25 -frames:v " + std::to_string(frames) +
                           " -c:v mpeg4 -bf 0 -q:v 2 " + File("frames" + std::to_string(frames) + ".avi")));
    }
    for (const char* extension : {".avi", ".nut", ".mkv", ".mp4", ".mpg", ".vob"}) {
        for (const int frames : lengths) {
            const std::string clip = "frames" + std::to_string(frames) + ".avi";
            const std::string name = std::to_string(frames) + extension;
            SCOPED_TRACE(name);
            const DecodedVideo alone = MakeSmall("alone" + name, clip, 1);
            const DecodedVideo threaded = MakeSmall("threads" + name, clip, 4);
            ASSERT_EQ(alone.frames.size(), static_cast<size_t>(frames));
            EXPECT_EQ(threaded.decodeErrors, 0);
            // A program stream's length is only guessed, from whichever
            // pictures in its last packs carry a time (see below).
            if (alone.formatName != "mpeg") EXPECT_EQ(threaded.duration, alone.duration);
            ASSERT_EQ(threaded.frames.size(), alone.frames.size());
            for (size_t i = 0; i < alone.frames.size(); ++i) {
                // A program stream leaves some pictures without a time of
                // their own, other ones where the coding order differs (at
                // the ends of the stretches).
                if (alone.frames[i].pts == kNoTime || threaded.frames[i].pts == kNoTime) continue;
                EXPECT_EQ(threaded.frames[i].pts, alone.frames[i].pts) << "frame " << i;
            }
        }
    }
}

// A menu of one frame: the encoder that codes it sees no second one, so its
// picture is decoded when it is shown, on threads as on one.
TEST_F(StretchEncode, AOneFrameMenuOnThreadsStartsWhenItDoesOnOne) {
    for (int n = 0; n < 3; ++n) {
        ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=s=320x240:r=25 -frames:v 1 -c:v mpeg4 " + Clip(n, "still")));
    }
    for (const char* extension : {".vob", ".mpg"}) {
        SCOPED_TRACE(extension);
        const std::string name = std::string("still") + extension;
        const DecodedVideo alone = DecodeVideoFile(Make("alone-" + name, 1, kPal, "still"), Pixels::Keep);
        const DecodedVideo threaded = DecodeVideoFile(Make("threads-" + name, 3, kPal, "still"), Pixels::Keep);
        ASSERT_EQ(alone.frames.size(), 1u);
        ASSERT_EQ(threaded.frames.size(), 1u);
        EXPECT_EQ(threaded.frames[0].pts, alone.frames[0].pts);
    }
}

// Past the first minute, each stretch's GOP headers count on in minutes and
// seconds as the one encoder of the whole menu counts them. Small frames
// keep a menu of a minute and more quick.
TEST_F(StretchEncode, GopTimeCodesRunOnPastTheMinute) {
    constexpr int kSeconds = 62;
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=s=32x32:r=25 -frames:v " + std::to_string(kSeconds * 25 + 10) +
                       " -c:v mpeg4 -bf 0 -q:v 4 " + File("minute.avi")));
    const auto make = [](const std::string& name, int threads) {
        CMakeMenu menu;
        menu.SetFrameSize(64, 48);
        EXPECT_EQ(menu.SetBkPicture(File("bk.png").c_str()), 1);
        int32_t number = 0;
        EXPECT_EQ(menu.AddVideo(File("minute.avi").c_str(), &number), 1);
        menu.SetVideoPos(number, 8, 8, 32, 32);
        menu.SetCutTime(0, kSeconds);
        menu.SetThreads(threads);
        menu.SetOutputPath(File(name).c_str());
        EXPECT_EQ(menu.MakeMenu(), 1) << std::hex << menu.LastError();
        return CheckDecoderBuffer(File(name));
    };
    // 62 s at 25 frames a second: 1551 frames, 104 GOPs of 15.
    const DecoderBufferReport alone = make("minute-alone.m2v", 1);
    EXPECT_EQ(alone.pictures, kSeconds * 25 + 1) << alone.Summary();
    EXPECT_EQ(alone.gops, 104) << alone.Summary();
    EXPECT_EQ(alone.timeCodeMismatches, 0) << alone.Summary();
    const DecoderBufferReport threaded = make("minute-threads.m2v", 4);
    EXPECT_EQ(threaded.pictures, alone.pictures) << threaded.Summary();
    EXPECT_EQ(threaded.gops, alone.gops) << threaded.Summary();
    EXPECT_EQ(threaded.timeCodeMismatches, 0) << threaded.Summary();
    EXPECT_EQ(threaded.badMarkers, 0) << threaded.Summary();
}

TEST_F(StretchEncode, DvdauthorTakesTheJoinedStream) {
    for (int threads : {1, 4}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        // The DVD multiplexer, with the navigation packs dvdauthor looks for;
        // names relative to the test's folder, which dvdauthor runs in.
        const std::string name = "menu" + std::to_string(threads) + ".dvd";
        Make(name, threads);
        tamo::test::WriteFileBytes(File("dvd.xml"), "<dvdauthor dest=\"DVD\"><vmgm/><titleset><menus><pgc><vob file=\"" +
                                                       name + "\"/></pgc></menus><titles><pgc><vob file=\"" + name +
                                                       "\"/></pgc></titles></titleset></dvdauthor>");
        tamo::test::RunCommand("rm -rf " + File("DVD"));
        const int status = tamo::test::RunCommand("cd " + File("") + " && VIDEO_FORMAT=PAL dvdauthor -x dvd.xml >" +
                                                  File("dvdauthor.log") + " 2>&1");
        const std::string log = tamo::test::ReadFileBytes(File("dvdauthor.log"));
        EXPECT_EQ(status, 0) << log;
        EXPECT_EQ(log.find("WARN"), std::string::npos) << log;
        EXPECT_EQ(DecodeVideoFile(File("DVD/VIDEO_TS/VTS_01_1.VOB")).frames.size(), static_cast<size_t>(kFrames));
    }
}

// The replay itself, on streams that break what it checks.
TEST_F(StretchEncode, TheDecoderBufferReplayFindsWhatIsWrong) {
    const std::string noise = "-f lavfi -i 'nullsrc=s=352x288:r=25,geq=random(1)*255:128:128' -frames:v 8 ";
    // Fixed quantiser, pictures far beyond what 1 Mbit/s brings in a frame's time.
    ASSERT_TRUE(Ffmpeg(noise + "-c:v mpeg2video -q:v 1 -maxrate 1M -bufsize 327680 " + File("underflow.m2v")));
    const std::string buffered = " -c:v mpeg2video -b:v 2M -maxrate 4M -bufsize 1835008 -g 4 -bf 0 ";
    // Time codes that do not count the pictures.
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=352x288:r=25 -frames:v 8" + buffered + "-gop_timecode 00:00:10:00 " +
                       File("timecode.m2v")));
    // Two sizes in one stream.
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=352x288:r=25 -frames:v 8" + buffered + File("first.m2v")));
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=176x144:r=25 -frames:v 8" + buffered + File("second.m2v")));
    ASSERT_EQ(tamo::test::RunCommand("cat " + File("first.m2v") + " " + File("second.m2v") + " > " +
                                     File("joined.m2v")),
              0);

    const DecoderBufferReport underflow = CheckDecoderBuffer(File("underflow.m2v"));
    EXPECT_TRUE(underflow.read) << underflow.Summary();
    EXPECT_EQ(underflow.maxRate, 1000000);
    EXPECT_EQ(underflow.bufferBits, 327680);
    EXPECT_GT(underflow.underflows, 0) << underflow.Summary();
    EXPECT_GE(underflow.firstUnderflow, 0);
    EXPECT_FALSE(underflow.Passed());

    const DecoderBufferReport timeCode = CheckDecoderBuffer(File("timecode.m2v"));
    EXPECT_EQ(timeCode.gops, 2) << timeCode.Summary();
    EXPECT_EQ(timeCode.timeCodeMismatches, 2) << timeCode.Summary();
    EXPECT_FALSE(timeCode.Passed());

    // Time codes without their marker bit, which the syntax fixes at 1.
    std::string unmarked = tamo::test::ReadFileBytes(File("first.m2v"));
    for (size_t at = unmarked.find("\x00\x00\x01\xB8", 0, 4); at != std::string::npos;
         at = unmarked.find("\x00\x00\x01\xB8", at + 4, 4)) {
        unmarked[at + 5] = static_cast<char>(unmarked[at + 5] & ~0x08);
    }
    tamo::test::WriteFileBytes(File("unmarked.m2v"), unmarked);

    const DecoderBufferReport joined = CheckDecoderBuffer(File("joined.m2v"));
    EXPECT_FALSE(joined.sequenceHeadersAlike) << joined.Summary();
    EXPECT_FALSE(joined.Passed());

    const DecoderBufferReport noMarker = CheckDecoderBuffer(File("unmarked.m2v"));
    EXPECT_EQ(noMarker.badMarkers, 2) << noMarker.Summary();
    EXPECT_EQ(noMarker.timeCodeMismatches, 0) << noMarker.Summary();
    EXPECT_FALSE(noMarker.Passed());

    const DecoderBufferReport plain = CheckDecoderBuffer(File("second.m2v"));
    EXPECT_TRUE(plain.Passed()) << plain.Summary();
    EXPECT_EQ(plain.maxRate, 4000000);
    EXPECT_EQ(plain.bufferBits, 1835008);
    EXPECT_EQ(plain.pictures, 8);
    EXPECT_EQ(plain.gops, 2);

    // The same stream for a decoder with less buffer than it declares.
    const DecoderBufferReport small = CheckDecoderBuffer(File("second.m2v"), plain.largestPictureBits / 2);
    EXPECT_EQ(small.bufferBits, 1835008);
    EXPECT_EQ(small.replayedBits, plain.largestPictureBits / 2);
    EXPECT_GT(small.underflows, 0) << small.Summary();
    EXPECT_FALSE(small.Passed());
}

}  // namespace
