// The menu's words end to end: read back by an OCR reader, laid out inside
// the title-safe area, apart from the videos and from each other (judged from
// the pixels of decoded frames), shown as typed, and recoloured in the
// buttons' pictures.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/decoded_subpicture.h"
#include "support/test_support.h"
#include "tool_process.h"

namespace {

using tamo::test::TempDir;
using tamo::test::ToolResult;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A picture as packed RGB, decoded by ffmpeg from any file it reads.
struct Rgb {
    int width = 0;
    int height = 0;
    std::string bytes;
    const unsigned char* At(int x, int y) const {
        return reinterpret_cast<const unsigned char*>(bytes.data()) + (static_cast<size_t>(y) * width + x) * 3;
    }
    bool Words(int x, int y) const {  // white letters
        const unsigned char* p = At(x, y);
        return p[0] > 150 && p[1] > 150 && p[2] > 150;
    }
    bool Video(int x, int y) const {  // a blue clip
        const unsigned char* p = At(x, y);
        return p[2] > 150 && p[0] < 90 && p[1] < 90;
    }
};

Rgb ReadRgb(const TempDir& dir, const std::string& picture, int width, int height) {
    const std::string raw = dir.File("picture.rgb");
    EXPECT_TRUE(tamo::test::Ffmpeg("-i '" + picture + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 " + raw));
    return Rgb{width, height, tamo::test::ReadFileBytes(raw)};
}

// The title-safe area of a picture: a tenth of each side in from its edges,
// rounded up to even pixels.
struct Area {
    int left, top, right, bottom;  // right and bottom exclusive
};
Area SafeArea(int width, int height) {
    const int sides = ((width + 9) / 10 + 1) / 2 * 2;
    const int topBottom = ((height + 9) / 10 + 1) / 2 * 2;
    return Area{sides, topBottom, width - sides, height - topBottom};
}

std::string WithoutSpaces(const std::string& text) {
    std::string kept;
    for (const char c : text) {
        if (c != ' ' && c != '\n' && c != '\t' && c != '\f' && c != '\r') kept += c;
    }
    return kept;
}

class ToolWords : public ::testing::Test {
protected:
    std::string Make(const std::string& name, const std::string& arguments) {
        const std::string path = m_dir.File(name);
        EXPECT_TRUE(tamo::test::Ffmpeg(arguments + " " + path)) << arguments;
        return path;
    }
    std::string Background(const std::string& colour, int width = 720, int height = 576) {
        return Make(colour + "-bg.png", "-f lavfi -i color=c=" + colour + ":s=" + std::to_string(width) + "x" +
                                            std::to_string(height) + " -frames:v 1");
    }
    std::string Clip(const std::string& colour) {
        return Make(colour + ".mp4", "-f lavfi -i color=c=" + colour + ":s=64x48:r=25:d=1 -c:v mpeg4");
    }
    ToolResult Run(const std::vector<std::string>& arguments) {
        return tamo::test::RunTool(arguments, m_dir.File("stdout.txt"));
    }
    std::string File(const std::string& name) const { return m_dir.File(name); }
    const TempDir& Dir() const { return m_dir; }

private:
    TempDir m_dir;
};

// The pieces of dark ink (8-connected) in the rows from `top` down.
int DarkPieces(const Rgb& frame, int top) {
    const auto dark = [&frame](int x, int y) {
        const unsigned char* p = frame.At(x, y);
        return p[0] < 128 && p[1] < 128 && p[2] < 128;
    };
    std::vector<bool> seen(static_cast<size_t>(frame.width) * frame.height);
    int pieces = 0;
    for (int y = top; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            if (seen[static_cast<size_t>(y) * frame.width + x] || !dark(x, y)) continue;
            ++pieces;
            std::vector<std::pair<int, int>> open = {{x, y}};
            seen[static_cast<size_t>(y) * frame.width + x] = true;
            while (!open.empty()) {
                const auto [px, py] = open.back();
                open.pop_back();
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < top || nx >= frame.width || ny >= frame.height) continue;
                        const size_t next = static_cast<size_t>(ny) * frame.width + nx;
                        if (seen[next] || !dark(nx, ny)) continue;
                        seen[next] = true;
                        open.emplace_back(nx, ny);
                    }
                }
            }
        }
    }
    return pieces;
}

