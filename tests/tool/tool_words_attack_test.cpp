// The menu's words where a menu maker's hand or hostile text pushed them:
// labels with no room under their place, buttons whose labels differ in
// height, right-to-left text, labels taken from odd file names, narrow
// margins and labels of unlike letters in one row. Each is judged from the
// pixels of a decoded frame or from the buttons' files.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "tool_process.h"

namespace {

using tamo::test::TempDir;
using tamo::test::ToolResult;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; right < left: empty
    bool Empty() const { return right < left; }
    void Add(int x, int y) {
        if (Empty()) {
            *this = Box{x, y, x, y};
            return;
        }
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
};

// A decoded frame as packed RGB: white words, blue videos, a black ground.
struct Frame {
    int width = 0;
    int height = 0;
    std::string rgb;
    const unsigned char* At(int x, int y) const {
        return reinterpret_cast<const unsigned char*>(rgb.data()) + (static_cast<size_t>(y) * width + x) * 3;
    }
    bool Ink(int x, int y) const { return At(x, y)[0] > 150 && At(x, y)[1] > 150 && At(x, y)[2] > 150; }
    bool Blue(int x, int y) const { return At(x, y)[2] > 150 && At(x, y)[0] < 90 && At(x, y)[1] < 90; }
    // The box of the ink within the rows and columns given.
    Box InkIn(const Box& area) const {
        Box ink;
        for (int y = std::max(0, area.top); y <= std::min(height - 1, area.bottom); ++y) {
            for (int x = std::max(0, area.left); x <= std::min(width - 1, area.right); ++x) {
                if (Ink(x, y)) ink.Add(x, y);
            }
        }
        return ink;
    }
    Box Whole() const { return Box{0, 0, width - 1, height - 1}; }
};

class ToolWordsAttack : public ::testing::Test {
protected:
    std::string Made(const std::string& name, const std::string& arguments) {
        const std::string path = m_dir.File(name);
        EXPECT_TRUE(tamo::test::Ffmpeg(arguments + " '" + path + "'")) << arguments;
        return path;
    }
    std::string Ground(int height = 576) {
        return Made("ground.png", "-f lavfi -i color=c=black:s=720x" + std::to_string(height) + " -frames:v 1");
    }
    std::string BlueClip() { return Made("blue.mp4", "-f lavfi -i color=c=blue:s=64x48:r=25:d=1 -c:v mpeg4"); }
    ToolResult Run(const std::vector<std::string>& arguments) {
        return tamo::test::RunTool(arguments, m_dir.File("stdout.txt"));
    }
    // The tool's preview with `arguments` on a black PAL ground, decoded.
    Frame Preview(const std::vector<std::string>& arguments, ToolResult* result = nullptr) {
        std::vector<std::string> all = {"-b", Ground(), "--preview", File("frame.png")};
        all.insert(all.end(), arguments.begin(), arguments.end());
        const ToolResult ran = Run(all);
        if (result) *result = ran;
        EXPECT_TRUE(ran.exited && ran.status == 0) << ran.err;
        const std::string raw = File("frame.rgb");
        EXPECT_TRUE(tamo::test::Ffmpeg("-i '" + File("frame.png") + "' -f rawvideo -pix_fmt rgb24 '" + raw + "'"));
        return Frame{720, 576, tamo::test::ReadFileBytes(raw)};
    }
    std::string File(const std::string& name) const { return m_dir.File(name); }

private:
    TempDir m_dir;
};

// The PAL title-safe area: 72 to 647 across, 58 to 517 down.
constexpr Box kSafe{72, 58, 647, 517};

bool Inside(const Box& inner, const Box& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// A video placed with no room for its label under it inside the title-safe
// area: the label is drawn where it shows, never under the video that plays
// over the background; with no room anywhere, the tool says so.
TEST_F(ToolWordsAttack, ALabelWithNoRoomUnderItsVideoStillShows) {
    const std::string clip = BlueClip();
    for (const char* place : {"@72,440,200x76", "@200,330,320x180"}) {
        SCOPED_TRACE(place);
        ToolResult result;
        const Frame frame = Preview({"--outline", "none", "--label", "Bottom edge label", clip + place}, &result);
        const Box ink = frame.InkIn(frame.Whole());
        ASSERT_FALSE(ink.Empty()) << "the label shows nowhere; said: " << result.err;
        EXPECT_TRUE(Inside(ink, kSafe));
        int letters = 0;
        for (int y = ink.top; y <= ink.bottom; ++y) {
            for (int x = ink.left; x <= ink.right; ++x) letters += frame.Ink(x, y) ? 1 : 0;
        }
        EXPECT_GT(letters, 300) << "the label is partly hidden";
        EXPECT_FALSE(Has(result.err, "over the video")) << result.err;
    }
    const ToolResult full = Run({"-b", Ground(), "--preview", File("full.png"), "--label", "No room", clip + "@72,58,576x460"});
    ASSERT_TRUE(full.exited);
    EXPECT_EQ(full.status, 2) << full.err;
    EXPECT_TRUE(Has(full.err, "no room for its label")) << full.err;
}

// The number after `name="` in `text` from `at` on; -1 when there is none.
int NumberAfter(const std::string& text, size_t at, const std::string& name) {
    const size_t found = text.find(name + "=\"", at);
    return found == std::string::npos ? -1 : std::stoi(text.substr(found + name.size() + 2));
}

// A video placed low, its label above it: its button covers both, every
// pixel of the video and of the label's letters, and its highlight too.
TEST_F(ToolWordsAttack, AButtonCoversItsVideoAndTheLabelAboveIt) {
    const std::string clip = BlueClip();
    const std::vector<std::string> words = {"--dvd", "pal", "--outline", "none", "--label", "Label above",
                                            clip + "@200,330,320x180"};
    const Frame frame = Preview(words);
    const Box label = frame.InkIn(frame.Whole());
    ASSERT_FALSE(label.Empty());
    ASSERT_LT(label.bottom, 330) << "the label is not above the video";
    std::vector<std::string> render = {"-q", "-b", Ground(), "-o", File("menu.vob"), "-t", "1", "--highlight", "text",
                                       "--buttons", File("menu.xml")};
    render.insert(render.end(), words.begin(), words.end());
    const ToolResult result = Run(render);
    ASSERT_TRUE(result.exited && result.status == 0) << result.err;
    const std::string xml = tamo::test::ReadFileBytes(File("menu.xml"));
    const size_t at = xml.find("<button");
    ASSERT_NE(at, std::string::npos) << xml;
    const Box area{NumberAfter(xml, at, "x0"), NumberAfter(xml, at, "y0"), NumberAfter(xml, at, "x1"),
                   NumberAfter(xml, at, "y1")};
    int outside = 0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const bool inArea = x >= area.left && x <= area.right && y >= area.top && y <= area.bottom;
            if ((frame.Ink(x, y) || frame.Blue(x, y)) && !inArea) ++outside;
        }
    }
    EXPECT_EQ(outside, 0) << "pixels of the video or the label outside the button " << area.left << "," << area.top
                          << " to " << area.right << "," << area.bottom;
    const std::string raw = File("highlight.rgba");
    ASSERT_TRUE(tamo::test::Ffmpeg("-i '" + File("menu-highlight.png") + "' -f rawvideo -pix_fmt rgba '" + raw + "'"));
    const std::string rgba = tamo::test::ReadFileBytes(raw);
    ASSERT_EQ(rgba.size(), 720u * 576 * 4);
    int letters = 0;
    for (int y = label.top; y <= label.bottom; ++y) {
        for (int x = label.left; x <= label.right; ++x) letters += rgba[(static_cast<size_t>(y) * 720 + x) * 4 + 3] != 0;
    }
    EXPECT_GT(letters, 50) << "the label's letters are not in the highlight";
}

