// How much of a file a deep start reads. This binary puts its own
// av_read_frame in front of FFmpeg's and counts the packets the library
// reads: a start reached by seeking reads about one group of pictures, one
// reached by decoding from the beginning reads the whole file before it.
#include <dlfcn.h>

#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "api/TamoMakeMenu.h"
#include "support/test_support.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

std::atomic<long> g_packetsRead{0};

}  // namespace

extern "C" int av_read_frame(AVFormatContext* format, AVPacket* packet) {
    using Real = int (*)(AVFormatContext*, AVPacket*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "av_read_frame"));
    ++g_packetsRead;
    return real(format, packet);
}

namespace tamo::test {
namespace {

TEST(StartReads, ADeepStartReadsAboutOneGroupOfPicturesNotTheFileBeforeIt) {
    struct Case {
        const char* file;
        const char* encoding;
    };
    // 60 s at 10 a second, a key picture every 5 s (50 pictures).
    const Case cases[] = {{"clip.avi", " -c:v mpeg4 -bf 0 -g 50 -q:v 4 "},
                          {"clip.mp4", " -c:v mpeg4 -bf 2 -g 50 -q:v 4 "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        const std::string background = dir.File("bk.png");
        const std::string clip = dir.File(c.file);
        ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=gray:s=64x48 -frames:v 1 " + background));
        ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=64x48:r=10:d=60" + std::string(c.encoding) + clip));
        TAMO_HANDLE menu = TamoMakeMenu_Open();
        ASSERT_NE(menu, nullptr);
        TamoMakeMenu_SetFrameSize(menu, 64, 48);
        ASSERT_EQ(TamoMakeMenu_SetBkPicture(menu, background.c_str()), 1);
        int32_t number = 0;
        ASSERT_EQ(TamoMakeMenu_AddVideo(menu, clip.c_str(), &number), 1);
        TamoMakeMenu_SetVideoPos(menu, number, 0, 0, 64, 48);
        // 59 s in, a menu of 1 s: the pictures from 59 s to 60 s.
        ASSERT_EQ(TamoMakeMenu_SetVideoStart(menu, number, 59000), 1);
        TamoMakeMenu_SetCutTime(menu, 0, 1);
        TamoMakeMenu_SetOutputPath(menu, dir.File("menu.mpg").c_str());
        g_packetsRead = 0;
        ASSERT_EQ(TamoMakeMenu_Make(menu), 1) << std::hex << TamoMakeMenu_GetLastError(menu);
        // The key picture at 55 s, up to 40 pictures dropped, the last 10
        // shown; a second seek further back may add one group. From the
        // beginning it would be all 600.
        EXPECT_LE(g_packetsRead.load(), 150);
        EXPECT_GE(g_packetsRead.load(), 10);
        TamoMakeMenu_Close(menu);
    }
}

}  // namespace
}  // namespace tamo::test