// Tesseract reads the title and the label from a decoded frame of the menu,
// in English, Arabic (right to left, joined letters) and Japanese; Japanese
// comes from a fallback font, DejaVu Sans having no such letters. The
// label's pieces of ink show which letters joined.
TEST_F(ToolWords, AnOcrReaderReadsTheTitleAndTheLabelsInEveryScript) {
    struct Case {
        const char* languages;
        const char* title;
        const char* label;
        int labelPieces;  // the label's pieces of ink, from the script's rules; 0: not counted
    };
    const Case cases[] = {
        {"eng", "Summer Holiday", "Beach Day", 8},
        // The label's six letters join in three pieces: alif joins nothing
        // after it, so alif | lam-ain-alif | lam-mim; none has a dot.
        {"ara", "\xd9\x83\xd8\xaa\xd8\xa7\xd8\xa8 \xd8\xac\xd8\xaf\xd9\x8a\xd8\xaf", "\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd9\x84\xd9\x85", 3},
        {"jpn", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "\xe5\xa4\x8f\xe4\xbc\x91\xe3\x81\xbf", 0},
    };
    const std::string background = Background("white");
    // White clips: on the white background only the words show.
    const std::string clip = Clip("white");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.languages);
        const std::string menu = File(std::string(c.languages) + ".mpg");
        const ToolResult result = Run({"-q", "-b", background, "-o", menu, "-t", "1", "--grid", "1x1", "--title",
                                       c.title, "--label", c.label, "--text-color", "black", "--outline", "none",
                                       "--text-size", "48", clip});
        ASSERT_TRUE(result.exited && result.status == 0) << result.err;
        const std::string frame = File(std::string(c.languages) + ".png");
        ASSERT_TRUE(tamo::test::Ffmpeg("-i " + menu + " -frames:v 1 " + frame));
        const std::string read =
            WithoutSpaces(tamo::test::Output("tesseract " + frame + " - -l " + c.languages + " --psm 3 2>/dev/null"));
        // Exactly the title, then the label, each in the order it is typed
        // (Arabic's logical order): letters drawn apart or in the wrong
        // direction read as other words, or backwards.
        EXPECT_EQ(read, WithoutSpaces(c.title) + WithoutSpaces(c.label));
        // The label lies in the lower half, under the (unseen) video.
        if (c.labelPieces > 0) {
            EXPECT_EQ(DarkPieces(ReadRgb(Dir(), frame, 720, 576), 288), c.labelPieces) << "letters joined otherwise";
        }
    }
}

// Which pixels of a frame are of one kind.
using Mask = std::vector<bool>;
Mask Pixels(const Rgb& frame, bool (Rgb::*kind)(int, int) const) {
    Mask mask(static_cast<size_t>(frame.width) * frame.height);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) mask[static_cast<size_t>(y) * frame.width + x] = (frame.*kind)(x, y);
    }
    return mask;
}

size_t Count(const Mask& mask) { return static_cast<size_t>(std::count(mask.begin(), mask.end(), true)); }

// The mask grown by `by` pixels every way.
Mask Grown(const Mask& mask, int width, int by) {
    const int height = static_cast<int>(mask.size()) / width;
    Mask grown(mask.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!mask[static_cast<size_t>(y) * width + x]) continue;
            for (int dy = std::max(-y, -by); dy <= by && y + dy < height; ++dy) {
                for (int dx = std::max(-x, -by); dx <= by && x + dx < width; ++dx) {
                    grown[static_cast<size_t>(y + dy) * width + x + dx] = true;
                }
            }
        }
    }
    return grown;
}