// With --highlight text the highlight holds the label's letters alone: the
// outline and the shadow drawn round them on the menu are not recoloured,
// so the letters highlighted with an outline are those without one.
TEST_F(ToolWordsAttack, ATextHighlightRecoloursTheLettersWithoutTheirOutline) {
    const std::string clip = BlueClip();
    const auto highlighted = [&](const std::string& name, const std::vector<std::string>& look) {
        std::vector<std::string> arguments = {"-q", "-b", Ground(), "-o", File(name + ".vob"), "-t", "1", "--dvd",
                                              "pal", "--label", "Beach Hills", "--text-size", "32", "--highlight",
                                              "text", "--buttons", File(name + ".xml")};
        arguments.insert(arguments.end(), look.begin(), look.end());
        arguments.push_back(clip + "@200,100,320x240");
        const ToolResult result = Run(arguments);
        EXPECT_TRUE(result.exited && result.status == 0) << result.err;
        const std::string raw = File(name + ".rgba");
        EXPECT_TRUE(tamo::test::Ffmpeg("-i '" + File(name + "-highlight.png") + "' -f rawvideo -pix_fmt rgba '" + raw +
                                       "'"));
        const std::string rgba = tamo::test::ReadFileBytes(raw);
        std::vector<bool> opaque(720 * 576);
        for (size_t pixel = 0; pixel < opaque.size() && pixel * 4 + 3 < rgba.size(); ++pixel) {
            opaque[pixel] = rgba[pixel * 4 + 3] != 0;
        }
        return opaque;
    };
    const std::vector<bool> outlined = highlighted("outlined", {});
    const std::vector<bool> bare = highlighted("bare", {"--outline", "none"});
    // The outline moves the label by a pixel or a few; the shapes are
    // compared with their boxes' corners laid on each other.
    const auto corner = [](const std::vector<bool>& mask) {
        Box box;
        for (size_t pixel = 0; pixel < mask.size(); ++pixel) {
            if (mask[pixel]) box.Add(static_cast<int>(pixel % 720), static_cast<int>(pixel / 720));
        }
        return std::make_pair(box.left, box.top);
    };
    const auto [outlinedLeft, outlinedTop] = corner(outlined);
    const auto [bareLeft, bareTop] = corner(bare);
    const auto near = [&bare](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < 720 && ny < 576 && bare[static_cast<size_t>(ny) * 720 + nx]) return true;
            }
        }
        return false;
    };
    int letters = 0, shown = 0, beyond = 0;
    for (int y = 0; y < 576; ++y) {
        for (int x = 0; x < 720; ++x) {
            letters += bare[static_cast<size_t>(y) * 720 + x] ? 1 : 0;
            if (!outlined[static_cast<size_t>(y) * 720 + x]) continue;
            ++shown;
            beyond += near(x - outlinedLeft + bareLeft, y - outlinedTop + bareTop) ? 0 : 1;
        }
    }
    ASSERT_GT(letters, 200);
    EXPECT_EQ(beyond, 0) << "the highlight reaches beyond the letters";
    EXPECT_LT(shown, letters * 11 / 10) << "the highlight is larger than the letters";
    EXPECT_GT(shown, letters * 9 / 10) << "the highlight leaves letters out";
}

