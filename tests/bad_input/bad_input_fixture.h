// What the bad-input tests share: the good files they break, the broken
// contents they write in their place, a menu maker with a good background
// and video behind the exported functions, and a small file system of a
// test's own for outputs that fill up or cannot be written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "api/TamoMakeMenu.h"
#include "input/input_fixtures.h"
#include "base/result_codes.h"
#include "support/test_support.h"

namespace tamo::test {

constexpr ResultCode kNoCode = 0;

bool Exists(const std::string& path);

// Every name below a folder, one a line, sorted: what a case left on disk.
std::string Listing(const std::string& folder);

// 4 KiB of pseudo-random bytes, the same every time.
std::string Garbage();

// The media files the cases start from, each made once per test on demand.
class Sources {
public:
    explicit Sources(const TempDir& dir) : m_dir(dir) {}

    // A good file of the kind its extension names: 64x48 pictures (an AMV
    // file's are 160x120), at 10 a second for one second where it is a video.
    std::string Good(const std::string& extension);
    // Five pictures of one colour, 32x32 at 25 a second.
    std::string Solid(const std::string& colour);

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
    OverLimitY4m, // a raw picture stream declaring 9000 x 9000: past the pixel limit, within FFmpeg's
    DeepPngBomb,  // 16000 x 16000 at 16 bits per channel with alpha (2 GB) in 68 bytes
};

std::string ContentBytes(Content content, const std::string& extension, Sources& sources);

enum class Role { Background, Video };

// What a case must give.
enum class Outcome {
    Refused,  // the call fails with the case's code
    Frames,   // a menu that decodes back with frames of the background's size
    Empty,    // video 1 yields no picture: header and trailer, no frame, result 1
};
constexpr Outcome kRefused = Outcome::Refused;

// A file system of its own for the test, a small one in memory, in a mount
// namespace of the test's process. Needs the right to make such a namespace,
// or to make a user namespace to make it in; Available() says whether it was
// there.
class SmallFileSystem {
public:
    SmallFileSystem(const std::string& folder, const char* options);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Available() const { return m_available; }
    // Fills the file system, then frees room bytes again.
    void FillLeaving(int64_t room);
    void MakeReadOnly();

private:
    bool m_available = false;
    std::string m_folder;
};

struct HandleCloser {
    void operator()(void* handle) const { TamoMakeMenu_Close(handle); }
};

// A menu maker behind the exported functions, with scripts going to the
// test's own folder.
class BadInput : public ::testing::Test {
protected:
    BadInput() : m_sources(m_dir), m_scripts(m_dir.Path()) {}

    void SetGoodBackground();
    void AddGoodVideo(int left = 0, int top = 0, int width = 32, int height = 24);
    // A one-second menu at 25 frames a second.
    void SetShortMenu(const std::string& output);
    // Makes the menu and checks that it decodes back with frames of the
    // given size.
    void ExpectMenuDecodesBack(const std::string& output, int width, int height);

    TAMO_HANDLE Menu() const { return m_menu.get(); }
    ResultCode LastError() const { return TamoMakeMenu_GetLastError(Menu()); }

    TempDir m_dir;
    Sources m_sources;
    ScopedScriptFolder m_scripts;
    std::unique_ptr<void, HandleCloser> m_menu{TamoMakeMenu_Open()};
};

// A test's name in a table of cases: the case's own.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

}  // namespace tamo::test