// The box around a mask's pixels.
Area BoxOf(const Mask& mask, int width) {
    Area box{width, static_cast<int>(mask.size()) / width, -1, -1};
    for (size_t pixel = 0; pixel < mask.size(); ++pixel) {
        if (!mask[pixel]) continue;
        const int x = static_cast<int>(pixel % width), y = static_cast<int>(pixel / width);
        box = Area{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
    }
    return box;
}

// Every word inside the title-safe area, apart from every video and from
// every other word, over a table of layouts: 1 to 20 videos, 4:3 and 16:9,
// PAL and NTSC, long labels, a title of two lines, places near the edges.
// White words and blue videos on black; each word's ink is told apart by
// drawing it alone: the title without labels (its place does not depend on
// them), each label with the title and no other label (the videos stay where
// they are, which the frames show).
TEST_F(ToolWords, EveryWordLiesInsideTheTitleSafeAreaApartFromTheVideosAndEachOther) {
    struct Case {
        const char* name;
        std::vector<std::string> layout;  // the arguments that place the videos
        int videos;
        std::string standard;
        std::string aspect;
        bool longLabels;
        std::string title;
    };
    const std::string longText = "A label far too long for any cell of this grid, in many words";
    const std::vector<Case> cases = {
        {"one", {"--grid", "1x1"}, 1, "pal", "4:3", true, "Two lines\\nof title"},
        {"six", {"--grid", "3x2"}, 6, "ntsc", "16:9", true, "Two lines\\nof title"},
        {"twenty", {"--grid", "5x4"}, 20, "ntsc", "4:3", false, "The title"},
        {"twenty wide", {"--grid", "4x5"}, 20, "pal", "16:9", true, "Two lines\\nof title"},
        {"edges", {}, 4, "pal", "4:3", true, "Menu"},
    };
    const std::string background = Background("black");
    const std::string clip = Clip("blue");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int height = c.standard == "pal" ? 576 : 480;
        // Near the edges: the corners of the picture, room left under each.
        const std::string corners[] = {"@0,0,200x150", "@520,0,200x150", "@0,300,200x150", "@520,300,200x150"};
        // The frame with the labels of the videos in `labelled` (-1: all).
        const auto render = [&](int labelled) {
            std::vector<std::string> arguments = {"-q", "-b", background, "--preview", File("frame.png"), "--dvd",
                                                  c.standard, "--aspect", c.aspect, "--outline", "none",
                                                  "--title", c.title};
            arguments.insert(arguments.end(), c.layout.begin(), c.layout.end());
            for (int video = 0; video < c.videos && labelled != -2; ++video) {
                arguments.push_back("--label");
                // Short labels fit their cells whole, so that one alone takes
                // the strip all of them take and the videos stay where they are.
                const std::string label = c.longLabels ? longText : "Part " + std::to_string(video + 1);
                arguments.push_back(labelled == -1 || labelled == video ? label : "");
            }
            for (int video = 0; video < c.videos; ++video) arguments.push_back(clip + (c.layout.empty() ? corners[video] : ""));
            const ToolResult result = Run(arguments);
            EXPECT_TRUE(result.exited && result.status == 0) << result.err;
            Rgb frame = ReadRgb(Dir(), File("frame.png"), 720, height);
            EXPECT_EQ(frame.bytes.size(), 720u * height * 3);
            return frame;
        };
        const Rgb whole = render(-1);
        ASSERT_EQ(whole.bytes.size(), 720u * height * 3);
        const Mask videos = Pixels(whole, &Rgb::Video);
        // inks[0] the title's, inks[1 + n] the label of video n's. The frames
        // are coded pictures: the title's letters come out a little
        // differently each time, so a label's ink is what lies more than two
        // pixels from the title's.
        std::vector<Mask> inks = {Pixels(render(-2), &Rgb::Words)};
        const Mask nearTitle = Grown(inks[0], 720, 2);
        for (int video = 0; video < c.videos; ++video) {
            const Rgb alone = render(video);
            ASSERT_EQ(alone.bytes.size(), whole.bytes.size());
            const Mask moved = Pixels(alone, &Rgb::Video);
            size_t differs = 0;
            for (size_t pixel = 0; pixel < videos.size(); ++pixel) differs += moved[pixel] != videos[pixel] ? 1 : 0;
            ASSERT_LT(differs * 200, Count(videos)) << "the videos moved with label " << video + 1 << " alone";
            Mask label = Pixels(alone, &Rgb::Words);
            for (size_t pixel = 0; pixel < label.size(); ++pixel) label[pixel] = label[pixel] && !nearTitle[pixel];
            inks.push_back(label);
        }

        const Area title = BoxOf(inks[0], 720);
        std::vector<int> owner(videos.size(), -1);
        for (size_t word = 0; word < inks.size(); ++word) {
            EXPECT_GT(Count(inks[word]), 50u) << "word " << word << " is hardly drawn";
            const Area box = BoxOf(inks[word], 720);
            if (word > 0) {
                EXPECT_TRUE(box.top > title.bottom || box.bottom < title.top || box.left > title.right ||
                            box.right < title.left)
                    << "label " << word << " comes within a pixel of the title";
            }
            for (size_t pixel = 0; pixel < owner.size(); ++pixel) {
                if (!inks[word][pixel]) continue;
                ASSERT_EQ(owner[pixel], -1) << "words " << owner[pixel] << " and " << word << " share a pixel";
                owner[pixel] = static_cast<int>(word);
            }
        }
        const Area safe = SafeArea(720, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < 720; ++x) {
                const int word = owner[static_cast<size_t>(y) * 720 + x];
                if (word < 0) continue;
                ASSERT_TRUE(x >= safe.left && x < safe.right && y >= safe.top && y < safe.bottom)
                    << "word " << word << " at " << x << "," << y << " outside the title-safe area";
                // A pixel of room around each: no video's, no other word's.
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const size_t next = static_cast<size_t>(y + dy) * 720 + (x + dx);
                        ASSERT_FALSE(videos[next]) << "word " << word << " at " << x << "," << y << " touches a video";
                        ASSERT_TRUE(owner[next] == -1 || owner[next] == word)
                            << "word " << word << " at " << x << "," << y << " touches word " << owner[next];
                    }
                }
            }
        }
    }
}