// The menu draws each layer of the words (shadow, outline, letters) at its
// own offset; the highlight's letters, drawn apart, lie on the menu's white
// letters, pixel for pixel but for the edges the shadow darkens.
TEST_F(ToolWordsAttack, TheHighlightedLettersLieOnTheMenusLetters) {
    const std::string clip = BlueClip();
    const std::vector<std::string> layout = {"--dvd", "pal", "--label", "Beach Hills", "--text-size", "40",
                                             clip + "@200,100,320x240"};
    const Frame frame = Preview(layout);
    std::vector<std::string> render = {"-q", "-b", Ground(), "-o", File("menu.vob"), "-t", "1", "--highlight", "text",
                                       "--buttons", File("menu.xml")};
    render.insert(render.end(), layout.begin(), layout.end());
    const ToolResult result = Run(render);
    ASSERT_TRUE(result.exited && result.status == 0) << result.err;
    const std::string raw = File("highlight.rgba");
    ASSERT_TRUE(tamo::test::Ffmpeg("-i '" + File("menu-highlight.png") + "' -f rawvideo -pix_fmt rgba '" + raw + "'"));
    const std::string rgba = tamo::test::ReadFileBytes(raw);
    ASSERT_EQ(rgba.size(), 720u * 576 * 4);
    int highlighted = 0, letters = 0, both = 0;
    for (int y = 0; y < 576; ++y) {
        for (int x = 0; x < 720; ++x) {
            const bool shown = rgba[(static_cast<size_t>(y) * 720 + x) * 4 + 3] != 0;
            highlighted += shown ? 1 : 0;
            letters += frame.Ink(x, y) ? 1 : 0;
            both += shown && frame.Ink(x, y) ? 1 : 0;
        }
    }
    ASSERT_GT(letters, 300);
    EXPECT_GT(both * 10, highlighted * 9) << "the highlight lies off the letters";
    EXPECT_GT(both * 10, letters * 9) << "letters lie outside the highlight";
}

