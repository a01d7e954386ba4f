/*
 * Builds the inputs and surroundings for the bad-input tests: good media made on demand, damaged
 * or oversized variants of it, and a small file system that can fill up or turn read-only.
 * ContentBytes picks a variant and either assembles its bytes by hand or cuts and patches a file
 * from Sources, which keeps each made file in the test's folder for reuse. The BadInput helpers
 * drive one menu through the exported functions in a fixed order: background and videos first,
 * then timing and output, and last the call that makes the menu and decodes it back.
 */
#include "bad_input/bad_input_fixture.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavutil/crc.h>
}

#include "input/script_file.h"
#include "support/decoded_video.h"

namespace tamo::test {

namespace {

// Most significant byte first, the order PNG uses for its lengths, sizes and checksums.
std::string Big32(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// Least significant byte first, as BMP stores its fields: Little(54, 4) gives the bytes 36 00 00
// 00 in hex.
std::string Little(uint32_t value, int bytes) {
    std::string text;
    for (int i = 0; i < bytes; ++i) text += static_cast<char>(value >> (8 * i));
    return text;
}

std::string PngChunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    // The checksum covers the type and the data but not the length. av_crc leaves out the
    // inversions PNG asks for, so they are done here through the start value and the final XOR.
    const uint32_t crc = av_crc(av_crc_get_table(AV_CRC_32_IEEE_LE), 0xFFFFFFFFu,
                                reinterpret_cast<const uint8_t*>(body.data()), body.size()) ^ 0xFFFFFFFFu;
    return Big32(static_cast<uint32_t>(data.size())) + body + Big32(crc);
}

// A PNG of the given size (8-bit RGB unless told) whose picture data is a
// short, valid zlib stream of a few zero bytes.
std::string PngClaiming(uint32_t width, uint32_t height, char bitDepth = 8, char colourType = 2) {
    const std::string header =
        Big32(width) + Big32(height) + bitDepth + colourType + std::string("\x00\x00\x00", 3);
    // The explicit length is needed because the bytes include zeros, at which a plain C string
    // would end.
    const std::string fewZeros("\x78\x9c\x63\x60\x00\x00\x00\x02\x00\x01", 10);
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", fewZeros) +
           PngChunk("IEND", "");
}

// The pixel data starts at 54, after a 14-byte file header and the 40-byte info header. Only 64
// bytes of it follow, whatever size is claimed.
std::string BmpClaiming(uint32_t width, uint32_t height) {
    const std::string info = Little(40, 4) + Little(width, 4) + Little(height, 4) + Little(1, 2) +
                             Little(24, 2) + std::string(24, '\0');
    return "BM" + Little(54 + 64, 4) + Little(0, 4) + Little(54, 4) + info + std::string(64, '\x7f');
}

// A good JPEG whose frame header is patched to claim 65000 x 65000.
std::string JpegClaimingHuge(const std::string& goodJpeg) {
    std::string bytes = ReadFileBytes(goodJpeg);
    // FF C0 opens a baseline frame header. Two marker bytes, two length bytes and one precision
    // byte put the height at offset 5 and the width at 7; FD E8 is 65000. Without such a header
    // the file is returned unpatched.
    const size_t frame = bytes.find("\xff\xc0");
    if (frame == std::string::npos || frame + 9 > bytes.size()) return bytes;
    bytes.replace(frame + 5, 4, "\xfd\xe8\xfd\xe8");
    return bytes;
}

}  // namespace

// lstat does not follow links, so a link whose target is missing still exists here.
bool Exists(const std::string& path) {
    struct stat entry {};
    return lstat(path.c_str(), &entry) == 0;
}

std::string Listing(const std::string& folder) {
    // The list is written beside the folder, not in it, so that it does not list itself. This
    // relies on folder having no trailing slash.
    const std::string list = folder + ".listing";
    RunCommand("cd '" + folder + "' && find . | sort > '" + list + "'");
    std::string text = ReadFileBytes(list);
    std::remove(list.c_str());
    return text;
}

std::string Garbage() {
    std::string bytes(4096, '\0');
    uint32_t state = 0x2545F491;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat quickly; the
        // lowest one merely alternates.
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// Extensions can share one file: .rm and .rmvb both give good.rm, and an extension not handled
// above the last return gives good.avi.
std::string Sources::Good(const std::string& extension) {
    if (extension == ".amv") return Made("good.amv", [](const std::string& path) { return MakeAmv(path, 1); });
    if (extension == ".rm" || extension == ".rmvb") return Made("good.rm", [](const std::string& path) {
        return Ffmpeg("-f lavfi -i testsrc=s=64x48:r=10:d=1 -c:v rv10 -f rm " + path);
    });
    if (extension == ".mpg") return Made("good.mpg", [](const std::string& path) {
        return Ffmpeg("-f lavfi -i testsrc=s=64x48:r=25:d=1 -c:v mpeg1video " + path);
    });
    if (extension == ".png" || extension == ".jpg") return Made("good" + extension, [](const std::string& path) {
        return Ffmpeg("-f lavfi -i color=c=blue:s=64x48 -frames:v 1 " + path);
    });
    if (extension == ".wav") return Made("good.wav", [](const std::string& path) {
        return Ffmpeg("-f lavfi -i sine=d=1 " + path);
    });
    if (extension == ".avs") {
        const std::string script = m_dir.File("good-script.avs");
        // The script refers to the good .avi, so that file is made first by the nested call.
        if (!Exists(script)) WriteFileBytes(script, ScriptText(Good(".avi")) + '\0');
        return script;
    }
    // .avi, and .pmp, which the library reads through its script whatever it holds.
    return Made("good.avi", [](const std::string& path) {
        return Ffmpeg("-f lavfi -i testsrc=s=64x48:r=10:d=1 -c:v mpeg4 -bf 0 " + path);
    });
}

std::string Sources::Solid(const std::string& colour) {
    // Capturing colour by reference works because Made runs the maker before it returns.
    return Made(colour + ".avi", [&colour](const std::string& path) {
        return Ffmpeg("-f lavfi -i color=c=" + colour + ":s=32x32:r=25 -frames:v 5 -c:v mpeg4 -bf 0 -q:v 2 " + path);
    });
}

std::string ContentBytes(Content content, const std::string& extension, Sources& sources) {
    switch (content) {
    case Content::Good: return ReadFileBytes(sources.Good(extension));
    case Content::ZeroBytes: return {};
    case Content::Garbage: return Garbage();
    case Content::CutInHeader: return ReadFileBytes(sources.Good(extension)).substr(0, 32);
    case Content::CutInData: {
        const std::string bytes = ReadFileBytes(sources.Good(extension));
        // Multiplying before dividing keeps the rounding small: 1001 bytes are cut to 750.
        return bytes.substr(0, bytes.size() * 3 / 4);
    }
    case Content::Mislabelled: return ReadFileBytes(sources.Good(".wav"));
    case Content::HugePng: return PngClaiming(60000, 60000);
    case Content::HugeBmp: return BmpClaiming(60000, 60000);
    case Content::HugePgm: return "P5\n60000 60000\n255\n" + std::string(64, '\x7f');
    case Content::HugeJpeg: return JpegClaimingHuge(sources.Good(".jpg"));
    case Content::BigPngCut: return PngClaiming(8000, 8000);
    case Content::OverLimitY4m: return "YUV4MPEG2 W9000 H9000 F25:1 Ip A1:1 Cmono\nFRAME\n" + std::string(64, '\x80');
    // Colour type 6 at 16 bits takes 8 bytes a pixel, so 16000 x 16000 claims 2,048,000,000 bytes.
    case Content::DeepPngBomb: return PngClaiming(16000, 16000, 16, 6);
    }
    return {};
}

namespace {

bool WriteSmallFile(const char* path, const std::string& text) {
    const int file = open(path, O_WRONLY);
    if (file < 0) return false;
    // The text goes in one call because the kernel does not accept an ID map in pieces.
    const bool written = write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close comes first in the condition, so the descriptor is released even after a failed write.
    return close(file) == 0 && written;
}

// A mount namespace of this process's own. A process that may not mount
// (not root, or root without the right in a container) first makes a user
// namespace in which it is root, with its own user and group mapped to root.
bool EnterMountNamespace() {
    if (unshare(CLONE_NEWNS) == 0) return true;
    // Both IDs are read before unshare, since inside a new user namespace they read as the
    // overflow ID until the maps are written.
    const std::string uid = std::to_string(getuid());
    const std::string gid = std::to_string(getgid());
    // The order matters: an unprivileged process may write gid_map only after setgroups is denied.
    // For user 1000 the map line is "0 1000 1".
    return unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && WriteSmallFile("/proc/self/setgroups", "deny") &&
           WriteSmallFile("/proc/self/uid_map", "0 " + uid + " 1") &&
           WriteSmallFile("/proc/self/gid_map", "0 " + gid + " 1");
}

}  // namespace

SmallFileSystem::SmallFileSystem(const std::string& folder, const char* options) {
    // The result is ignored because the folder may already exist; if it is missing, the mount
    // fails and Available() stays false.
    mkdir(folder.c_str(), 0755);
    // The namespace is private, so that the mount stays within this process.
    m_available = EnterMountNamespace() && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                  mount("tamo-test", folder.c_str(), "tmpfs", 0, options) == 0;
    if (m_available) m_folder = folder;
}

SmallFileSystem::~SmallFileSystem() {
    // Detaching works even while a file on the mount is still open. The process itself stays in
    // its new namespace.
    if (m_available) umount2(m_folder.c_str(), MNT_DETACH);
}

void SmallFileSystem::FillLeaving(int64_t room) {
    const int file = open((m_folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string block(4096, 'x');
    off_t size = 0;
    for (;;) {
        const ssize_t written = write(file, block.data(), block.size());
        // The last block may be written in part; the call after it then fails and ends the loop.
        if (written <= 0) break;
        size += written;
    }
    // Checked before any other call can change errno: the loop has to end for lack of space, not
    // for another error.
    EXPECT_EQ(errno, ENOSPC);
    // Shortening the filler is what frees the room: 65536 bytes written and a room of 10000 leave
    // 55536. A room larger than the filler empties it.
    EXPECT_EQ(ftruncate(file, std::max<off_t>(0, size - room)), 0);
    close(file);
}

void SmallFileSystem::MakeReadOnly() {
    // The remount is refused while a file there is open for writing, so outputs have to be closed
    // first.
    EXPECT_EQ(mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
}

void BadInput::SetGoodBackground() {
    // A failed ASSERT leaves only this helper, and the calling test carries on.
    ASSERT_EQ(TamoMakeMenu_SetBkPicture(Menu(), m_sources.Good(".png").c_str()), 1) << std::hex << LastError();
}

void BadInput::AddGoodVideo(int left, int top, int width, int height) {
    int32_t number = 0;
    ASSERT_EQ(TamoMakeMenu_AddVideo(Menu(), m_sources.Good(".avi").c_str(), &number), 1) << std::hex << LastError();
    // The top is passed before the left, the reverse of this helper's own parameters: left 10 and
    // top 20 go in as 20, 10.
    ASSERT_EQ(TamoMakeMenu_SetVideoPos(Menu(), number, top, left, width, height), 1);
}

void BadInput::SetShortMenu(const std::string& output) {
    TamoMakeMenu_SetFrameRate(Menu(), 25.0f);
    TamoMakeMenu_SetCutTime(Menu(), 0, 1);
    ASSERT_EQ(TamoMakeMenu_SetOutputPath(Menu(), output.c_str()), 1);
}

void BadInput::ExpectMenuDecodesBack(const std::string& output, int width, int height) {
    // The background and output path must be set by now, and output must be the path given to
    // SetShortMenu, as it is the file decoded below.
    ASSERT_EQ(TamoMakeMenu_Make(Menu()), 1) << std::hex << LastError();
    EXPECT_EQ(LastError(), kNoCode) << std::hex << LastError();
    const DecodedVideo video = DecodeVideoFile(output);
    ASSERT_TRUE(video.opened) << output;
    EXPECT_EQ(video.decodeErrors, 0);
    ASSERT_FALSE(video.frames.empty());
    EXPECT_EQ(video.width, width);
    EXPECT_EQ(video.height, height);
}

}  // namespace tamo::test
