// Broken, empty, garbage and mislabelled files under every extension that is
// opened its own way, and pictures whose headers claim huge sizes, as
// background and as menu video: each gives its code, or a menu that decodes.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "bad_input/bad_input_fixture.h"
#include "support/decoded_video.h"

namespace {

using namespace tamo::test;
namespace code = tamo::code;
using tamo::ResultCode;

struct FileCase {
    const char* name;
    Role role;
    const char* extension;
    Content content;
    ResultCode code;  // kNoCode when the call succeeds
    Outcome outcome;
};

std::ostream& operator<<(std::ostream& out, const FileCase& c) { return out << c.name; }

const FileCase kFileCases[] = {
    // Ordinary video files.
    {"VideoAviZeroBytes", Role::Video, ".avi", Content::ZeroBytes, code::kVideoMissingOrEmpty, kRefused},
    {"VideoAviGarbage", Role::Video, ".avi", Content::Garbage, code::kVideoOpenInput, kRefused},
    {"VideoAviCutInHeader", Role::Video, ".avi", Content::CutInHeader, code::kVideoOpenInput, kRefused},
    {"VideoAviCutInData", Role::Video, ".avi", Content::CutInData, kNoCode, Outcome::Frames},
    // A sound file is a video without pictures: the menu has none either.
    {"VideoAviMislabelled", Role::Video, ".avi", Content::Mislabelled, kNoCode, Outcome::Empty},
    {"VideoMpgCutInHeader", Role::Video, ".mpg", Content::CutInHeader, code::kVideoOpenInput, kRefused},
    {"VideoMpgCutInData", Role::Video, ".mpg", Content::CutInData, kNoCode, Outcome::Frames},
    // AMV files, read with the AVI demuxer forced.
    {"VideoAmvZeroBytes", Role::Video, ".amv", Content::ZeroBytes, code::kVideoMissingOrEmpty, kRefused},
    {"VideoAmvGarbage", Role::Video, ".amv", Content::Garbage, code::kAmvReadHeader, kRefused},
    {"VideoAmvCutInHeader", Role::Video, ".amv", Content::CutInHeader, code::kAmvReadHeader, kRefused},
    {"VideoAmvCutInData", Role::Video, ".amv", Content::CutInData, kNoCode, Outcome::Frames},
    {"VideoAmvMislabelled", Role::Video, ".amv", Content::Mislabelled, code::kAmvReadHeader, kRefused},
    // RealMedia: opened directly, then through the script.
    {"VideoRmZeroBytes", Role::Video, ".rm", Content::ZeroBytes, code::kVideoMissingOrEmpty, kRefused},
    {"VideoRmGarbage", Role::Video, ".rm", Content::Garbage, code::kVideoOpenInput, kRefused},
    {"VideoRmCutInHeader", Role::Video, ".rm", Content::CutInHeader, code::kVideoOpenInput, kRefused},
    {"VideoRmCutInData", Role::Video, ".rm", Content::CutInData, kNoCode, Outcome::Frames},
    {"VideoRmMislabelled", Role::Video, ".rm", Content::Mislabelled, code::kVideoRealMediaNoVideo, kRefused},
    {"VideoRmvbGarbage", Role::Video, ".rmvb", Content::Garbage, code::kVideoOpenInput, kRefused},
    {"VideoRmvbCutInData", Role::Video, ".rmvb", Content::CutInData, kNoCode, Outcome::Frames},
    {"VideoRmvbMislabelled", Role::Video, ".rmvb", Content::Mislabelled, code::kVideoRealMediaNoVideo,
     kRefused},
    // .pmp files go through their script at once: what the script cannot
    // load is a ten-second clip, refused after the retry.
    {"VideoPmpZeroBytes", Role::Video, ".pmp", Content::ZeroBytes, code::kVideoMissingOrEmpty, kRefused},
    {"VideoPmpGarbage", Role::Video, ".pmp", Content::Garbage, code::kVideoTenSecondSource, kRefused},
    {"VideoPmpCutInData", Role::Video, ".pmp", Content::CutInData, kNoCode, Outcome::Frames},
    {"VideoPmpMislabelled", Role::Video, ".pmp", Content::Mislabelled, code::kVideoTenSecondSource, kRefused},
    // The script's clip decodes inside its own graph: the probe of the file
    // under it holds the pixel limit.
    {"VideoPmpOverPixelLimit", Role::Video, ".pmp", Content::OverLimitY4m, code::kVideoTenSecondSource, kRefused},
    // Scripts handed in by the host: anything but the one form the library
    // writes is the ten-second clip.
    {"VideoAvsZeroBytes", Role::Video, ".avs", Content::ZeroBytes, code::kVideoMissingOrEmpty, kRefused},
    {"VideoAvsGarbage", Role::Video, ".avs", Content::Garbage, code::kVideoTenSecondSource, kRefused},
    {"VideoAvsCutInData", Role::Video, ".avs", Content::CutInData, code::kVideoTenSecondSource, kRefused},
    {"VideoAvsMislabelled", Role::Video, ".avs", Content::Mislabelled, code::kVideoTenSecondSource, kRefused},
    // A picture claiming a size no decoder allocates: no picture ever comes.
    {"VideoPngHuge", Role::Video, ".png", Content::HugePng, kNoCode, Outcome::Empty},

    // Background pictures.
    {"BkPngZeroBytes", Role::Background, ".png", Content::ZeroBytes, code::kBkOpenInput, kRefused},
    {"BkPngGarbage", Role::Background, ".png", Content::Garbage, code::kBkFirstDecode, kRefused},
    {"BkPngCutInHeader", Role::Background, ".png", Content::CutInHeader, code::kBkFirstDecode, kRefused},
    {"BkPngCutInData", Role::Background, ".png", Content::CutInData, code::kBkFirstDecode, kRefused},
    {"BkPngMislabelled", Role::Background, ".png", Content::Mislabelled, code::kBkNoVideoStream, kRefused},
    {"BkPngHuge", Role::Background, ".png", Content::HugePng, code::kBkFirstDecode, kRefused},
    {"BkBmpHuge", Role::Background, ".bmp", Content::HugeBmp, code::kBkFirstDecode, kRefused},
    {"BkPgmHuge", Role::Background, ".pgm", Content::HugePgm, code::kBkFirstRead, kRefused},
    {"BkJpgHuge", Role::Background, ".jpg", Content::HugeJpeg, code::kBkFirstDecode, kRefused},
    {"BkPngBigCut", Role::Background, ".png", Content::BigPngCut, code::kBkFirstDecode, kRefused},
    {"BkAviCutInHeader", Role::Background, ".avi", Content::CutInHeader, code::kBkOpenInput, kRefused},
    {"BkAviCutInData", Role::Background, ".avi", Content::CutInData, kNoCode, Outcome::Frames},
    {"BkAviGarbage", Role::Background, ".avi", Content::Garbage, code::kBkOpenInput, kRefused},
    {"BkAmvGarbage", Role::Background, ".amv", Content::Garbage, code::kBkOpenInput, kRefused},
    {"BkAmvCutInData", Role::Background, ".amv", Content::CutInData, kNoCode, Outcome::Frames},
    // Backgrounds of these kinds are always read through a script.
    {"BkRmZeroBytes", Role::Background, ".rm", Content::ZeroBytes, code::kBkTenSecondSource, kRefused},
    {"BkRmGarbage", Role::Background, ".rm", Content::Garbage, code::kBkTenSecondSource, kRefused},
    {"BkRmCutInData", Role::Background, ".rm", Content::CutInData, kNoCode, Outcome::Frames},
    {"BkRmvbMislabelled", Role::Background, ".rmvb", Content::Mislabelled, code::kBkTenSecondSource, kRefused},
    {"BkPmpGarbage", Role::Background, ".pmp", Content::Garbage, code::kBkTenSecondSource, kRefused},
    {"BkPmpOverPixelLimit", Role::Background, ".pmp", Content::OverLimitY4m, code::kBkTenSecondSource, kRefused},
    {"BkAvsZeroBytes", Role::Background, ".avs", Content::ZeroBytes, code::kBkTenSecondSource, kRefused},
    {"BkAvsGarbage", Role::Background, ".avs", Content::Garbage, code::kBkTenSecondSource, kRefused},
};

// The picture size of the good file of an extension.
void GoodSize(const std::string& extension, int& width, int& height) {
    width = extension == ".amv" ? 160 : 64;
    height = extension == ".amv" ? 120 : 48;
}

class FileContents : public BadInput, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FileContents, GiveTheirCodeOrAMenuThatDecodes) {
    const FileCase& c = GetParam();
    const std::string path = m_dir.File(std::string("input") + c.extension);
    WriteFileBytes(path, ContentBytes(c.content, c.extension, m_sources));
    ASSERT_TRUE(Exists(path));