// Moving up, down, left and right goes by the grid's rows and columns,
// however tall each button's label is; where no button lies, it stays.
TEST_F(ToolWordsAttack, ButtonNeighboursFollowTheGridWhateverTheLabels) {
    struct Case {
        int columns, rows;
        std::vector<std::string> labels;
    };
    const std::string twoLines = "two lines of label that is long enough to break";
    const std::vector<Case> cases = {
        {3, 1, {"Beach", "gy", twoLines}},
        {2, 1, {"Beach", ""}},
        {2, 2, {"Beach", twoLines, "", "gy"}},
    };
    const std::string clip = BlueClip();
    for (const Case& c : cases) {
        const std::string grid = std::to_string(c.columns) + "x" + std::to_string(c.rows);
        SCOPED_TRACE(grid);
        std::vector<std::string> arguments = {"-q", "-b", Ground(), "-o", File("menu.vob"), "-t", "1", "--dvd", "pal",
                                              "--grid", grid, "--buttons", File("menu.xml")};
        for (const auto& label : c.labels) arguments.insert(arguments.end(), {"--label", label});
        for (size_t video = 0; video < c.labels.size(); ++video) arguments.push_back(clip);
        const ToolResult result = Run(arguments);
        ASSERT_TRUE(result.exited && result.status == 0) << result.err;
        const std::string xml = tamo::test::ReadFileBytes(File("menu.xml"));
        int index = 0;
        for (size_t at = xml.find("<button"); at != std::string::npos; at = xml.find("<button", at + 1), ++index) {
            const int column = index % c.columns, row = index / c.columns;
            const int self = index + 1;
            EXPECT_EQ(NumberAfter(xml, at, "up"), row > 0 ? self - c.columns : self) << "button " << self;
            EXPECT_EQ(NumberAfter(xml, at, "down"), row < c.rows - 1 ? self + c.columns : self) << "button " << self;
            EXPECT_EQ(NumberAfter(xml, at, "left"), column > 0 ? self - 1 : self) << "button " << self;
            EXPECT_EQ(NumberAfter(xml, at, "right"), column < c.columns - 1 ? self + 1 : self) << "button " << self;
        }
        EXPECT_EQ(index, c.columns * c.rows);
    }
}

// With --highlight text, a button without words to recolour shows its frame
// instead, so that every button shows when it is highlighted.
TEST_F(ToolWordsAttack, ATextHighlightWithoutLettersFallsBackToTheFrame) {
    const std::string clip = BlueClip();
    for (const char* empty : {"", "   "}) {
        SCOPED_TRACE(std::string("'") + empty + "'");
        const ToolResult result = Run({"-q", "-b", Ground(), "-o", File("menu.vob"), "-t", "1", "--dvd", "pal",
                                       "--grid", "2x1", "--label", "Beach", "--label", empty, "--highlight", "text",
                                       "--buttons", File("menu.xml"), clip, clip});
        ASSERT_TRUE(result.exited && result.status == 0) << result.err;
        const std::string xml = tamo::test::ReadFileBytes(File("menu.xml"));
        const std::string raw = File("highlight.rgba");
        ASSERT_TRUE(tamo::test::Ffmpeg("-i '" + File("menu-highlight.png") + "' -f rawvideo -pix_fmt rgba '" + raw + "'"));
        const std::string rgba = tamo::test::ReadFileBytes(raw);
        ASSERT_EQ(rgba.size(), 720u * 576 * 4);
        const auto opaque = [&](int x, int y) { return rgba[(static_cast<size_t>(y) * 720 + x) * 4 + 3] != 0; };
        std::vector<bool> framed;
        for (size_t at = xml.find("<button"); at != std::string::npos; at = xml.find("<button", at + 1)) {
            const int x0 = NumberAfter(xml, at, "x0"), y0 = NumberAfter(xml, at, "y0");
            const int x1 = NumberAfter(xml, at, "x1"), y1 = NumberAfter(xml, at, "y1");
            // The middle of the left and right edges, and of the top one.
            framed.push_back(opaque(x0 + 1, (y0 + y1) / 2) && opaque(x1 - 1, (y0 + y1) / 2) &&
                             opaque((x0 + x1) / 2, y0 + 1));
        }
        EXPECT_EQ(framed, (std::vector<bool>{false, true}));
    }
}

