// Menu videos: opened with a decoder on every audio and video stream, stored
// in the next slot and numbered from 1.
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "input/media_input.h"
#include "menu/menu_maker.h"
#include "base/result_codes.h"
#include "input/input_fixtures.h"
#include "input/script_file.h"
#include "support/test_support.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace {

using tamo::CMakeMenu;
using tamo::MediaInput;
using tamo::test::Ffmpeg;
using tamo::test::TempDir;
namespace code = tamo::code;

// Checks how a menu takes videos in: numbering, refusals with their result codes, the twenty-video
// limit, and sources read through a script. The fixture gives each test its own folder and a menu
// whose background is already set, because a video added before a background is refused. Tests
// make their media with Ffmpeg, add it, then look at the return value, LastError, VideoCount and,
// where the path taken matters, the captured trace. The menu is declared after the folder, so it
// is destroyed while the folder object still exists.
class AddVideo : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string background = m_dir.File("bk.png");
        ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=blue:s=32x24 -frames:v 1 " + background));
        ASSERT_EQ(m_menu.SetBkPicture(background.c_str()), 1);
    }
    // The path is appended last and unquoted, so arguments hold only inputs and options, and a
    // name may contain no spaces or quotes. A failed run is recorded with EXPECT, since ASSERT
    // cannot be used in a function that returns a value; the test then goes on with a path that
    // may not exist.
    std::string Make(const std::string& name, const std::string& arguments) {
        const std::string path = m_dir.File(name);
        EXPECT_TRUE(Ffmpeg(arguments + " " + path)) << arguments;
        return path;
    }
    TempDir m_dir;
    CMakeMenu m_menu;
};

// Reads the input's video until a picture comes out; its size, or 0x0.
std::pair<int, int> FirstPictureSize(const MediaInput& constInput) {
    // Video() hands its input out as const, but reading moves the input forward, so the cast is
    // needed.
    MediaInput& input = const_cast<MediaInput&>(constInput);
    tamo::FramePtr picture(av_frame_alloc());
    // The bound keeps an input that yields neither a picture nor its end from hanging the test; it
    // then counts as 0x0.
    for (int step = 0; step < 1000; ++step) {
        switch (input.NextVideoStep(picture.get())) {
        case MediaInput::Step::Picture: return {picture->width, picture->height};
        case MediaInput::Step::EndOfInput: return {0, 0};
        default: break;
        }
    }
    return {0, 0};
}

TEST_F(AddVideo, OrdinaryFilesAreNumberedInOrder) {
    // The three clips differ in size, so the size of a decoded picture tells which file a slot
    // really holds. Only the first has sound, which gives it the two streams checked below.
    const std::string files[] = {
        Make("a.avi", "-f lavfi -i testsrc=s=32x24:r=5:d=1 -f lavfi -i sine=d=1 -c:v mpeg4 -c:a mp2"),
        Make("b.mp4", "-f lavfi -i testsrc=s=48x32:r=5:d=1 -c:v mpeg4"),
        Make("c.mpg", "-f lavfi -i testsrc=s=64x48:r=25:d=1 -c:v mpeg1video"),
    };
    const std::pair<int, int> sizes[] = {{32, 24}, {48, 32}, {64, 48}};
    for (int n = 1; n <= 3; ++n) {
        // A number AddVideo never hands out, so the check below also proves that the variable was
        // written.
        int32_t number = -7;
        ASSERT_EQ(m_menu.AddVideo(files[n - 1].c_str(), &number), 1) << files[n - 1] << std::hex << " "
                                                                       << m_menu.LastError();
        EXPECT_EQ(number, n);
        EXPECT_EQ(m_menu.VideoCount(), static_cast<uint32_t>(n));
    }
    EXPECT_EQ(m_menu.LastError(), 0u);
    const MediaInput* first = m_menu.Video(1);
    ASSERT_EQ(first->StreamCount(), 2u);
    for (unsigned stream = 0; stream < 2; ++stream) EXPECT_NE(first->Decoder(stream), nullptr) << stream;
    // Pictures are read only after all three files were added, so an earlier input must survive
    // later additions. Videos count from 1 and the array from 0: video 2 is compared with
    // sizes[1], 48x32.
    for (unsigned n = 1; n <= 3; ++n) EXPECT_EQ(FirstPictureSize(*m_menu.Video(n)), sizes[n - 1]) << n;
}

TEST_F(AddVideo, NullNumberPointerStillAddsTheVideo) {
    const std::string clip = Make("clip.avi", "-f lavfi -i testsrc=s=32x24:r=5:d=1 -c:v mpeg4");
    EXPECT_EQ(m_menu.AddVideo(clip.c_str(), nullptr), 1);
    EXPECT_EQ(m_menu.VideoCount(), 1u);
}

