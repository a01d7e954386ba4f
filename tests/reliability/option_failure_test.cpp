// Opens whose options cannot all be set. This binary puts its own av_dict_set
// in front of FFmpeg's: it fails for one chosen key, as FFmpeg's does when
// memory runs out, and forwards every other call.
#include <dlfcn.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "api/TamoMakeMenu.h"
#include "base/result_codes.h"
#include "support/test_support.h"

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace {

const char* g_failingKey = nullptr;

}  // namespace

extern "C" int av_dict_set(AVDictionary** dictionary, const char* key, const char* value, int flags) {
    using Real = int (*)(AVDictionary**, const char*, const char*, int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "av_dict_set"));
    if (g_failingKey != nullptr && key != nullptr && std::strcmp(key, g_failingKey) == 0) {
        // FFmpeg's own frees a value it was handed to keep, then fails.
        if (flags & AV_DICT_DONT_STRDUP_VAL) av_free(const_cast<char*>(value));
        if (flags & AV_DICT_DONT_STRDUP_KEY) av_free(const_cast<char*>(key));
        return AVERROR(ENOMEM);
    }
    return real(dictionary, key, value, flags);
}

namespace tamo::test {
namespace {

struct FailingKey {
    explicit FailingKey(const char* key) { g_failingKey = key; }
    ~FailingKey() { g_failingKey = nullptr; }
};

class OptionFailure : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=blue:s=64x48 -frames:v 1 " + m_background));
        ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=64x48:r=25 -frames:v 5 -c:v mpeg4 " + m_video));
    }
    TempDir m_dir;
    std::string m_background = m_dir.File("bk.png");
    std::string m_video = m_dir.File("clip.avi");
};

// Each option every input open is given, the two that hold the open to
// local files by their plain names among them.
INSTANTIATE_TEST_SUITE_P(EveryOpenOption, OptionFailure,
                         ::testing::Values("protocol_whitelist", "pattern_type", "sample_rate", "channels"));

TEST_P(OptionFailure, TheOpenIsRefusedWithItsCode) {
    TAMO_HANDLE menu = TamoMakeMenu_Open();
    {
        FailingKey failing(GetParam());
        EXPECT_EQ(TamoMakeMenu_SetBkPicture(menu, m_background.c_str()), 0);
        EXPECT_EQ(TamoMakeMenu_GetLastError(menu), code::kBkOpenInput);
    }
    ASSERT_EQ(TamoMakeMenu_SetBkPicture(menu, m_background.c_str()), 1);
    {
        FailingKey failing(GetParam());
        int32_t number = 0;
        EXPECT_EQ(TamoMakeMenu_AddVideo(menu, m_video.c_str(), &number), 0);
        EXPECT_EQ(TamoMakeMenu_GetLastError(menu), code::kVideoOpenInput);
        EXPECT_EQ(number, 0);
    }
    int32_t number = 0;
    EXPECT_EQ(TamoMakeMenu_AddVideo(menu, m_video.c_str(), &number), 1);
    EXPECT_EQ(number, 1);
    TamoMakeMenu_Close(menu);
}

// The output file is opened with the file protocol only, and the header gets
// the multiplexer's packet size and rate; without them nothing is written.
TEST(OutputOptionFailure, TheOutputIsRefusedWithItsCode) {
    TempDir dir;
    const std::string background = dir.File("bk.png");
    const std::string video = dir.File("clip.avi");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=blue:s=64x48 -frames:v 1 " + background));
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=64x48:r=25 -frames:v 5 -c:v mpeg4 " + video));
    const struct {
        const char* key;
        ResultCode code;
    } cases[] = {{"protocol_whitelist", code::kOutFileOpen}, {"packetsize", code::kOutParameters},
                 {"muxrate", code::kOutParameters}};
    for (const auto& failure : cases) {
        SCOPED_TRACE(failure.key);
        TAMO_HANDLE menu = TamoMakeMenu_Open();
        int32_t number = 0;
        ASSERT_EQ(TamoMakeMenu_SetBkPicture(menu, background.c_str()), 1);
        ASSERT_EQ(TamoMakeMenu_AddVideo(menu, video.c_str(), &number), 1);
        TamoMakeMenu_SetVideoPos(menu, number, 0, 0, 32, 24);
        const std::string output = dir.File(std::string(failure.key) + ".mpg");
        TamoMakeMenu_SetOutputPath(menu, output.c_str());
        {
            FailingKey failing(failure.key);
            EXPECT_EQ(TamoMakeMenu_Make(menu), 0);
        }
        EXPECT_EQ(TamoMakeMenu_GetLastError(menu), failure.code);
        TamoMakeMenu_Close(menu);
    }
}

}  // namespace
}  // namespace tamo::test