// With --highlight both, each button's pictures hold its frame and its
// label's letters, both in the picture's colour, and nothing outside the
// buttons' areas: the title is no button's and is never recoloured.
TEST_F(ToolWordsAttack, ABothHighlightHoldsTheFrameAndTheLettersAndNothingElse) {
    const std::string clip = BlueClip();
    const ToolResult result = Run({"-q", "-b", Ground(), "-o", File("menu.vob"), "-t", "1", "--dvd", "pal", "--grid",
                                   "2x1", "--title", "Holiday Menu", "--label", "Beach", "--label", "Hills",
                                   "--highlight", "both", "--highlight-color", "ffff00,ff0000", "--buttons",
                                   File("menu.xml"), clip, clip});
    ASSERT_TRUE(result.exited && result.status == 0) << result.err;
    const std::string xml = tamo::test::ReadFileBytes(File("menu.xml"));
    std::vector<Box> areas;
    for (size_t at = xml.find("<button"); at != std::string::npos; at = xml.find("<button", at + 1)) {
        areas.push_back(Box{NumberAfter(xml, at, "x0"), NumberAfter(xml, at, "y0"), NumberAfter(xml, at, "x1"),
                            NumberAfter(xml, at, "y1")});
    }
    ASSERT_EQ(areas.size(), 2u);
    for (const auto& [name, colour] : {std::pair<std::string, std::string>{"menu-highlight.png", std::string("\xff\xff\x00\xff", 4)},
                                       {"menu-select.png", std::string("\xff\x00\x00\xff", 4)}}) {
        SCOPED_TRACE(name);
        const std::string raw = File("picture.rgba");
        ASSERT_TRUE(tamo::test::Ffmpeg("-i '" + File(name) + "' -f rawvideo -pix_fmt rgba '" + raw + "'"));
        const std::string rgba = tamo::test::ReadFileBytes(raw);
        ASSERT_EQ(rgba.size(), 720u * 576 * 4);
        const auto value = [&](int x, int y) { return rgba.substr((static_cast<size_t>(y) * 720 + x) * 4, 4); };
        const auto opaque = [&](int x, int y) { return value(x, y)[3] != 0; };
        int outside = 0;
        for (int y = 0; y < 576; ++y) {
            for (int x = 0; x < 720; ++x) {
                if (!opaque(x, y)) continue;
                ASSERT_EQ(value(x, y), colour) << "a pixel of another colour at " << x << "," << y;
                const bool inArea = std::any_of(areas.begin(), areas.end(), [&](const Box& area) {
                    return x >= area.left && x <= area.right && y >= area.top && y <= area.bottom;
                });
                outside += inArea ? 0 : 1;
            }
        }
        EXPECT_EQ(outside, 0) << "pixels drawn outside every button";
        for (size_t button = 0; button < areas.size(); ++button) {
            SCOPED_TRACE("button " + std::to_string(button + 1));
            const Box& area = areas[button];
            // The frame: the middle of each side.
            EXPECT_TRUE(opaque(area.left + 1, (area.top + area.bottom) / 2) &&
                        opaque(area.right - 1, (area.top + area.bottom) / 2) &&
                        opaque((area.left + area.right) / 2, area.top + 1) &&
                        opaque((area.left + area.right) / 2, area.bottom - 1));
            // The letters: ink well inside the frame.
            int letters = 0;
            for (int y = area.top + 8; y <= area.bottom - 8; ++y) {
                for (int x = area.left + 8; x <= area.right - 8; ++x) letters += opaque(x, y) ? 1 : 0;
            }
            EXPECT_GT(letters, 50) << "the label's letters are not in the picture";
        }
    }
}

// The side of a label on which its low line of underscores lies: the ink of
// its lowest rows, left or right of the middle of its ink.
bool LowLineOnTheLeft(const Frame& frame, const Box& label) {
    long long sum = 0, count = 0;
    for (int y = label.bottom - 1; y <= label.bottom; ++y) {
        for (int x = label.left; x <= label.right; ++x) {
            if (frame.Ink(x, y)) sum += x, ++count;
        }
    }
    return count > 0 && sum < count * (label.left + label.right) / 2;
}

// Right-to-left words take their direction from their first strong letter:
// what a Hebrew or Arabic label begins with stands at its right, what it
// ends with (punctuation, an ellipsis) at its left.
TEST_F(ToolWordsAttack, RightToLeftWordsRunFromTheRight) {
    const std::string shalom = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";
    const std::string marhaba = "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7";
    struct Case {
        std::string label;
        bool lowLineLeft;
    };
    const std::vector<Case> cases = {
        {shalom + "____", true},
        {"____" + shalom, false},
        {marhaba + "____", true},
        {"Hello____", false},
        {"____Hello", true},
    };
    const std::string clip = BlueClip();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Frame frame = Preview({"--outline", "none", "--text-size", "40", "--label", c.label, clip + "@200,100,320x240"});
        const Box label = frame.InkIn(Box{0, 341, 719, 575});
        ASSERT_FALSE(label.Empty());
        EXPECT_EQ(LowLineOnTheLeft(frame, label), c.lowLineLeft);
    }
    // A Hebrew label too long for its place ends in an ellipsis at its left:
    // the leftmost columns of its last line hold only low dots.
    std::string longLabel;
    for (int word = 0; word < 40; ++word) longLabel += shalom;
    const Frame frame = Preview({"--outline", "none", "--text-size", "40", "--label", longLabel, clip + "@200,100,320x240"});
    const Box label = frame.InkIn(Box{0, 341, 719, 575});
    ASSERT_FALSE(label.Empty());
    const Box lastLine = frame.InkIn(Box{0, label.bottom - 30, 719, label.bottom});
    const Box start = frame.InkIn(Box{lastLine.left, lastLine.top, lastLine.left + 2, lastLine.bottom});
    EXPECT_GT(start.top, lastLine.top + (lastLine.bottom - lastLine.top) * 2 / 3) << "no ellipsis at the left";
}