TEST_F(AddVideo, RefusedFilesLeaveNothingBehind) {
    const std::string empty = m_dir.File("empty.avi");
    tamo::test::WriteFileBytes(empty, "");
    const std::string folder = m_dir.File("folder.avi");
    ASSERT_EQ(tamo::test::RunCommand("mkdir " + folder), 0);
    // The content is a proper AVI file, so only the missing extension can cause the refusal.
    // Without a dot in the name ffmpeg cannot choose a container, hence -f avi.
    const std::string noExtension = Make("clip", "-f lavfi -i testsrc=s=32x24:r=5:d=1 -c:v mpeg4 -f avi");
    const std::string garbage = m_dir.File("garbage.avi");
    tamo::test::WriteFileBytes(garbage, std::string(300, 'x'));
    const std::string unknownAudio = m_dir.File("unknown-audio.avi");
    ASSERT_TRUE(tamo::test::MakeAviWithUnknownAudio(unknownAudio));
    // Filler like that of garbage.avi, but the .amv extension leads to another reader, and so to a
    // different code.
    const std::string notRiff = m_dir.File("clip.amv");
    tamo::test::WriteFileBytes(notRiff, std::string(400, 'x'));

    struct Case { std::string path; tamo::ResultCode code; };
    const Case cases[] = {
        {m_dir.File("missing.avi"), code::kVideoMissingOrEmpty},
        {empty, code::kVideoMissingOrEmpty},
        {folder, code::kVideoMissingOrEmpty},
        {noExtension, code::kVideoNoExtension},
        {garbage, code::kVideoOpenInput},
        {unknownAudio, code::kVideoNoAudioDecoder},
        {notRiff, code::kAmvReadHeader},
    };
    // All cases run on one menu, so a slot kept by any refusal would show in the count. The number
    // must stay at -7: a refused call does not write through the pointer.
    for (const Case& c : cases) {
        int32_t number = -7;
        EXPECT_EQ(m_menu.AddVideo(c.path.c_str(), &number), 0) << c.path;
        EXPECT_EQ(m_menu.LastError(), c.code) << c.path << std::hex << " got " << m_menu.LastError();
        EXPECT_EQ(number, -7) << c.path;
        EXPECT_EQ(m_menu.VideoCount(), 0u);
    }
    EXPECT_EQ(m_menu.AddVideo(nullptr, nullptr), 0);
    EXPECT_EQ(m_menu.LastError(), code::kVideoPathNull);
}

// A direct file needs no video stream, unlike the RealMedia input further down, which is refused
// for lacking one.
TEST_F(AddVideo, AudioOnlyFileIsAccepted) {
    const std::string tone = Make("tone.wav", "-f lavfi -i sine=d=1");
    EXPECT_EQ(m_menu.AddVideo(tone.c_str(), nullptr), 1);
    EXPECT_NE(m_menu.Video(1)->Decoder(0), nullptr);
}

TEST_F(AddVideo, ExtensionIsLowerCasedAndTraced) {
    const std::string clip = Make("CLIP.Avi", "-f lavfi -i testsrc=s=32x24:r=5:d=1 -c:v mpeg4");
    // The path keeps its capitals in the trace even after the lower-cased ".avi"; only the
    // extension text is changed. The length is in microseconds: five frames at 5 a second give
    // 1000000, shown as 00:00:01.0.
    const std::string trace = tamo::test::CaptureTrace([&] { EXPECT_EQ(m_menu.AddVideo(clip.c_str(), nullptr), 1); });
    EXPECT_TRUE(tamo::test::AppearInOrder(trace, {clip, ".avi", clip, "ic->nb_streams = 1",
                                                  "SetInputPath...........during --1000000 ---    00:00:01.0",
                                                  "AddVideo..............out"}));
}

TEST_F(AddVideo, TwentyFirstVideoIsRefusedWithNothingChanged) {
    // One clip of two frames serves for all twenty slots, as the same file may be added repeatedly
    // and gets a new number each time.
    const std::string clip = Make("clip.avi", "-f lavfi -i testsrc=s=32x24:r=5:d=0.4 -c:v mpeg4");
    for (int n = 1; n <= 20; ++n) {
        int32_t number = 0;
        ASSERT_EQ(m_menu.AddVideo(clip.c_str(), &number), 1) << n;
        EXPECT_EQ(number, n);
    }
    // The order is top, left, width, height, so left is 8 and width 16. Set before the refused
    // call, these values would reveal a write into the last slot.
    ASSERT_EQ(m_menu.SetVideoPos(20, 4, 8, 16, 12), 1);
    const MediaInput* twentieth = m_menu.Video(20);
    int32_t number = -7;
    EXPECT_EQ(m_menu.AddVideo(clip.c_str(), &number), 0);
    EXPECT_EQ(m_menu.LastError(), code::kVideoTooMany);
    EXPECT_EQ(number, -7);
    EXPECT_EQ(m_menu.VideoCount(), 20u);
    // The same pointer as before shows that the last input was not replaced by the refused one.
    EXPECT_EQ(m_menu.Video(20), twentieth);
    EXPECT_EQ(m_menu.Rect(20).width, 16);
    EXPECT_EQ(m_menu.Rect(20).left, 8);
}