// Options of the words' look without any words leave the menu as it was,
// byte for byte.
TEST_F(ToolWords, WithoutWordsTheMenuIsByteForByteTheSame) {
    const std::string background = Background("gray", 128, 96);
    const std::string clip = Clip("blue");
    const std::vector<std::string> common = {"-q", "-j", "1", "-b", background, "-s", "128x96", "-t", "1", "--grid",
                                             "2x1"};
    std::vector<std::string> plain = common;
    plain.insert(plain.end(), {"-o", File("plain.mpg"), clip, clip});
    std::vector<std::string> styled = common;
    styled.insert(styled.end(), {"-o", File("styled.mpg"), "--font", "DejaVu Sans", "--text-color", "yellow",
                                 "--text-size", "20", "--outline", "none", "--label", "", "--label", "", clip, clip});
    for (const auto& arguments : {plain, styled}) {
        const ToolResult result = Run(arguments);
        ASSERT_TRUE(result.exited && result.status == 0) << result.err;
    }
    const std::string bytes = tamo::test::ReadFileBytes(File("plain.mpg"));
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == tamo::test::ReadFileBytes(File("styled.mpg")));
}

// The words' ink is the colour asked for: each channel where it belongs.
TEST_F(ToolWords, TheWordsAreDrawnInTheirColour) {
    struct Case {
        const char* colour;
        int channel;  // 0 red, 1 green, 2 blue
    };
    const Case cases[] = {{"ff0000", 0}, {"00ff00", 1}, {"0000ff", 2}};
    const std::string background = Background("black");
    const std::string clip = Clip("black");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        const ToolResult result = Run({"-q", "-b", background, "--preview", File("frame.png"), "--outline", "none",
                                       "--text-size", "48", "--text-color", c.colour, "--title", "WHOM", "--grid", "1x1",
                                       clip});
        ASSERT_TRUE(result.exited && result.status == 0) << result.err;
        const Rgb frame = ReadRgb(Dir(), File("frame.png"), 720, 576);
        ASSERT_EQ(frame.bytes.size(), 720u * 576 * 3);
        // The ink: every pixel well above the black ground; its bright
        // channel is the one asked for, the others far darker.
        std::array<long long, 3> sums{};
        int ink = 0;
        for (int y = 0; y < 576; ++y) {
            for (int x = 0; x < 720; ++x) {
                const unsigned char* p = frame.At(x, y);
                if (std::max({p[0], p[1], p[2]}) < 100) continue;
                ++ink;
                for (int channel = 0; channel < 3; ++channel) sums[channel] += p[channel];
            }
        }
        ASSERT_GT(ink, 200) << "hardly any words drawn";
        EXPECT_GT(sums[c.channel], ink * 150LL) << "the asked channel is dim";
        for (int channel = 0; channel < 3; ++channel) {
            if (channel != c.channel) EXPECT_LT(sums[channel] * 4, sums[c.channel]) << "channel " << channel;
        }
    }
}