// --labels-from-names shows a file's name without its folder and extension,
// as --label would show it typed (a name that starts with its only dot, as
// hidden files do, has no extension); a name that is not UTF-8 is a usage error.
TEST_F(ToolWordsAttack, LabelsFromNamesShowTheNameAsTyped) {
    const std::string clip = BlueClip();
    struct Case {
        std::string file;
        std::string label;  // empty: a usage error
    };
    const std::vector<Case> cases = {
#ifndef _WIN32
        {"AC\\DC live.mp4", "AC\\DC live"},
        {"caf\xe9.mp4", ""},
#endif
        {"a.b.c.mp4", "a.b.c"},
        {".intro", ".intro"},  // a dot that starts the name is no extension
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string named = File(c.file);
        ASSERT_EQ(tamo::test::RunCommand("cp '" + clip + "' '" + named + "'"), 0);
        const ToolResult fromName = Run({"-b", Ground(), "--preview", File("named.png"), "--labels-from-names",
                                         named + "@200,100,320x240"});
        ASSERT_TRUE(fromName.exited);
        if (c.label.empty()) {
            EXPECT_EQ(fromName.status, 2) << fromName.err;
            EXPECT_TRUE(Has(fromName.err, "--labels-from-names")) << fromName.err;
            continue;
        }
        ASSERT_EQ(fromName.status, 0) << fromName.err;
        const ToolResult typed = Run({"-b", Ground(), "--preview", File("typed.png"), "--label", c.label,
                                      clip + "@200,100,320x240"});
        ASSERT_TRUE(typed.exited && typed.status == 0) << typed.err;
        for (const char* name : {"named", "typed"}) {
            ASSERT_TRUE(tamo::test::Ffmpeg("-i '" + File(std::string(name) + ".png") + "' -f rawvideo -pix_fmt rgb24 '" +
                                           File(std::string(name) + ".rgb") + "'"));
        }
        EXPECT_TRUE(tamo::test::ReadFileBytes(File("named.rgb")) == tamo::test::ReadFileBytes(File("typed.rgb")));
    }
}

// A label is one line of text: a line break, a tab or another control
// character in it is a space, so the label is drawn whole on one line, as
// its words with spaces between them.
TEST_F(ToolWordsAttack, ControlCharactersInALabelAreSpaces) {
    const std::string clip = BlueClip();
    const auto drawn = [&](const std::string& label) {
        const Frame frame = Preview({"--outline", "none", "--label", label, clip + "@200,100,320x240"});
        return frame.rgb;
    };
    const std::string spaced = drawn("Beach House");
    const Frame shown{720, 576, spaced};
    ASSERT_FALSE(shown.InkIn(Box{0, 341, 719, 575}).Empty()) << "no label under the video";
    for (const char* label : {"Beach\nHouse", "Beach\tHouse", "Beach\x1b" "House", "Beach\x7f" "House"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(label)));
        EXPECT_TRUE(drawn(label) == spaced) << "not drawn as 'Beach House'";
    }
}

// The rows of `frame` holding ink, in bands: rows less than 12 apart (the
// lines of one label) in one.
std::vector<Box> InkBands(const Frame& frame) {
    std::vector<Box> bands;
    for (int y = 0; y < frame.height; ++y) {
        const Box row = frame.InkIn(Box{0, y, frame.width - 1, y});
        if (row.Empty()) continue;
        if (!bands.empty() && bands.back().bottom >= y - 12) {
            bands.back().Add(row.left, y), bands.back().Add(row.right, y);
        } else {
            bands.push_back(row);
        }
    }
    return bands;
}

// The runs of at least `least` columns without ink between inked ones, in
// the rows of `band`.
int GapsIn(const Frame& frame, const Box& band, int least) {
    int gaps = 0, empty = 0;
    for (int x = band.left; x <= band.right; ++x) {
        const bool inked = !frame.InkIn(Box{x, band.top, x, band.bottom}).Empty();
        if (inked && empty >= least) ++gaps;
        empty = inked ? 0 : empty + 1;
    }
    return gaps;
}

