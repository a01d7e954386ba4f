// Hostile paths as background, menu video and output: null, empty, longer
// than the 1023 characters that older code kept and than the system takes,
// with quotes, line breaks, bytes above 0x7F or a "%d", folders and URLs.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "bad_input/bad_input_fixture.h"
#include "input/script_file.h"
#include "support/decoded_video.h"

namespace {

using namespace tamo::test;
namespace code = tamo::code;
using tamo::ResultCode;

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
    ProtocolLike,  // a relative name such as "v:1.avi", whose start looks like a protocol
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
    {"VideoProtocolLikeAvi", Role::Video, false, PathKind::ProtocolLike, ".avi", kNoCode, Outcome::Frames},
    {"VideoProtocolLikeAmv", Role::Video, false, PathKind::ProtocolLike, ".amv", kNoCode, Outcome::Frames},
    {"VideoProtocolLikeRm", Role::Video, false, PathKind::ProtocolLike, ".rm", kNoCode, Outcome::Frames},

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
    {"BkProtocolLikePng", Role::Background, false, PathKind::ProtocolLike, ".png", kNoCode, Outcome::Frames},

    {"OutNull", Role::Video, true, PathKind::Null, ".mpg", code::kOutputPathNull, kRefused},
    {"OutEmpty", Role::Video, true, PathKind::Empty, ".mpg", code::kOutNoFormat, kRefused},
    {"OutLong", Role::Video, true, PathKind::Long, ".mpg", kNoCode, Outcome::Frames},
    {"OutBeyondSystem", Role::Video, true, PathKind::BeyondSystem, ".mpg", code::kOutFileOpen, kRefused},
    {"OutQuote", Role::Video, true, PathKind::Quote, ".mpg", kNoCode, Outcome::Frames},
    {"OutLineBreak", Role::Video, true, PathKind::LineBreak, ".vob", kNoCode, Outcome::Frames},
    {"OutLatin1", Role::Video, true, PathKind::Latin1, ".avi", kNoCode, Outcome::Frames},
    {"OutFolder", Role::Video, true, PathKind::Folder, ".mpg", code::kOutFileOpen, kRefused},
    {"OutUrl", Role::Video, true, PathKind::Url, ".mpg", code::kOutFileOpen, kRefused},
    {"OutProtocolLike", Role::Video, true, PathKind::ProtocolLike, ".mpg", kNoCode, Outcome::Frames},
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
        case PathKind::ProtocolLike:
            // Relative to the test's folder, so that the name starts with "v:".
            EXPECT_EQ(chdir(m_dir.Path().c_str()), 0);
            path = "v:1" + ext;
            break;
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
    // Read back by its full name: a relative "v:1.mpg" would be a protocol to FFmpeg.
    const DecodedVideo video = DecodeVideoFile(output[0] == '/' ? output : m_dir.File(output));
    ASSERT_TRUE(video.opened) << output;
    EXPECT_FALSE(video.frames.empty());
    EXPECT_EQ(video.width, 64);
    EXPECT_EQ(video.height, 48);
}

INSTANTIATE_TEST_SUITE_P(BadInput, Paths, ::testing::ValuesIn(kPathCases), CaseName<PathCase>);

}  // namespace