// Braces, backslashes and "\N" are drawn as the letters they are: no libass
// command in a label makes it larger or breaks its line.
TEST_F(ToolWords, BracesAndBackslashesAreShownAsTyped) {
    const std::string background = Background("black");
    const std::string clip = Clip("blue");
    const ToolResult result = Run({"-q", "-b", background, "--preview", File("frame.png"), "--outline", "none",
                                   "--text-size", "20", "--title", "{\\fs150\\c&H0000FF&}x\\Ny\\hz{}\\",
                                   clip + "@200,300,64x48"});
    ASSERT_TRUE(result.exited && result.status == 0) << result.err;
    const Rgb frame = ReadRgb(Dir(), File("frame.png"), 720, 576);
    int left = 720, right = -1, top = 576, bottom = -1;
    for (int y = 0; y < 576; ++y) {
        for (int x = 0; x < 720; ++x) {
            if (!frame.Words(x, y)) continue;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    // One white line of 30-pixel letters (the title a step above 20), as
    // wide as its 30-odd characters.
    ASSERT_GE(right, 0) << "no white words: a colour command took effect";
    EXPECT_LT(bottom - top, 45) << "a size command or a line break took effect";
    EXPECT_GT(right - left, 300) << "characters went missing";
}

// What is wrong with the words is said before anything is made; what is
// only worth knowing is a warning.
TEST_F(ToolWords, BadInputIsAUsageErrorOrAWarning) {
    struct Case {
        const char* name;
        std::vector<std::string> words;
        int status;
        const char* said;
    };
    const std::string longLabel(2000, 'W');
    std::string tallTitle;
    for (int line = 0; line < 40; ++line) tallTitle += "line\\n";
    const std::vector<Case> cases = {
        {"title not UTF-8", {"--title", "caf\xe9"}, 2, "--title: the text is not UTF-8"},
        {"label not UTF-8", {"--label", "ok", "--label", "\xff\xfe"}, 2, "--label (label 2): the text is not UTF-8"},
        // U+0000 and U+07FF in three bytes: overlong, so no UTF-8.
        {"label overlong in three bytes", {"--label", "a\xe0\x80\x80"}, 2, "--label (label 1): the text is not UTF-8"},
        {"title overlong in three bytes", {"--title", "\xe0\x9f\xbf"}, 2, "--title: the text is not UTF-8"},
        {"missing font file", {"--title", "x", "--font", "/no/such/font.ttf"}, 2, "no such font file"},
        {"missing OpenType font file", {"--title", "x", "--font", "no-such-font.otf"}, 2, "no such font file"},
        {"not a font file", {"--title", "x", "--font", "menu.ttf"}, 2, "not a font file"},
        {"unknown family", {"--title", "x", "--font", "No Such Family Qx"}, 0, "is not installed; the words are drawn in"},
        {"empty label", {"--label", "", "--label", "two"}, 0, ""},
        {"label of 2000 characters", {"--label", longLabel}, 0, "ends in an ellipsis"},
        {"title that cannot fit", {"--title", tallTitle}, 2, "do not fit the title-safe area"},
        {"more labels than videos", {"--label", "a", "--label", "b", "--label", "c"}, 2, "3 labels given for 2 videos"},
        {"text highlight without labels", {"--title", "x", "--highlight", "text"}, 2, "recolour the labels"},
        {"both highlight without labels", {"--title", "x", "--highlight", "both"}, 2, "recolour the labels"},
        {"text highlight with a video unlabelled",
         {"--buttons", "menu.xml", "--highlight", "text", "--label", "one", "--label", ""}, 0,
         "video 2 has no label to recolour; with --highlight text its button shows its frame"},
        // A zero-width space is a label without a letter to recolour.
        {"text highlight with a label of no letters",
         {"--buttons", "menu.xml", "--highlight", "text", "--label", "one", "--label", "\xe2\x80\x8b"}, 0,
         "video 2 has no label to recolour; with --highlight text its button shows its frame"},
        // Both highlights show the frame anyway: nothing to warn of.
        {"both highlight with a video unlabelled",
         {"--buttons", "menu.xml", "--highlight", "both", "--label", "one", "--label", ""}, 0, ""},
        {"title too wide", {"--title", longLabel}, 0, "of the title is too wide for the title-safe area; it ends in an ellipsis"},
        {"family in other letter case", {"--title", "x", "--font", "DEJAVU sans"}, 0, ""},
    };
    const std::string background = Background("black");
    const std::string clip = Clip("blue");
    tamo::test::WriteFileBytes(File("menu.ttf"), "not a font");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"-b", background, "--preview", File("frame.png"), "--grid", "2x1"};
        for (const auto& word : c.words) arguments.push_back(word == "menu.ttf" || word == "menu.xml" ? File(word) : word);
        arguments.insert(arguments.end(), {clip, clip});
        const ToolResult result = Run(arguments);
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_TRUE(Contains(result.err, c.said)) << result.err;
        if (c.status == 0 && std::string(c.said).empty()) {
            EXPECT_FALSE(Contains(result.err, "warning")) << result.err;
        }
    }
}