// With --margin the videos may reach nearer the edges, but the words stay
// inside the title-safe area and apart; the warnings name the places the
// videos really have.
TEST_F(ToolWordsAttack, WithAMarginTheWordsStayInsideTheTitleSafeAreaAndApart) {
    const std::string clip = BlueClip();
    ToolResult result;
    const Frame two = Preview({"--dvd", "pal", "--grid", "2x1", "--margin", "40", "--fit", "stretch", "--outline",
                               "none", "--title", "Title", "--label", "L1", "--label", "L2", clip, clip},
                              &result);
    EXPECT_TRUE(Inside(two.InkIn(two.Whole()), kSafe));
    // Each place a warning names is a video's: blue inside its corners, not
    // blue just outside them.
    int named = 0;
    for (size_t at = result.err.find("' at "); at != std::string::npos; at = result.err.find("' at ", at + 1)) {
        int left = 0, top = 0, width = 0, height = 0;
        ASSERT_EQ(std::sscanf(result.err.c_str() + at + 5, "%d,%d,%dx%d", &left, &top, &width, &height), 4);
        SCOPED_TRACE(result.err.substr(at, 30));
        EXPECT_TRUE(two.Blue(left + 2, top + 2) && two.Blue(left + width - 3, top + height - 3));
        EXPECT_FALSE(two.Blue(left + 2, top - 3) || two.Blue(left + 2, top + height + 2));
        ++named;
    }
    EXPECT_EQ(named, 2) << result.err;

    std::vector<std::string> nine = {"--outline", "none", "--grid", "3x3", "--margin", "0"};
    for (int video = 0; video < 9; ++video) nine.insert(nine.end(), {"--label", std::string(30, 'M')});
    for (int video = 0; video < 9; ++video) nine.push_back(clip);
    const Frame frame = Preview(nine);
    EXPECT_TRUE(Inside(frame.InkIn(frame.Whole()), kSafe));
    const std::vector<Box> bands = InkBands(frame);
    ASSERT_EQ(bands.size(), 3u);
    for (const Box& band : bands) EXPECT_EQ(GapsIn(frame, band, 8), 2) << "labels touch in the row at " << band.top;
}

// The labels of one row stand on one baseline, whatever their letters: the
// feet of "ace", "HIT", "." and the H of "Hgg" on one line.
TEST_F(ToolWordsAttack, TheLabelsOfOneRowShareABaseline) {
    const std::string clip = BlueClip();
    const Frame frame = Preview({"--outline", "none", "--grid", "4x1", "--label", "ace", "--label", "HIT", "--label",
                                 ".", "--label", "Hgg", clip, clip, clip, clip});
    const std::vector<Box> bands = InkBands(frame);
    ASSERT_EQ(bands.size(), 1u);
    std::vector<int> feet;
    std::vector<Box> labels;
    for (int x = 0; x < 720; ++x) {
        const Box column = frame.InkIn(Box{x, bands[0].top, x, bands[0].bottom});
        if (column.Empty()) continue;
        if (labels.empty() || labels.back().right < x - 12) labels.push_back(column);
        else labels.back().Add(x, column.top), labels.back().Add(x, column.bottom);
    }
    ASSERT_EQ(labels.size(), 4u);
    for (size_t index = 0; index < 3; ++index) feet.push_back(labels[index].bottom);
    // The H's left stem.
    feet.push_back(frame.InkIn(Box{labels[3].left, labels[3].top, labels[3].left + 1, labels[3].bottom}).bottom);
    for (const int foot : feet) EXPECT_NEAR(foot, feet[0], 1) << "feet at " << feet[0] << ", " << feet[1] << ", "
                                                               << feet[2] << ", " << feet[3];
}

// The shadow lies half transparent on what is under it: white words with a
// white outline on white show only their shadow, whose darkest pixel is a
// grey, never black (the shadow's colour at full strength).
TEST_F(ToolWordsAttack, TheShadowIsHalfTransparent) {
    const std::string white = Made("white.png", "-f lavfi -i color=c=white:s=720x576 -frames:v 1");
    const ToolResult result = Run({"-b", white, "--preview", File("shadow.png"), "--text-color", "ffffff", "--outline",
                                   "ffffff", "--text-size", "40", "--label", "Shadow", BlueClip() + "@200,100,320x240"});
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_TRUE(tamo::test::Ffmpeg("-i '" + File("shadow.png") + "' -f rawvideo -pix_fmt rgb24 '" + File("shadow.rgb") +
                                   "'"));
    const Frame frame{720, 576, tamo::test::ReadFileBytes(File("shadow.rgb"))};
    int darkest = 255;
    for (int y = 341; y < 576; ++y) {
        for (int x = 0; x < 720; ++x) {
            for (int channel = 0; channel < 3; ++channel) darkest = std::min<int>(darkest, frame.At(x, y)[channel]);
        }
    }
    EXPECT_LT(darkest, 200) << "no shadow under the words";
    EXPECT_GT(darkest, 50) << "the shadow is painted at full strength";
}