    int32_t number = -7;
    int32_t result = 0;
    if (c.role == Role::Background) {
        result = TamoMakeMenu_SetBkPicture(Menu(), path.c_str());
    } else {
        SetGoodBackground();
        result = TamoMakeMenu_AddVideo(Menu(), path.c_str(), &number);
    }
    EXPECT_EQ(result, c.outcome == kRefused ? 0 : 1);
    EXPECT_EQ(LastError(), c.code) << std::hex << LastError();
    if (result == 0) {
        EXPECT_EQ(number, -7) << "a refused video has no number";
        // A refused background leaves none: Make says so.
        if (c.role == Role::Background) {
            EXPECT_EQ(TamoMakeMenu_Make(Menu()), 0);
            EXPECT_EQ(LastError(), code::kOutNoBackground);
        }
        return;
    }
    const std::string output = m_dir.File("menu.mpg");
    SetShortMenu(output);
    int width = 64;
    int height = 48;
    if (c.role == Role::Background) {
        GoodSize(c.extension, width, height);
        AddGoodVideo();
    } else {
        ASSERT_EQ(number, 1);
        ASSERT_EQ(TamoMakeMenu_SetVideoPos(Menu(), 1, 8, 8, 32, 24), 1);
    }
    if (c.outcome == Outcome::Frames) {
        ExpectMenuDecodesBack(output, width, height);
        return;
    }
    ASSERT_EQ(TamoMakeMenu_Make(Menu()), 1) << std::hex << LastError();
    EXPECT_EQ(LastError(), kNoCode);
    EXPECT_TRUE(Exists(output));
    EXPECT_TRUE(DecodeVideoFile(output).frames.empty());
}