// A source read through a script that lasts exactly ten seconds is what a
// failing script delivers: the object's first one is opened again after a
// pause, then refused; every later one is refused at once.
TEST_F(AddVideo, TenSecondScriptSourcesAreRetriedOnceInTheObjectsLife) {
    const std::string broken = m_dir.File("broken.avs");
    tamo::test::WriteFileBytes(broken, "not a script this library writes");
    auto start = std::chrono::steady_clock::now();
    std::string trace = tamo::test::CaptureTrace([&] { EXPECT_EQ(m_menu.AddVideo(broken.c_str(), nullptr), 0); });
    // The lower bound proves the pause before the second opening.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_EQ(m_menu.LastError(), code::kVideoTenSecondSource);
    EXPECT_EQ(m_menu.Progress(), 100);
    EXPECT_TRUE(m_menu.ScriptRetried());
    EXPECT_EQ(m_menu.VideoCount(), 0u);
    // The later searches start from this position, so a stream line written by the first opening
    // cannot pass for that of the second.
    const size_t one = trace.find("SetInputPath......avs....fail....one");
    ASSERT_NE(one, std::string::npos) << trace;
    EXPECT_NE(trace.find("ic->nb_streams = ", one), std::string::npos) << "opened a second time\n" << trace;
    EXPECT_NE(trace.find("SetInputPath......avs....fail....two", one), std::string::npos) << trace;
    EXPECT_NE(trace.find("during --10000000 ---    00:00:10.0"), std::string::npos) << trace;

    start = std::chrono::steady_clock::now();
    trace = tamo::test::CaptureTrace([&] { EXPECT_EQ(m_menu.AddVideo(broken.c_str(), nullptr), 0); });
    // The limit lies below the two seconds of the pause, so a repeated pause would fail here while
    // a slow machine still has room.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500)) << "no second pause";
    EXPECT_EQ(m_menu.LastError(), code::kVideoTenSecondSource);
    EXPECT_EQ(trace.find("SetInputPath......avs....fail....one"), std::string::npos) << trace;

    // A file read directly may last ten seconds, also after the retry was used.
    const std::string tenSeconds = Make("ten.avi", "-f lavfi -i color=s=32x24:r=1:d=10 -c:v mpeg4");
    EXPECT_EQ(m_menu.AddVideo(tenSeconds.c_str(), nullptr), 1) << std::hex << m_menu.LastError();
}

// Ten-second clips are common: a file read directly is taken at once,
// whatever its length, and an AMV file whose header says ten seconds too.
TEST_F(AddVideo, TenSecondFilesReadDirectlyAreTakenAtOnce) {
    const char* const kinds[][2] = {{"ten.mp4", "-c:v libx264"}, {"ten.mkv", "-c:v libx264"},
                                    {"ten.webm", "-c:v libvpx"}, {"ten.avi", "-c:v mpeg4"}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind[0]);
        const std::string clip = Make(kind[0], std::string("-f lavfi -i color=s=32x24:r=25:d=10 ") + kind[1]);
        const auto start = std::chrono::steady_clock::now();
        const std::string trace =
            tamo::test::CaptureTrace([&] { EXPECT_EQ(m_menu.AddVideo(clip.c_str(), nullptr), 1) << std::hex << m_menu.LastError(); });
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500)) << "no pause";
        // Proves that the clip has exactly the length refused for scripts; a clip slightly longer
        // or shorter would pass without testing anything.
        EXPECT_NE(trace.find("during --10000000 ---    00:00:10.0"), std::string::npos) << trace;
        EXPECT_EQ(trace.find("SetInputPath......avs....fail"), std::string::npos) << trace;
    }
    const std::string amv = m_dir.File("ten.amv");
    ASSERT_TRUE(tamo::test::MakeAmv(amv, 1));
    tamo::test::PatchAmvLength(amv, 10, 0, 0, 0);
    EXPECT_EQ(m_menu.AddVideo(amv.c_str(), nullptr), 1) << std::hex << m_menu.LastError();
    // The same menu took all five files, four clips and the AMV, without using up its single
    // retry.
    EXPECT_FALSE(m_menu.ScriptRetried());
    EXPECT_EQ(m_menu.VideoCount(), 5u);
}