// The number after `name="` in `text` from `at` on; -1 when there is none.
int AttributeAfter(const std::string& text, size_t at, const std::string& name) {
    const size_t found = text.find(name + "=\"", at);
    return found == std::string::npos ? -1 : std::stoi(text.substr(found + name.size() + 2));
}

// A colour as 8-bit RGB.
struct Rgb8 {
    int red, green, blue;
    bool Near(const Rgb8& other) const {
        return std::abs(red - other.red) <= 24 && std::abs(green - other.green) <= 24 &&
               std::abs(blue - other.blue) <= 24;
    }
};

// An authored menu's buttons as a DVD player reads them (dvd_navigate's
// lines): each one's area, its colours when selected and when activated,
// and the palette they index.
struct AuthoredButtons {
    std::vector<Area> areas;
    std::vector<std::array<uint32_t, 2>> colours;
    std::array<uint32_t, 16> palette{};  // Y Cr Cb
    std::string said;

    // A palette entry in RGB, as a player turns a DVD's studio-range Y Cr Cb
    // into it.
    Rgb8 Colour(uint32_t index) const {
        const double y = 1.164 * ((palette[index] >> 16 & 0xFF) - 16.0);
        const double cr = (palette[index] >> 8 & 0xFF) - 128.0;
        const double cb = (palette[index] & 0xFF) - 128.0;
        const auto clamped = [](double value) { return static_cast<int>(std::lround(std::clamp(value, 0.0, 255.0))); };
        return Rgb8{clamped(y + 1.596 * cr), clamped(y - 0.813 * cr - 0.391 * cb), clamped(y + 2.018 * cb)};
    }
};

AuthoredButtons ReadAuthoredButtons(const std::string& dvd) {
    AuthoredButtons buttons;
    buttons.said = tamo::test::Output(std::string(TAMO_DVD_NAVIGATE) + " " + dvd + " 1 2>/dev/null");
    std::istringstream lines(buttons.said);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "button") {
            int number = 0, x0 = 0, x1 = 0, y0 = 0, y1 = 0;
            words >> number >> x0 >> x1 >> y0 >> y1;
            buttons.areas.push_back(Area{x0, y0, x1 + 1, y1 + 1});
        } else if (kind == "colours") {
            int number = 0;
            std::array<uint32_t, 2> entry{};
            words >> number >> std::hex >> entry[0] >> entry[1];
            buttons.colours.push_back(entry);
        } else if (kind == "palette") {
            for (uint32_t& colour : buttons.palette) words >> std::hex >> colour;
        }
    }
    return buttons;
}