INSTANTIATE_TEST_SUITE_P(BadInput, FileContents, ::testing::ValuesIn(kFileCases), CaseName<FileCase>);

// The peak resident memory of this process in kB (VmHWM), or -1.
long PeakResidentKb() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    long peak = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) peak = std::strtol(line + 6, nullptr, 10);
    }
    std::fclose(status);
    return peak;
}

// Runs work in a child process and gives how far its peak resident memory
// rose above where it started, in MB; -1 when the child did not report.
long PeakGrowthMbInChild(const std::function<void()>& work) {
    int channel[2];
    if (pipe(channel) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const long before = PeakResidentKb();
        work();
        const long growth = (PeakResidentKb() - before) / 1024;
        const ssize_t written = write(channel[1], &growth, sizeof growth);
        _exit(written == sizeof growth ? 0 : 1);
    }
    close(channel[1]);
    long growth = -1;
    if (read(channel[0], &growth, sizeof growth) != sizeof growth) growth = -1;
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return growth;
}

// A few bytes declaring a picture of 2 GB are refused at the header, cheaply,
// as background (the decode step's code), as a background read through a
// script (which then gives the ten-second clip) and as menu video (no picture).
TEST_F(BadInput, APictureDeclaringTwoGigabytesIsRefusedCheaply) {
    const std::string path = m_dir.File("bomb.png");
    WriteFileBytes(path, ContentBytes(Content::DeepPngBomb, ".png", m_sources));
    const std::string scripted = m_dir.File("bomb.pmp");
    WriteFileBytes(scripted, ContentBytes(Content::DeepPngBomb, ".png", m_sources));
    SetGoodBackground();
    const std::string output = m_dir.File("menu.mpg");
    const long growthMb = PeakGrowthMbInChild([&] {
        TAMO_HANDLE menu = TamoMakeMenu_Open();
        const int background = TamoMakeMenu_SetBkPicture(menu, path.c_str());
        const uint32_t backgroundCode = TamoMakeMenu_GetLastError(menu);
        TamoMakeMenu_Close(menu);
        if (background != 0 || backgroundCode != code::kBkFirstDecode) _exit(2);
        menu = TamoMakeMenu_Open();
        const int viaScript = TamoMakeMenu_SetBkPicture(menu, scripted.c_str());
        const uint32_t viaScriptCode = TamoMakeMenu_GetLastError(menu);
        TamoMakeMenu_Close(menu);
        if (viaScript != 0 || viaScriptCode != code::kBkTenSecondSource) _exit(5);
        int32_t number = 0;
        if (TamoMakeMenu_AddVideo(Menu(), path.c_str(), &number) != 1) _exit(3);
        TamoMakeMenu_SetVideoPos(Menu(), number, 0, 0, 32, 24);
        SetShortMenu(output);
        if (TamoMakeMenu_Make(Menu()) != 1) _exit(4);
    });
    EXPECT_GE(growthMb, 0) << "the child failed its checks or did not report";
    EXPECT_LT(growthMb, 300);
    EXPECT_TRUE(DecodeVideoFile(output).frames.empty());
}

}  // namespace