// A file name without "." in a folder whose name has one: the folder's "."
// gives the extension text ".rm/intro", so the file goes through its script.
TEST_F(AddVideo, DotInAFolderNameMakesARealMediaFile) {
    tamo::test::ScopedScriptFolder scripts(m_dir.Path());
    ASSERT_EQ(tamo::test::RunCommand("mkdir " + m_dir.File("Menu.rm")), 0);
    const std::string clip = Make("Menu.rm/intro", "-f lavfi -i testsrc=s=32x32:r=5:d=1 -c:v rv10 -f rm");
    const std::string script = m_dir.File("tmp.avs");
    const std::string trace = tamo::test::CaptureTrace([&] { EXPECT_EQ(m_menu.AddVideo(clip.c_str(), nullptr), 1); });
    // The script file ends with a zero byte after its text. It is still there after a successful
    // add, whereas a refused input's script is removed.
    EXPECT_EQ(tamo::test::ReadFileBytes(script), tamo::test::ExpectedScriptText(clip) + '\0');
    // The extension text and the path stand side by side in the trace. First comes the clip with
    // ".rm/intro", then the script with ".avs", because the script is opened as an input in its
    // turn.
    const size_t direct = trace.find(".rm/intro" + clip);
    ASSERT_NE(direct, std::string::npos) << trace;
    EXPECT_NE(trace.find(".avs" + script, direct), std::string::npos) << "then the script is opened\n" << trace;
}

// The host's scripts go beside its executable: a copy of a small host is run
// from this test's folder. The script of a refused input goes with it.
TEST_F(AddVideo, AllAudioRealMediaIsRefusedAfterItsScriptWasWritten) {
    const std::string host = m_dir.File(tamo::test::ExecutableName("host"));
    std::filesystem::copy_file(TAMO_ADD_VIDEO_HOST, host);
    const std::string background = m_dir.File("bk.png");
    const std::string audio = Make("sound.rmvb", "-f lavfi -i sine=d=1 -c:a ac3 -f rm");
    const std::string result = m_dir.File("result.txt");
    ASSERT_EQ(tamo::test::RunProgram(host, {background, audio}, result), 0);
    // The host prints the background's result, the video's result and the last code: the
    // background was taken and the video refused.
    EXPECT_EQ(tamo::test::ReadFileBytes(result), "1 0 0x0195b001\n");
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("tmp.avs")));

    // Here, with the trace on: the script was written, whole, where it belongs.
    tamo::test::ScopedScriptFolder scripts(m_dir.Path());
    // The script is gone once the call returns, so its text can be checked only in the trace.
    const std::string traced = tamo::test::CaptureTrace([&] { EXPECT_EQ(m_menu.AddVideo(audio.c_str(), nullptr), 0); });
    EXPECT_EQ(m_menu.LastError(), code::kVideoRealMediaNoVideo);
    EXPECT_TRUE(tamo::test::AppearInOrder(
        traced, {".rmvb", "DirectShowSource(\"" + audio + "\",fps=29.97,convertfps=true)"}));
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("tmp.avs")));
}

#ifndef _WIN32
// Names that Windows allows in no file name.
TEST_F(AddVideo, PathUnsafeForAScriptIsRefusedBeforeAnyScript) {
    tamo::test::ScopedScriptFolder scripts(m_dir.Path());
    // The path is written between double quotes in the script, where a quote would end the string
    // early and a line break would split it. Each name pairs one such character with an extension
    // that goes through a script.
    for (const char* name : {"say \"hi\".pmp", "two\nlines.rm", "tab\there.rmvb"}) {
        const std::string path = m_dir.File(name);
        // Make passes its path unquoted, so ffmpeg is called directly here, with single quotes to
        // keep the shell from interpreting these characters.
        ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i testsrc=s=32x32:r=5:d=1 -c:v rv10 -f rm '" + path + "'"));
        EXPECT_EQ(m_menu.AddVideo(path.c_str(), nullptr), 0) << name;
        EXPECT_EQ(m_menu.LastError(), code::kVideoPathUnsafeForScript) << name;
        // The command test -e exits with 1 when the file does not exist, so this asserts that no
        // script was left.
        EXPECT_EQ(tamo::test::RunCommand("test -e " + m_dir.File("tmp.avs")), 1) << name;
    }
}
#endif

}  // namespace