// With --highlight text, each button covers its video and its label, and its
// pictures hold the label's letters in the highlight and select colours,
// hard-edged, never a box; spumux takes them without a warning and
// dvdauthor authors the menu. On the authored disc, as a player shows it
// (libdvdnav's buttons and colours over FFmpeg's decoded subpicture), each
// button still covers its video and label, and selected or activated shows
// the label's letters in its colour and nothing else.
TEST_F(ToolWords, TextButtonsRecolourTheLabelsThroughSpumuxAndDvdauthor) {
    const std::string background = Background("black", 720, 480);
    const std::string clip = Clip("blue");
    const std::vector<std::string> layout = {"-b", background, "--dvd", "ntsc", "--grid", "2x1", "--outline", "none",
                                             "--label", "Play", "--label", "Extras", clip, clip};
    std::vector<std::string> preview = {"-q", "--preview", File("frame.png")};
    preview.insert(preview.end(), layout.begin(), layout.end());
    std::vector<std::string> render = {"-q", "-o", File("menu.vob"), "-t", "1", "--silence", "--buttons",
                                       File("menu.xml"), "--highlight", "text", "--highlight-color", "ffff00,ff0000"};
    render.insert(render.end(), layout.begin(), layout.end());
    for (const auto& arguments : {preview, render}) {
        const ToolResult result = Run(arguments);
        ASSERT_TRUE(result.exited && result.status == 0) << result.err;
    }

    // Every pixel of a video or a word inside a button's area.
    const std::string xml = tamo::test::ReadFileBytes(File("menu.xml"));
    std::vector<Area> buttons;
    for (size_t at = xml.find("<button"); at != std::string::npos; at = xml.find("<button", at + 1)) {
        buttons.push_back(Area{AttributeAfter(xml, at, "x0"), AttributeAfter(xml, at, "y0"),
                               AttributeAfter(xml, at, "x1") + 1, AttributeAfter(xml, at, "y1") + 1});
    }
    ASSERT_EQ(buttons.size(), 2u);
    const Rgb frame = ReadRgb(Dir(), File("frame.png"), 720, 480);
    const auto expectCovered = [&frame](const std::vector<Area>& areas) {
        int words = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 720; ++x) {
                if (!frame.Words(x, y) && !frame.Video(x, y)) continue;
                words += frame.Words(x, y) ? 1 : 0;
                const bool covered = std::any_of(areas.begin(), areas.end(), [&](const Area& b) {
                    return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
                });
                ASSERT_TRUE(covered) << "the pixel at " << x << "," << y << " lies in no button";
            }
        }
        EXPECT_GT(words, 100);
    };
    expectCovered(buttons);

    // The pictures: transparent, or the colour, opaque; within the letters'
    // box most pixels stay transparent (letters, not a box).
    for (const auto& [name, colour] :
         {std::pair<std::string, std::string>{"menu-highlight.png", std::string("\xff\xff\x00", 3)},
          {"menu-select.png", std::string("\xff\x00\x00", 3)}}) {
        SCOPED_TRACE(name);
        const std::string raw = File("rgba.raw");
        ASSERT_TRUE(tamo::test::Ffmpeg("-i " + File(name) + " -f rawvideo -pix_fmt rgba " + raw));
        const std::string rgba = tamo::test::ReadFileBytes(raw);
        ASSERT_EQ(rgba.size(), 720u * 480 * 4);
        int opaque = 0, left = 720, right = -1, top = 480, bottom = -1;
        for (size_t pixel = 0; pixel < rgba.size() / 4; ++pixel) {
            const std::string value = rgba.substr(pixel * 4, 4);
            if (value[3] == 0) continue;
            ASSERT_EQ(value, colour + "\xff") << "a pixel of another colour or partly transparent at " << pixel;
            ++opaque;
            const int x = static_cast<int>(pixel % 720), y = static_cast<int>(pixel / 720);
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
        ASSERT_GT(opaque, 100);
        EXPECT_LT(opaque * 2, (right - left + 1) * (bottom - top + 1)) << "the highlight is a filled box";
    }

    const std::string withButtons = File("buttons.vob");
    ASSERT_EQ(tamo::test::RunCommand("spumux -m dvd " + File("menu.xml") + " <" + File("menu.vob") + " >" +
                                     withButtons + " 2>" + File("spumux.log")),
              0)
        << tamo::test::ReadFileBytes(File("spumux.log"));
    const std::string spumuxLog = tamo::test::ReadFileBytes(File("spumux.log"));
    EXPECT_FALSE(Contains(spumuxLog, "WARN") || Contains(spumuxLog, "ERR")) << spumuxLog;
    // A menu that starts again at its end, as the README's recipe has it,
    // for a player to come round to its buttons.
    tamo::test::WriteFileBytes(File("dvd.xml"), "<dvdauthor dest=\"" + File("DVD") +
                                                    "\"><vmgm/><titleset><menus><pgc><button name=\"1\">jump title "
                                                    "1;</button><button name=\"2\">jump title 1;</button><vob file=\"" +
                                                    withButtons + "\"/><post>jump cell 1;</post></pgc></menus><titles>"
                                                    "<pgc><vob file=\"" + File("menu.vob") +
                                                    "\"/></pgc></titles></titleset></dvdauthor>");
    ASSERT_EQ(tamo::test::RunCommand("VIDEO_FORMAT=NTSC dvdauthor -x " + File("dvd.xml") + " >" +
                                     File("dvdauthor.log") + " 2>&1"),
              0)
        << tamo::test::ReadFileBytes(File("dvdauthor.log"));

    // The authored menu as a player shows it: libdvdnav gives the buttons'
    // areas, colours and the palette, FFmpeg's decoder the subpicture.
    const AuthoredButtons authored = ReadAuthoredButtons(File("DVD"));
    ASSERT_EQ(authored.areas.size(), 2u) << authored.said;
    ASSERT_EQ(authored.colours.size(), 2u) << authored.said;
    const tamo::test::DecodedSubpicture subpicture =
        tamo::test::DecodeFirstSubpicture(File("DVD/VIDEO_TS/VTS_01_0.VOB"));
    ASSERT_TRUE(subpicture.decoded);
    {
        SCOPED_TRACE("the buttons as the player holds them");
        expectCovered(authored.areas);
    }
    const Mask words = Pixels(frame, &Rgb::Words);
    const Mask videos = Pixels(frame, &Rgb::Video);
    for (size_t button = 0; button < authored.areas.size(); ++button) {
        const Area area = authored.areas[button];
        SCOPED_TRACE("button " + std::to_string(button + 1));
        // Selected: the highlight colour; activated: the select colour.
        const std::pair<int, Rgb8> states[] = {{0, Rgb8{255, 255, 0}}, {1, Rgb8{255, 0, 0}}};
        for (const auto& [state, expected] : states) {
            SCOPED_TRACE(state == 0 ? "selected" : "activated");
            Mask shown(words.size());
            for (int y = area.top; y < area.bottom; ++y) {
                for (int x = area.left; x < area.right; ++x) {
                    const uint32_t entry = authored.colours[button][state];
                    const int value = subpicture.At(x, y);
                    if ((entry >> (4 * value) & 0xF) == 0) continue;  // transparent
                    const Rgb8 colour = authored.Colour(entry >> (16 + 4 * value) & 0xF);
                    ASSERT_TRUE(colour.Near(expected)) << "a pixel of another colour at " << x << "," << y;
                    ASSERT_FALSE(videos[static_cast<size_t>(y) * 720 + x]) << "a highlight on the video at " << x << "," << y;
                    shown[static_cast<size_t>(y) * 720 + x] = true;
                }
            }
            // The label's letters, no more and no less: no box, no frame.
            const Mask nearShown = Grown(shown, 720, 1);
            const Mask nearWords = Grown(words, 720, 1);
            size_t wordsInArea = 0, wordsShown = 0, shownOnWords = 0;
            for (int y = area.top; y < area.bottom; ++y) {
                for (int x = area.left; x < area.right; ++x) {
                    const size_t pixel = static_cast<size_t>(y) * 720 + x;
                    wordsInArea += words[pixel] ? 1 : 0;
                    wordsShown += words[pixel] && nearShown[pixel] ? 1 : 0;
                    shownOnWords += shown[pixel] && nearWords[pixel] ? 1 : 0;
                }
            }
            ASSERT_GT(wordsInArea, 50u);
            EXPECT_GT(wordsShown * 10, wordsInArea * 9) << "the highlight leaves letters out";
            EXPECT_GT(shownOnWords * 10, Count(shown) * 9) << "the highlight shows more than letters";
        }
    }
}

}  // namespace