// What --font names and what the words hold are told plainly: a folder or a
// device is no font file; a font file in the current folder, named without
// an extension, is that font; characters that no installed font has are
// named in a warning.
TEST_F(ToolWordsAttack, FontsAndMissingCharactersAreToldPlainly) {
    const std::string clip = BlueClip();
    struct Case {
        std::vector<std::string> words;
        int status;
        const char* said;  // empty: no warning at all
    };
    const std::string thai = "\xe0\xb8\xaa\xe0\xb8\xa7\xe0\xb8\xb1\xe0\xb8\xaa\xe0\xb8\x94\xe0\xb8\xb5";
    const bool thaiFont = !tamo::test::Output("fc-list :charset=0e2a").empty();
    std::vector<Case> cases = {
        {{"--font", File("")}, 2, "is a folder"},
        {{"--font", "/dev/null"}, 2, "is not a plain file"},
        {{"--label", "a\\b {x}"}, 0, ""},
    };
    if (!thaiFont) {
        cases.push_back({{"--label", "Thai " + thai}, 0, "no installed font has the characters U+0E14, U+0E27"});
        // Eight are named, and only more than eight are counted.
        std::string eight, nine;
        for (unsigned code = 0x0E01; code <= 0x0E09; ++code) {
            const std::string letter = {'\xe0', '\xb8', static_cast<char>(0x80 + (code & 0x3F))};
            if (code < 0x0E09) eight += letter;
            nine += letter;
        }
        cases.push_back({{"--label", eight}, 0,
                         "U+0E01, U+0E02, U+0E03, U+0E04, U+0E05, U+0E06, U+0E07, U+0E08; they show as empty boxes"});
        cases.push_back({{"--label", nine}, 0, "U+0E07, U+0E08 and 1 more; they show as empty boxes"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        std::vector<std::string> arguments = {"-b", Ground(), "--preview", File("frame.png")};
        arguments.insert(arguments.end(), c.words.begin(), c.words.end());
        arguments.push_back(clip + "@200,100,320x240");
        const ToolResult result = Run(arguments);
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.status, c.status) << result.err;
        if (*c.said) EXPECT_TRUE(Has(result.err, c.said)) << result.err;
        else EXPECT_FALSE(Has(result.err, "warning")) << result.err;
    }

    // A serif font copied to "Letters" beside the run: drawn as that file
    // names with its folder, with no word of a family not installed.
    const std::string serif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    ASSERT_EQ(tamo::test::RunCommand("cp " + serif + " '" + File("Letters") + "'"), 0);
    const std::string common = " -b '" + Ground() + "' --label Serif '" + clip + "@200,100,320x240'";
    ASSERT_EQ(tamo::test::RunCommand("cd '" + File("") + "' && '" TAMOMAKEMENU_PATH "' --font Letters --preview bare.png" +
                                     common + " 2>bare.log"),
              0);
    EXPECT_FALSE(Has(tamo::test::ReadFileBytes(File("bare.log")), "not installed"));
    ASSERT_EQ(tamo::test::RunCommand("'" TAMOMAKEMENU_PATH "' -q --font " + serif + " --preview '" + File("file.png") +
                                     "'" + common),
              0);
    for (const char* name : {"bare", "file"}) {
        ASSERT_TRUE(tamo::test::Ffmpeg("-i '" + File(std::string(name) + ".png") + "' -f rawvideo -pix_fmt rgb24 '" +
                                       File(std::string(name) + ".rgb") + "'"));
    }
    EXPECT_TRUE(tamo::test::ReadFileBytes(File("bare.rgb")) == tamo::test::ReadFileBytes(File("file.rgb")));

    // A plain file beside the run that is no font, named like the family
    // asked for, leaves the family to be used: the menu is made, the words
    // drawn as without --font.
    tamo::test::WriteFileBytes(File("DejaVu Sans"), "not a font");
    const std::string here = "cd '" + File("") + "' && '" TAMOMAKEMENU_PATH "'";
    ASSERT_EQ(tamo::test::RunCommand(here + " --font 'DejaVu Sans' --preview family.png" + common + " 2>family.log"), 0)
        << tamo::test::ReadFileBytes(File("family.log"));
    ASSERT_EQ(tamo::test::RunCommand(here + " -q --preview default.png" + common), 0);
    for (const char* name : {"family", "default"}) {
        ASSERT_TRUE(tamo::test::Ffmpeg("-i '" + File(std::string(name) + ".png") + "' -f rawvideo -pix_fmt rgb24 '" +
                                       File(std::string(name) + ".rgb") + "'"));
    }
    EXPECT_TRUE(tamo::test::ReadFileBytes(File("family.rgb")) == tamo::test::ReadFileBytes(File("default.rgb")));
}

}  // namespace
