// Bad input through the exported functions: broken, empty, garbage and
// mislabelled files under every extension that is opened its own way,
// pictures claiming huge sizes, hostile paths, odd rectangles and outputs
// that cannot be written. Each case names the call and the result code it
// must give; a call that succeeds must lead to a menu that decodes back.
#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <string>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/crc.h>
}

#include "api/TamoMakeMenu.h"
#include "input/input_fixtures.h"
#include "input/script_file.h"
#include "menu/result_codes.h"
#include "support/decoded_video.h"
#include "support/test_support.h"

namespace {

using tamo::ResultCode;
using tamo::test::DecodedVideo;
using tamo::test::DecodeVideoFile;
using tamo::test::Ffmpeg;
using tamo::test::Pixels;
using tamo::test::ReadFileBytes;
using tamo::test::TempDir;
using tamo::test::WriteFileBytes;
namespace code = tamo::code;

constexpr ResultCode kNoCode = 0;

struct HandleCloser {
    void operator()(void* handle) const { TamoMakeMenu_Close(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

bool Exists(const std::string& path) {
    struct stat entry {};
    return lstat(path.c_str(), &entry) == 0;
}

// Every name below a folder, one a line, sorted: what a case left on disk.
std::string Listing(const std::string& folder) {
    const std::string list = folder + ".listing";
    tamo::test::RunCommand("cd '" + folder + "' && find . | sort > '" + list + "'");
    std::string text = ReadFileBytes(list);
    std::remove(list.c_str());
    return text;
}

// ---------------------------------------------------------------------------
// Files

// The media files the cases start from, each made once per test on demand.
class Sources {
public:
    explicit Sources(const TempDir& dir) : m_dir(dir) {}

    // A good file of the kind its extension names: 64x48 pictures at 10 a
    // second for one second where it is a video.
    std::string Good(const std::string& extension) {
        if (extension == ".amv") return Made("good.amv", [](const std::string& path) {
            return tamo::test::MakeAmv(path, 1);
        });
        if (extension == ".rm" || extension == ".rmvb") return Made("good.rm", [](const std::string& path) {
            return Ffmpeg("-f lavfi -i testsrc=s=64x48:r=10:d=1 -c:v rv10 -f rm " + path);
        });
        if (extension == ".mpg") return Made("good.mpg", [](const std::string& path) {
            return Ffmpeg("-f lavfi -i testsrc=s=64x48:r=25:d=1 -c:v mpeg1video " + path);
        });
        if (extension == ".png") return Made("good.png", [](const std::string& path) {
            return Ffmpeg("-f lavfi -i color=c=blue:s=64x48 -frames:v 1 " + path);
        });
        if (extension == ".jpg") return Made("good.jpg", [](const std::string& path) {
            return Ffmpeg("-f lavfi -i color=c=blue:s=64x48 -frames:v 1 " + path);
        });
        if (extension == ".wav") return Made("good.wav", [](const std::string& path) {
            return Ffmpeg("-f lavfi -i sine=d=1 " + path);
        });
        if (extension == ".avs") {
            const std::string script = m_dir.File("good-script.avs");
            if (!Exists(script)) WriteFileBytes(script, tamo::ScriptText(Good(".avi")) + '\0');
            return script;
        }
        // .avi, and .pmp, which the library reads through its script whatever it holds.
        return Made("good.avi", [](const std::string& path) {
            return Ffmpeg("-f lavfi -i testsrc=s=64x48:r=10:d=1 -c:v mpeg4 -bf 0 " + path);
        });
    }

    // Five pictures of one colour, 32x32 at 25 a second.
    std::string Solid(const std::string& colour) {
        return Made(colour + ".avi", [&colour](const std::string& path) {
            return Ffmpeg("-f lavfi -i color=c=" + colour + ":s=32x32:r=25 -frames:v 5 -c:v mpeg4 -bf 0 -q:v 2 " +
                          path);
        });
    }

private:
    template <typename Maker>
    std::string Made(const std::string& name, Maker maker) {
        const std::string path = m_dir.File(name);
        if (!Exists(path)) {
            EXPECT_TRUE(maker(path)) << name;
        }
        return path;
    }

    const TempDir& m_dir;
};

enum class Content {
    Good,
    ZeroBytes,
    Garbage,      // 4 KiB of pseudo-random bytes
    CutInHeader,  // the first 32 bytes of a good file
    CutInData,    // the first three quarters of a good file, past its header
    Mislabelled,  // a sound file (RIFF WAVE) under the extension
    HugePng,      // headers claiming 60000 x 60000 pictures, with a few bytes of data
    HugeBmp,
    HugePgm,
    HugeJpeg,
    BigPngCut,    // a claim FFmpeg accepts (8000 x 8000), with the data cut short
};

std::string Garbage() {
    std::string bytes(4096, '\0');
    uint32_t state = 0x2545F491;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

std::string Big32(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

std::string Little(uint32_t value, int bytes) {
    std::string text;
    for (int i = 0; i < bytes; ++i) text += static_cast<char>(value >> (8 * i));
    return text;
}

std::string PngChunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const uint32_t crc = av_crc(av_crc_get_table(AV_CRC_32_IEEE_LE), 0xFFFFFFFFu,
                                reinterpret_cast<const uint8_t*>(body.data()), body.size()) ^ 0xFFFFFFFFu;
    return Big32(static_cast<uint32_t>(data.size())) + body + Big32(crc);
}

// An RGB PNG of the given size whose picture data is a short, valid zlib
// stream of a few zero bytes.
std::string PngClaiming(uint32_t width, uint32_t height) {
    const std::string header = Big32(width) + Big32(height) + std::string("\x08\x02\x00\x00\x00", 5);
    const std::string fewZeros("\x78\x9c\x63\x60\x00\x00\x00\x02\x00\x01", 10);
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", fewZeros) +
           PngChunk("IEND", "");
}

std::string BmpClaiming(uint32_t width, uint32_t height) {
    const std::string info = Little(40, 4) + Little(width, 4) + Little(height, 4) + Little(1, 2) +
                             Little(24, 2) + std::string(24, '\0');
    return "BM" + Little(54 + 64, 4) + Little(0, 4) + Little(54, 4) + info + std::string(64, '\x7f');
}

// A good JPEG whose frame header is patched to claim 65000 x 65000.
std::string JpegClaimingHuge(const std::string& goodJpeg) {
    std::string bytes = ReadFileBytes(goodJpeg);
    const size_t frame = bytes.find("\xff\xc0");
    if (frame == std::string::npos || frame + 9 > bytes.size()) return bytes;
    bytes.replace(frame + 5, 4, "\xfd\xe8\xfd\xe8");
    return bytes;
}

std::string ContentBytes(Content content, const std::string& extension, Sources& sources) {
    switch (content) {
    case Content::Good: return ReadFileBytes(sources.Good(extension));
    case Content::ZeroBytes: return {};
    case Content::Garbage: return Garbage();
    case Content::CutInHeader: return ReadFileBytes(sources.Good(extension)).substr(0, 32);
    case Content::CutInData: {
        const std::string bytes = ReadFileBytes(sources.Good(extension));
        return bytes.substr(0, bytes.size() * 3 / 4);
    }
    case Content::Mislabelled: return ReadFileBytes(sources.Good(".wav"));
    case Content::HugePng: return PngClaiming(60000, 60000);
    case Content::HugeBmp: return BmpClaiming(60000, 60000);
    case Content::HugePgm: return "P5\n60000 60000\n255\n" + std::string(64, '\x7f');
    case Content::HugeJpeg: return JpegClaimingHuge(sources.Good(".jpg"));
    case Content::BigPngCut: return PngClaiming(8000, 8000);
    }
    return {};
}

const char* ContentName(Content content) {
    switch (content) {
    case Content::Good: return "Good";
    case Content::ZeroBytes: return "ZeroBytes";
    case Content::Garbage: return "Garbage";
    case Content::CutInHeader: return "CutInHeader";
    case Content::CutInData: return "CutInData";
    case Content::Mislabelled: return "Mislabelled";
    case Content::HugePng: return "HugePng";
    case Content::HugeBmp: return "HugeBmp";
    case Content::HugePgm: return "HugePgm";
    case Content::HugeJpeg: return "HugeJpeg";
    case Content::BigPngCut: return "BigPngCut";
    }
    return "?";
}

// ---------------------------------------------------------------------------
// A menu maker with a good background and a good video, for the cases that
// vary one input of it.

class BadInput : public ::testing::Test {
protected:
    BadInput() : m_sources(m_dir), m_scripts(m_dir.Path()) {}

    void SetGoodBackground() {
        ASSERT_EQ(TamoMakeMenu_SetBkPicture(Menu(), m_sources.Good(".png").c_str()), 1)
            << std::hex << LastError();
    }
    void AddGoodVideo(int left = 0, int top = 0, int width = 32, int height = 24) {
        int32_t number = 0;
        ASSERT_EQ(TamoMakeMenu_AddVideo(Menu(), m_sources.Good(".avi").c_str(), &number), 1)
            << std::hex << LastError();
        ASSERT_EQ(TamoMakeMenu_SetVideoPos(Menu(), number, top, left, width, height), 1);
    }
    // A one-second menu at 25 frames a second into the test's folder.
    void SetShortMenu(const std::string& output) {
        TamoMakeMenu_SetFrameRate(Menu(), 25.0f);
        TamoMakeMenu_SetCutTime(Menu(), 0, 1);
        ASSERT_EQ(TamoMakeMenu_SetOutputPath(Menu(), output.c_str()), 1);
    }
    // Makes the menu and checks that a success is a file that decodes back
    // with at least one frame of the background's size.
    void ExpectMenuDecodesBack(const std::string& output, int width, int height) {
        ASSERT_EQ(TamoMakeMenu_Make(Menu()), 1) << std::hex << LastError();
        const DecodedVideo video = DecodeVideoFile(output);
        ASSERT_TRUE(video.opened) << output;
        EXPECT_EQ(video.decodeErrors, 0);
        ASSERT_FALSE(video.frames.empty());
        EXPECT_EQ(video.width, width);
        EXPECT_EQ(video.height, height);
    }

    TAMO_HANDLE Menu() const { return m_menu.get(); }
    ResultCode LastError() const { return TamoMakeMenu_GetLastError(Menu()); }

    TempDir m_dir;
    Sources m_sources;
    tamo::test::ScopedScriptFolder m_scripts;
    Handle m_menu{TamoMakeMenu_Open()};
};

// ---------------------------------------------------------------------------
// File contents, as background and as menu video

enum class Role { Background, Video };

// What a case that was accepted must give as a menu.
enum class Outcome {
    Refused,  // the call failed: no menu is tried
    Frames,   // a menu that decodes back with frames of the background's size
    Empty,    // video 1 yields no picture: header and trailer, no frame, result 1
};

struct FileCase {
    const char* name;
    Role role;
    const char* extension;
    Content content;
    ResultCode code;  // kNoCode when the call succeeds
    Outcome outcome;
};

std::ostream& operator<<(std::ostream& out, const FileCase& c) { return out << c.name; }

constexpr Outcome kRefused = Outcome::Refused;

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
    EXPECT_EQ(result, c.outcome == kRefused ? 0 : 1) << ContentName(c.content);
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

std::string CaseName(const ::testing::TestParamInfo<FileCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(BadInput, FileContents, ::testing::ValuesIn(kFileCases), CaseName);

// ---------------------------------------------------------------------------
// Paths: long, longer than the system takes, odd bytes, folders, URLs

enum class PathKind {
    Null,
    Empty,
    Long,          // about 1100 characters: past the 1023 that older code kept
    BeyondSystem,  // a real folder tree deeper than PATH_MAX
    Quote,
    LineBreak,
    Latin1,        // a byte above 0x7F that is not UTF-8
    Utf8,
    Folder,        // an existing folder with the extension in its name
    Url,
    Percent,       // "frame%d.png", with another picture as frame1.png beside it
};

// A folder tree below base whose full path is longer than the system takes,
// made one level at a time relative to its parent.
std::string MakeDeepFolder(const std::string& base) {
    const std::string level(200, 'd');
    std::string path = base;
    int parent = open(base.c_str(), O_RDONLY | O_DIRECTORY);
    while (parent >= 0 && path.size() <= PATH_MAX + 200) {
        if (mkdirat(parent, level.c_str(), 0755) != 0 && errno != EEXIST) break;
        const int child = openat(parent, level.c_str(), O_RDONLY | O_DIRECTORY);
        close(parent);
        parent = child;
        path += "/" + level;
    }
    if (parent >= 0) close(parent);
    return path;
}

// Writes bytes into a file of a deep folder, through the folder's parents.
bool WriteDeepFile(const std::string& deepFolder, const std::string& base, const std::string& name,
                   const std::string& bytes) {
    int folder = open(base.c_str(), O_RDONLY | O_DIRECTORY);
    for (size_t at = base.size() + 1; folder >= 0 && at < deepFolder.size();) {
        const size_t end = std::min(deepFolder.find('/', at), deepFolder.size());
        const int child = openat(folder, deepFolder.substr(at, end - at).c_str(), O_RDONLY | O_DIRECTORY);
        close(folder);
        folder = child;
        at = end + 1;
    }
    if (folder < 0) return false;
    const int file = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    close(folder);
    if (file < 0) return false;
    const bool written = write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(file);
    return written;
}

// A path of about 1100 characters in a folder of its own below base; the
// 1023-character prefix falls inside the file name.
std::string LongPath(const std::string& base, const std::string& extension) {
    std::string folder = base;
    while (folder.size() < 800) {
        folder += "/" + std::string(150, 'f');
        mkdir(folder.c_str(), 0755);
    }
    return folder + "/" + std::string(1100 - folder.size(), 'n') + extension;
}

struct PathCase {
    const char* name;
    Role role;  // Background, Video, or the output when output is set
    bool output;
    PathKind kind;
    const char* extension;
    ResultCode code;
    Outcome outcome;
};

std::ostream& operator<<(std::ostream& out, const PathCase& c) { return out << c.name; }

const PathCase kPathCases[] = {
    {"VideoNull", Role::Video, false, PathKind::Null, ".avi", code::kVideoPathNull, kRefused},
    {"VideoEmpty", Role::Video, false, PathKind::Empty, ".avi", code::kVideoMissingOrEmpty, kRefused},
    {"VideoLongAvi", Role::Video, false, PathKind::Long, ".avi", kNoCode, Outcome::Frames},
    // The AMV open once kept only 1023 characters of the name: a decoy of
    // garbage lies under the cut name.
    {"VideoLongAmv", Role::Video, false, PathKind::Long, ".amv", kNoCode, Outcome::Frames},
    {"VideoLongRm", Role::Video, false, PathKind::Long, ".rm", kNoCode, Outcome::Frames},
    {"VideoBeyondSystem", Role::Video, false, PathKind::BeyondSystem, ".avi", code::kVideoMissingOrEmpty,
     kRefused},
    {"VideoQuoteAvi", Role::Video, false, PathKind::Quote, ".avi", kNoCode, Outcome::Frames},
    {"VideoQuoteRm", Role::Video, false, PathKind::Quote, ".rm", code::kVideoPathUnsafeForScript, kRefused},
    {"VideoLineBreakPmp", Role::Video, false, PathKind::LineBreak, ".pmp", code::kVideoPathUnsafeForScript,
     kRefused},
    {"VideoLatin1Rm", Role::Video, false, PathKind::Latin1, ".rm", kNoCode, Outcome::Frames},
    {"VideoUtf8Amv", Role::Video, false, PathKind::Utf8, ".amv", kNoCode, Outcome::Frames},
    {"VideoFolder", Role::Video, false, PathKind::Folder, ".avi", code::kVideoMissingOrEmpty, kRefused},
    {"VideoFolderRm", Role::Video, false, PathKind::Folder, ".rm", code::kVideoMissingOrEmpty, kRefused},
    {"VideoUrl", Role::Video, false, PathKind::Url, ".avi", code::kVideoMissingOrEmpty, kRefused},

    {"BkNull", Role::Background, false, PathKind::Null, ".png", code::kBkPathNull, kRefused},
    {"BkEmpty", Role::Background, false, PathKind::Empty, ".png", code::kBkNoExtension, kRefused},
    {"BkLongPng", Role::Background, false, PathKind::Long, ".png", kNoCode, Outcome::Frames},
    {"BkLongPmp", Role::Background, false, PathKind::Long, ".pmp", kNoCode, Outcome::Frames},
    {"BkBeyondSystem", Role::Background, false, PathKind::BeyondSystem, ".png", code::kBkOpenInput, kRefused},
    {"BkQuotePmp", Role::Background, false, PathKind::Quote, ".pmp", code::kBkPathUnsafeForScript, kRefused},
    {"BkLineBreakPng", Role::Background, false, PathKind::LineBreak, ".png", kNoCode, Outcome::Frames},
    {"BkLineBreakRm", Role::Background, false, PathKind::LineBreak, ".rm", code::kBkPathUnsafeForScript,
     kRefused},
    {"BkLatin1Png", Role::Background, false, PathKind::Latin1, ".png", kNoCode, Outcome::Frames},
    {"BkFolder", Role::Background, false, PathKind::Folder, ".png", code::kBkOpenInput, kRefused},
    {"BkUrl", Role::Background, false, PathKind::Url, ".png", code::kBkOpenInput, kRefused},
    // A picture's name is never read as a numbered sequence.
    {"BkPercentPng", Role::Background, false, PathKind::Percent, ".png", kNoCode, Outcome::Frames},
    {"BkPercentJpg", Role::Background, false, PathKind::Percent, ".jpg", kNoCode, Outcome::Frames},

    {"OutNull", Role::Video, true, PathKind::Null, ".mpg", code::kOutputPathNull, kRefused},
    {"OutEmpty", Role::Video, true, PathKind::Empty, ".mpg", code::kOutNoFormat, kRefused},
    {"OutLong", Role::Video, true, PathKind::Long, ".mpg", kNoCode, Outcome::Frames},
    {"OutBeyondSystem", Role::Video, true, PathKind::BeyondSystem, ".mpg", code::kOutFileOpen, kRefused},
    {"OutQuote", Role::Video, true, PathKind::Quote, ".mpg", kNoCode, Outcome::Frames},
    {"OutLineBreak", Role::Video, true, PathKind::LineBreak, ".vob", kNoCode, Outcome::Frames},
    {"OutLatin1", Role::Video, true, PathKind::Latin1, ".avi", kNoCode, Outcome::Frames},
    {"OutFolder", Role::Video, true, PathKind::Folder, ".mpg", code::kOutFileOpen, kRefused},
    {"OutUrl", Role::Video, true, PathKind::Url, ".mpg", code::kOutFileOpen, kRefused},
};

class Paths : public BadInput, public ::testing::WithParamInterface<PathCase> {
protected:
    std::string MakePercentPath(const std::string& extension);
    // The path of the case; a good file of the extension is put there when
    // the case reads one. Empty for a null path.
    std::string MakePath(const PathCase& c) {
        const std::string ext = c.extension;
        const std::string content = c.output ? std::string() : ReadFileBytes(m_sources.Good(ext));
        std::string path;
        switch (c.kind) {
        case PathKind::Null:
        case PathKind::Empty: return {};
        case PathKind::Url: return "http://127.0.0.1:9/clip" + ext;
        case PathKind::Folder:
            path = m_dir.File("folder" + ext);
            mkdir(path.c_str(), 0755);
            return path;
        case PathKind::BeyondSystem: {
            const std::string deep = MakeDeepFolder(m_dir.Path());
            if (!c.output) {
                EXPECT_TRUE(WriteDeepFile(deep, m_dir.Path(), "clip" + ext, content));
            }
            return deep + "/clip" + ext;
        }
        case PathKind::Long:
            path = LongPath(m_dir.Path(), ext);
            WriteFileBytes(path.substr(0, 1023), Garbage());
            break;
        case PathKind::Quote: path = m_dir.File("a \"quoted\" name" + ext); break;
        case PathKind::LineBreak: path = m_dir.File("two\nlines" + ext); break;
        case PathKind::Latin1: path = m_dir.File("caf\xe9" + ext); break;
        case PathKind::Utf8: path = m_dir.File("caf\xc3\xa9" + ext); break;
        case PathKind::Percent: return MakePercentPath(ext);
        }
        if (!c.output) WriteFileBytes(path, content);
        return path;
    }
};

// The named picture is the good 64x48 one; its would-be frame 1 is of
// another size.
std::string Paths::MakePercentPath(const std::string& extension) {
    const std::string picture = m_dir.File("frame%d" + extension);
    WriteFileBytes(picture, ReadFileBytes(m_sources.Good(extension)));
    EXPECT_TRUE(Ffmpeg("-f lavfi -i color=c=red:s=128x96 -frames:v 1 " + m_dir.File("frame1" + extension)));
    return picture;
}

TEST_P(Paths, GiveTheirCodeAndNeverAFileElsewhere) {
    const PathCase& c = GetParam();
    const std::string path = MakePath(c);
    const char* text = c.kind == PathKind::Null ? nullptr : path.c_str();
    std::string output = m_dir.File("menu.mpg");
    if (c.role == Role::Video) SetGoodBackground();
    if (c.output) {
        AddGoodVideo();
        SetShortMenu(output);
    }
    const std::string before = Listing(m_dir.Path());
    int32_t result = 0;
    if (c.output) {
        result = TamoMakeMenu_SetOutputPath(Menu(), text);
        if (result == 1) {
            output = path;
            result = TamoMakeMenu_Make(Menu());
        }
    } else if (c.role == Role::Background) {
        result = TamoMakeMenu_SetBkPicture(Menu(), text);
    } else {
        result = TamoMakeMenu_AddVideo(Menu(), text, nullptr);
    }
    EXPECT_EQ(result, c.outcome == kRefused ? 0 : 1);
    EXPECT_EQ(LastError(), c.code) << std::hex << LastError();
    if (c.kind == PathKind::Long) {
        EXPECT_EQ(ReadFileBytes(path.substr(0, 1023)), Garbage()) << "the cut name was written";
    }
    if (result == 0) {
        // A refused output leaves nothing on disk; a refused input at most its script.
        if (c.output) {
            EXPECT_TRUE(Listing(m_dir.Path()) == before) << "a file was created";
        }
        return;
    }
    if (!c.output) {
        SetShortMenu(output);
        if (c.role == Role::Background) AddGoodVideo();
        else ASSERT_EQ(TamoMakeMenu_SetVideoPos(Menu(), 1, 8, 8, 32, 24), 1);
        ASSERT_EQ(TamoMakeMenu_Make(Menu()), 1) << std::hex << LastError();
    }
    const DecodedVideo video = DecodeVideoFile(output);
    ASSERT_TRUE(video.opened) << output;
    EXPECT_FALSE(video.frames.empty());
    EXPECT_EQ(video.width, 64);
    EXPECT_EQ(video.height, 48);
}

std::string PathCaseName(const ::testing::TestParamInfo<PathCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(BadInput, Paths, ::testing::ValuesIn(kPathCases), PathCaseName);

// ---------------------------------------------------------------------------
// Rectangles: empty, negative, partly and wholly outside, absurdly large

struct Box {
    int64_t left, top, width, height;
};

struct RectCase {
    const char* name;
    int32_t videoNumber;  // the video whose rectangle is odd; the other stays good
    int32_t left, top, width, height;
    ResultCode code;
    Box red;  // the part of the 64x48 picture that must show video 2's red; the rest is blue
};

std::ostream& operator<<(std::ostream& out, const RectCase& c) { return out << c.name; }

constexpr int32_t kMax = 2147483647;
constexpr int32_t kMin = -2147483647 - 1;
constexpr Box kNoRed{0, 0, 0, 0};

const RectCase kRectCases[] = {
    {"ZeroSizeVideo1", 1, 8, 8, 0, 0, code::kLoopMasterScalerCreate, kNoRed},
    {"ZeroSizeVideo2", 2, 8, 8, 0, 0, code::kLoopOtherScalerCreate, kNoRed},
    {"ZeroWidth", 2, 8, 8, 0, 16, code::kLoopOtherScalerCreate, kNoRed},
    {"NegativeSize", 2, 8, 8, -8, -8, code::kLoopOtherScalerCreate, kNoRed},
    {"NegativeSizeVideo1", 1, 8, 8, -16, 8, code::kLoopMasterScalerCreate, kNoRed},
    {"AboveAndLeft", 2, -8, -8, 16, 16, kNoCode, {0, 0, 8, 8}},
    {"BelowAndRight", 2, 56, 40, 16, 16, kNoCode, {56, 40, 8, 8}},
    {"WhollyRight", 2, 64, 0, 16, 16, kNoCode, kNoRed},
    {"WhollyBelow", 2, 0, 48, 16, 16, kNoCode, kNoRed},
    {"WhollyAboveLeft", 2, -16, -16, 16, 16, kNoCode, kNoRed},
    {"FarRight", 2, kMax, kMax, 16, 16, kNoCode, kNoRed},
    {"FarLeft", 2, kMin, kMin, 16, 16, kNoCode, kNoRed},
    {"CoversAll", 2, -4, -4, 72, 56, kNoCode, {0, 0, 64, 48}},
    {"HugeWidth", 2, 0, 0, kMax, 16, code::kLoopOtherScalerCreate, kNoRed},
    {"HugeBoth", 2, 0, 0, 1 << 20, 1 << 20, code::kLoopOtherScalerCreate, kNoRed},
    {"HugeVideo1", 1, 0, 0, kMax, kMax, code::kLoopMasterScalerCreate, kNoRed},
};

class Rectangles : public BadInput, public ::testing::WithParamInterface<RectCase> {};

// Video 1 is white and fills the top-left corner; video 2 is red.
TEST_P(Rectangles, GiveTheirCodeOrArePaintedClipped) {
    const RectCase& c = GetParam();
    SetGoodBackground();
    int32_t number = 0;
    ASSERT_EQ(TamoMakeMenu_AddVideo(Menu(), m_sources.Solid("white").c_str(), &number), 1);
    ASSERT_EQ(TamoMakeMenu_AddVideo(Menu(), m_sources.Solid("red").c_str(), &number), 1);
    ASSERT_EQ(TamoMakeMenu_SetVideoPos(Menu(), 1, 0, 0, 4, 4), 1);
    ASSERT_EQ(TamoMakeMenu_SetVideoPos(Menu(), 2, 0, 0, 4, 4), 1);
    ASSERT_EQ(TamoMakeMenu_SetVideoPos(Menu(), c.videoNumber, c.top, c.left, c.width, c.height), 1);
    const std::string output = m_dir.File("menu.mpg");
    SetShortMenu(output);
    const int32_t result = TamoMakeMenu_Make(Menu());
    EXPECT_EQ(LastError(), c.code) << std::hex << LastError();
    if (c.code != kNoCode) {
        EXPECT_EQ(result, 0);
        return;
    }
    ASSERT_EQ(result, 1);
    const DecodedVideo video = DecodeVideoFile(output, Pixels::Keep);
    ASSERT_EQ(video.frames.size(), 5u);
    const tamo::test::DecodedFrame& last = video.frames.back();
    // Luma of blue 41, red 81 (studio range); video 1's white corner is skipped.
    for (int y = 8; y < 48; y += 8) {
        for (int x = 8; x < 64; x += 8) {
            const bool inRed = x >= c.red.left && x < c.red.left + c.red.width && y >= c.red.top &&
                               y < c.red.top + c.red.height;
            EXPECT_NEAR(last.Mean(0, x, y, 4, 4), inRed ? 81 : 41, 8) << "at " << x << "," << y;
        }
    }
}

std::string RectCaseName(const ::testing::TestParamInfo<RectCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(BadInput, Rectangles, ::testing::ValuesIn(kRectCases), RectCaseName);

// ---------------------------------------------------------------------------
// Outputs that cannot be written, or not to the end

// A small file system of its own for the test, in a mount namespace of the
// test's process: full after a few kilobytes, or read-only. Needs the right
// to make such a namespace; Available() says whether it was there.
class SmallFileSystem {
public:
    SmallFileSystem(const std::string& folder, const char* options) {
        mkdir(folder.c_str(), 0755);
        m_available = unshare(CLONE_NEWNS) == 0 &&
                      mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                      mount("tamo-test", folder.c_str(), "tmpfs", 0, options) == 0;
        if (m_available) m_folder = folder;
    }
    ~SmallFileSystem() {
        if (m_available) umount2(m_folder.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool Available() const { return m_available; }

    // Fills the file system, then frees room bytes again.
    void FillLeaving(int64_t room) {
        const std::string filler = m_folder + "/filler";
        const int file = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string block(4096, 'x');
        off_t size = 0;
        for (;;) {
            const ssize_t written = write(file, block.data(), block.size());
            if (written <= 0) break;
            size += written;
        }
        EXPECT_EQ(errno, ENOSPC);
        EXPECT_EQ(ftruncate(file, std::max<off_t>(0, size - room)), 0);
        close(file);
    }

private:
    bool m_available = false;
    std::string m_folder;
};

enum class OutputKind {
    ProcFolder,     // a folder of the process file system, where nothing can be created
    SysFolder,      // a read-only system folder
    FileAsFolder,   // below an ordinary file
    MissingFolder,
    ReadOnlyMount,  // a read-only file system
    DevFull,        // a link to the device that is always full
    FullDisk,       // a file system with no room left
    FillingDisk,    // a file system with room for the first 4 KiB
    Named,          // an ordinary folder; the case's name decides
};

struct OutputCase {
    const char* name;
    OutputKind kind;
    const char* fileName;
    ResultCode code;
};

std::ostream& operator<<(std::ostream& out, const OutputCase& c) { return out << c.name; }

const OutputCase kOutputCases[] = {
    {"ProcFolder", OutputKind::ProcFolder, "menu.mpg", code::kOutFileOpen},
    {"SysFolder", OutputKind::SysFolder, "menu.mpg", code::kOutFileOpen},
    {"FileAsFolder", OutputKind::FileAsFolder, "menu.mpg", code::kOutFileOpen},
    {"MissingFolder", OutputKind::MissingFolder, "menu.mpg", code::kOutFileOpen},
    {"ReadOnlyMount", OutputKind::ReadOnlyMount, "menu.mpg", code::kOutFileOpen},
    {"DevFullMpg", OutputKind::DevFull, "menu.mpg", code::kLoopWriteFrame},
    // The mp4 header is written at once: its failure is the header's.
    {"DevFullMp4", OutputKind::DevFull, "menu.mp4", code::kOutParameters},
    {"DevFullAvi", OutputKind::DevFull, "menu.avi", code::kLoopWriteFrame},
    {"FullDiskMpg", OutputKind::FullDisk, "menu.mpg", code::kLoopWriteFrame},
    {"FillingDiskAvi", OutputKind::FillingDisk, "menu.avi", code::kLoopWriteFrame},
    {"NoExtension", OutputKind::Named, "menu", code::kOutNoFormat},
    {"UnknownExtension", OutputKind::Named, "menu.xyz", code::kOutNoFormat},
    {"OnlyADot", OutputKind::Named, ".", code::kOutNoFormat},
    {"SoundOnlyContainer", OutputKind::Named, "menu.wav", code::kOutNoVideoCodec},
    {"PictureFormat", OutputKind::Named, "menu.png", code::kOutEncoderOpen},
    {"PaletteFormat", OutputKind::Named, "menu.gif", code::kOutEncoderOpen},
};

class Outputs : public BadInput, public ::testing::WithParamInterface<OutputCase> {
protected:
    // The output path of the case, with what it needs on disk; empty when
    // this machine cannot give the case.
    std::string MakeOutputPath(const OutputCase& c) {
        const std::string name = c.fileName;
        switch (c.kind) {
        case OutputKind::ProcFolder: return "/proc/" + name;
        case OutputKind::SysFolder: return "/sys/" + name;
        case OutputKind::FileAsFolder:
            WriteFileBytes(m_dir.File("plain.txt"), "text");
            return m_dir.File("plain.txt/" + name);
        case OutputKind::MissingFolder: return m_dir.File("missing/" + name);
        case OutputKind::ReadOnlyMount:
            m_fileSystem = std::make_unique<SmallFileSystem>(m_dir.File("mount"), "size=64k,mode=0555");
            if (!m_fileSystem->Available()) return {};
            mount(nullptr, m_dir.File("mount").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
            return m_dir.File("mount/" + name);
        case OutputKind::DevFull:
            EXPECT_EQ(symlink("/dev/full", m_dir.File(name).c_str()), 0);
            return m_dir.File(name);
        case OutputKind::FullDisk:
        case OutputKind::FillingDisk:
            m_fileSystem = std::make_unique<SmallFileSystem>(m_dir.File("mount"), "size=64k");
            if (!m_fileSystem->Available()) return {};
            m_fileSystem->FillLeaving(c.kind == OutputKind::FullDisk ? 0 : 4096);
            return m_dir.File("mount/" + name);
        case OutputKind::Named: return m_dir.File(name);
        }
        return {};
    }

    std::unique_ptr<SmallFileSystem> m_fileSystem;
};

TEST_P(Outputs, GiveTheirCodeAndNeverASuccess) {
    const OutputCase& c = GetParam();
    SetGoodBackground();
    AddGoodVideo();
    const std::string output = MakeOutputPath(c);
    if (output.empty()) GTEST_SKIP() << "no mount namespace on this machine";
    SetShortMenu(output);
    EXPECT_EQ(TamoMakeMenu_Make(Menu()), 0);
    EXPECT_EQ(LastError(), c.code) << std::hex << LastError();
    EXPECT_LT(TamoMakeMenu_GetProgress(Menu()), 100) << "a failed menu is not finished";
}

std::string OutputCaseName(const ::testing::TestParamInfo<OutputCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(BadInput, Outputs, ::testing::ValuesIn(kOutputCases), OutputCaseName);

// ---------------------------------------------------------------------------
// Script folders where no script can be written

enum class ScriptFolderKind { FileAsFolder, ReadOnlyMount, FullDisk };

struct ScriptFolderCase {
    const char* name;
    ScriptFolderKind kind;
    Role role;
    const char* extension;
    ResultCode code;
};

std::ostream& operator<<(std::ostream& out, const ScriptFolderCase& c) { return out << c.name; }

const ScriptFolderCase kScriptFolderCases[] = {
    {"VideoRmBelowAFile", ScriptFolderKind::FileAsFolder, Role::Video, ".rm", code::kVideoScriptNotWritten},
    {"VideoPmpReadOnly", ScriptFolderKind::ReadOnlyMount, Role::Video, ".pmp", code::kVideoScriptNotWritten},
    {"VideoRmvbFullDisk", ScriptFolderKind::FullDisk, Role::Video, ".rmvb", code::kVideoScriptNotWritten},
    {"BkPmpBelowAFile", ScriptFolderKind::FileAsFolder, Role::Background, ".pmp", code::kBkScriptNotWritten},
    {"BkRmReadOnly", ScriptFolderKind::ReadOnlyMount, Role::Background, ".rm", code::kBkScriptNotWritten},
    {"BkRmFullDisk", ScriptFolderKind::FullDisk, Role::Background, ".rm", code::kBkScriptNotWritten},
};

class ScriptFolders : public BadInput, public ::testing::WithParamInterface<ScriptFolderCase> {};

TEST_P(ScriptFolders, RefuseTheInputWithTheirCode) {
    const ScriptFolderCase& c = GetParam();
    const std::string input = m_dir.File(std::string("clip") + c.extension);
    WriteFileBytes(input, ReadFileBytes(m_sources.Good(c.extension)));
    if (c.role == Role::Video) SetGoodBackground();

    std::string folder = m_dir.File("mount");
    std::unique_ptr<SmallFileSystem> fileSystem;
    if (c.kind == ScriptFolderKind::FileAsFolder) {
        WriteFileBytes(m_dir.File("plain.txt"), "text");
        folder = m_dir.File("plain.txt");
    } else {
        fileSystem = std::make_unique<SmallFileSystem>(folder, "size=64k");
        if (!fileSystem->Available()) GTEST_SKIP() << "no mount namespace on this machine";
        if (c.kind == ScriptFolderKind::FullDisk) fileSystem->FillLeaving(0);
        else mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
    }
    tamo::test::ScopedScriptFolder scripts(folder);
    int32_t number = -7;
    const int32_t result = c.role == Role::Video ? TamoMakeMenu_AddVideo(Menu(), input.c_str(), &number)
                                                 : TamoMakeMenu_SetBkPicture(Menu(), input.c_str());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(number, -7);
    EXPECT_EQ(LastError(), c.code) << std::hex << LastError();
    EXPECT_FALSE(Exists(folder + "/tmp.avs")) << "a script that could not be written is not left";
}

std::string ScriptFolderCaseName(const ::testing::TestParamInfo<ScriptFolderCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(BadInput, ScriptFolders, ::testing::ValuesIn(kScriptFolderCases),
                         ScriptFolderCaseName);

// ---------------------------------------------------------------------------
// Frame sizes and the number of videos

struct FrameSizeCase {
    const char* name;
    int32_t width, height;
    ResultCode backgroundCode;
    ResultCode makeCode;
};

std::ostream& operator<<(std::ostream& out, const FrameSizeCase& c) { return out << c.name; }

const FrameSizeCase kFrameSizeCases[] = {
    {"Huge", 60000, 60000, code::kBkPictureAlloc, kNoCode},
    {"OnePixel", 1, 1, kNoCode, kNoCode},
    {"Odd", 35, 23, kNoCode, kNoCode},
    {"TallerThanTheEncoderTakes", 16, 8192, kNoCode, code::kOutEncoderOpen},
};

class FrameSizes : public BadInput, public ::testing::WithParamInterface<FrameSizeCase> {};

TEST_P(FrameSizes, GiveTheirCodeOrAMenuOfThatSize) {
    const FrameSizeCase& c = GetParam();
    TamoMakeMenu_SetFrameSize(Menu(), c.width, c.height);
    const int32_t background = TamoMakeMenu_SetBkPicture(Menu(), m_sources.Good(".png").c_str());
    EXPECT_EQ(LastError(), c.backgroundCode) << std::hex << LastError();
    if (c.backgroundCode != kNoCode) {
        EXPECT_EQ(background, 0);
        return;
    }
    ASSERT_EQ(background, 1);
    AddGoodVideo(0, 0, 16, 16);
    const std::string output = m_dir.File("menu.mpg");
    SetShortMenu(output);
    const int32_t made = TamoMakeMenu_Make(Menu());
    EXPECT_EQ(LastError(), c.makeCode) << std::hex << LastError();
    if (c.makeCode != kNoCode) {
        EXPECT_EQ(made, 0);
        return;
    }
    ASSERT_EQ(made, 1);
    const DecodedVideo video = DecodeVideoFile(output);
    ASSERT_TRUE(video.opened);
    EXPECT_EQ(video.frames.size(), 10u);
    EXPECT_EQ(video.width, c.width);
    EXPECT_EQ(video.height, c.height);
}

std::string FrameSizeCaseName(const ::testing::TestParamInfo<FrameSizeCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(BadInput, FrameSizes, ::testing::ValuesIn(kFrameSizeCases), FrameSizeCaseName);

struct RateCase {
    const char* name;
    float fps;
    int32_t cutTime;
    ResultCode code;
};

std::ostream& operator<<(std::ostream& out, const RateCase& c) { return out << c.name; }

const RateCase kRateCases[] = {
    {"Infinite", std::numeric_limits<float>::infinity(), 1, code::kOutFrameRateText},
    {"LargestFloat", std::numeric_limits<float>::max(), 1, code::kOutFrameRateText},
    {"Tiny", 1e-30f, 1, code::kOutFrameRateText},
    {"Subnormal", std::numeric_limits<float>::denorm_min(), 1, code::kOutFrameRateText},
    {"BillionAFrame", 1e9f, 1, code::kOutEncoderOpen},
    // The menu would run for ages; video 1 ends it after its ten pictures.
    {"LongestCutTime", 1000.0f, std::numeric_limits<int32_t>::max(), kNoCode},
};

class Rates : public BadInput, public ::testing::WithParamInterface<RateCase> {};

TEST_P(Rates, GiveTheirCodeOrAMenuEndedByVideoOne) {
    const RateCase& c = GetParam();
    SetGoodBackground();
    AddGoodVideo();
    const std::string output = m_dir.File("menu.avi");
    ASSERT_EQ(TamoMakeMenu_SetOutputPath(Menu(), output.c_str()), 1);
    TamoMakeMenu_SetFrameRate(Menu(), c.fps);
    TamoMakeMenu_SetCutTime(Menu(), 0, c.cutTime);
    const int32_t made = TamoMakeMenu_Make(Menu());
    EXPECT_EQ(LastError(), c.code) << std::hex << LastError();
    if (c.code != kNoCode) {
        EXPECT_EQ(made, 0);
        return;
    }
    ASSERT_EQ(made, 1);
    EXPECT_EQ(TamoMakeMenu_GetProgress(Menu()), 100);
    EXPECT_EQ(DecodeVideoFile(output).frames.size(), 10u);
}

std::string RateCaseName(const ::testing::TestParamInfo<RateCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(BadInput, Rates, ::testing::ValuesIn(kRateCases), RateCaseName);

TEST_F(BadInput, TwentyFirstVideoIsRefusedAndTheTwentyStillMakeAMenu) {
    SetGoodBackground();
    const std::string clip = m_sources.Solid("red");
    for (int32_t expected = 1; expected <= 20; ++expected) {
        int32_t number = 0;
        ASSERT_EQ(TamoMakeMenu_AddVideo(Menu(), clip.c_str(), &number), 1) << expected;
        ASSERT_EQ(number, expected);
        ASSERT_EQ(TamoMakeMenu_SetVideoPos(Menu(), number, 0, 0, 8, 8), 1);
    }
    int32_t number = -7;
    EXPECT_EQ(TamoMakeMenu_AddVideo(Menu(), clip.c_str(), &number), 0);
    EXPECT_EQ(number, -7);
    EXPECT_EQ(LastError(), code::kVideoTooMany);
    EXPECT_EQ(TamoMakeMenu_SetVideoPos(Menu(), 21, 0, 0, 8, 8), 0);
    EXPECT_EQ(LastError(), code::kVideoPosBadNumber);

    const std::string output = m_dir.File("menu.mpg");
    SetShortMenu(output);
    ASSERT_EQ(TamoMakeMenu_Make(Menu()), 1) << std::hex << LastError();
    EXPECT_EQ(DecodeVideoFile(output).frames.size(), 5u);
}

}  // namespace
