// The words' layout with a stand-in for libass whose letters are all as wide
// as half their height, so that every width can be worked out by hand; and
// the check of what users type.
#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "cli/layout/placement.h"
#include "cli/options.h"
#include "cli/words/utf8_text.h"
#include "cli/words/word_layout.h"

namespace {

using namespace tamomakemenu;

// Every character (not byte) size/2 wide and `size` high.
Size Measure(const std::string& line, int size) {
    const int characters = static_cast<int>(CharacterStarts(line).size()) - 1;
    return Size{characters * size / 2, characters > 0 ? size : 0};
}

Options GridOptions(int videos, const std::vector<std::string>& labels, int size = 24) {
    Options options;
    options.size = {720, 576};
    options.grid = Grid{1, 1};
    options.fit = Fit::Stretch;
    for (int video = 0; video < videos; ++video) options.videos.push_back(VideoArgument{"v.mp4", std::nullopt});
    options.words.labels = labels;
    options.words.size = size;
    return options;
}

std::vector<const PlacedLine*> LinesOf(const WordLayout& layout, int video) {
    std::vector<const PlacedLine*> lines;
    for (const auto& line : layout.lines) {
        if (line.video == video) lines.push_back(&line);
    }
    return lines;
}

// In a 1x1 grid of a 720x576 picture the cell is the title-safe area's
// width, 576 pixels: 48 characters at 24 pixels (12 each).
TEST(WordLayout, ALabelShrinksThenBreaksThenEndsInAnEllipsis) {
    struct Case {
        std::string label;
        int lines;
        int size;
        bool cut;
    };
    const std::string word = "abcdefghij";  // 10 characters
    std::string fifteenWords = word;
    for (int count = 1; count < 15; ++count) fifteenWords += " " + word;
    const std::vector<Case> cases = {
        {std::string(48, 'a'), 1, 24, false},        // 576 wide: fits
        {std::string(64, 'a'), 1, 18, false},        // 64 x 9 = 576 at 18
        {word + " " + word + " " + word + " " + word + " " + word + " " + word + " " + word + " " + word, 2, 16,
         false},                                      // 87 characters: 696 at the floor, 16; two lines of 43
        {std::string(2000, 'a'), 2, 16, true},       // no space: cut into two, the second with an ellipsis
        {fifteenWords, 2, 16, true},                  // 164 characters: 65 on the first line, the rest cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.substr(0, 20) + "... of " + std::to_string(c.label.size()));
        const Options options = GridOptions(1, {c.label});
        const Placement placement = PlaceVideos(options);
        const WordLayout layout = LayOutWords(options, placement, {}, Measure);
        ASSERT_TRUE(layout.error.empty()) << layout.error;
        const auto lines = LinesOf(layout, 0);
        ASSERT_EQ(lines.size(), static_cast<size_t>(c.lines));
        std::string shown;
        for (const PlacedLine* line : lines) {
            EXPECT_EQ(line->size, c.size);
            EXPECT_LE(line->box.width, 576);
            shown += line->text;
        }
        // The lines of one label keep a gap between them.
        for (size_t line = 1; line < lines.size(); ++line) {
            EXPECT_GT(lines[line]->box.top, lines[line - 1]->box.top + lines[line - 1]->box.height)
                << "line " << line + 1 << " touches the line above it";
        }
        const bool cut = shown.size() >= 3 && shown.compare(shown.size() - 3, 3, "\xE2\x80\xA6") == 0;
        EXPECT_EQ(cut, c.cut) << shown;
        // Cut after a whole word where words are cut.
        if (cut && c.label.find(' ') != std::string::npos) {
            const std::string last = lines.back()->text;
            EXPECT_EQ(last, word + " " + word + " " + word + " " + word + " " + word + " " + word + "\xE2\x80\xA6");
        }
        EXPECT_EQ(layout.warnings.size(), c.cut ? 1u : 0u);
        // The label under its video, inside the cell: 58 to 518 of the
        // title-safe area.
        EXPECT_GE(lines.front()->box.top, layout.rects[0].top + layout.rects[0].height);
        EXPECT_LE(lines.back()->box.top + lines.back()->box.height, 576 - 58);
    }
}

// A title of two lines at the top of the title-safe area, the grid below it.
TEST(WordLayout, TheGridStartsBelowTheTitle) {
    Options options = GridOptions(4, {"one", "two", "three", "four"});
    options.grid = Grid{2, 2};
    options.words.titleLines = {"First line", "Second"};
    options.words.titleSize = 40;
    const WordLayout layout = LayOutWords(options, PlaceVideos(options), {}, Measure);
    ASSERT_TRUE(layout.error.empty()) << layout.error;
    const auto title = LinesOf(layout, -1);
    ASSERT_EQ(title.size(), 2u);
    EXPECT_EQ(title[0]->box.top, 58);
    EXPECT_EQ(title[0]->box.left, 360 - 10 * 20 / 2);
    EXPECT_GT(title[1]->box.top, title[0]->box.top + 40);
    for (const Rect& video : layout.rects) EXPECT_GT(video.top, title[1]->box.top + 40);
    EXPECT_TRUE(layout.warnings.empty());
}

TEST(WordLayout, ATitleTooTallForThePictureIsAnError) {
    Options options = GridOptions(1, {});
    options.words.titleLines = std::vector<std::string>(12, "line");
    options.words.titleSize = 40;
    EXPECT_FALSE(LayOutWords(options, PlaceVideos(options), {}, Measure).error.empty());
}

// With --margin the grid keeps that margin on every side, its labels or not.
TEST(WordLayout, AGridWithAMarginKeepsItOnEverySide) {
    for (const int margin : {0, 30}) {
        SCOPED_TRACE(margin);
        Options options = GridOptions(2, {"one", "two"});
        options.grid = Grid{2, 1};
        options.margin = margin;
        const WordLayout layout = LayOutWords(options, PlaceVideos(options), {}, Measure);
        ASSERT_TRUE(layout.error.empty()) << layout.error;
        ASSERT_EQ(layout.rects.size(), 2u);
        EXPECT_GE(layout.rects[0].left, margin);
        EXPECT_LE(layout.rects[1].left + layout.rects[1].width, 720 - margin);
        // The grid sits in the middle: as much room on the right as on the left.
        EXPECT_LE(std::abs(720 - (layout.rects[1].left + layout.rects[1].width) - layout.rects[0].left), 4);
    }
}

// Videos of unlike shapes in one row end at unlike heights; their labels
// still stand on one baseline, under the lowest of them.
TEST(WordLayout, TheLabelsOfOneRowShareABaseline) {
    Options options = GridOptions(2, {"one", "two"});
    options.grid = Grid{2, 1};
    options.fit = Fit::Keep;
    const std::vector<std::optional<Ratio>> aspects = {Ratio{4, 3}, Ratio{16, 9}};
    const WordLayout layout = LayOutWords(options, PlaceVideos(options, aspects), aspects, Measure);
    ASSERT_TRUE(layout.error.empty()) << layout.error;
    const int bottom0 = layout.rects[0].top + layout.rects[0].height;
    const int bottom1 = layout.rects[1].top + layout.rects[1].height;
    ASSERT_NE(bottom0, bottom1) << "the videos should end at unlike heights";
    const auto first = LinesOf(layout, 0);
    const auto second = LinesOf(layout, 1);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // The stand-in's ink stands on the baseline: equal tops, equal heights.
    EXPECT_EQ(first[0]->box.top, second[0]->box.top);
    EXPECT_GE(first[0]->box.top, std::max(bottom0, bottom1));
}

// The last of nine cells with no margin straddles the title-safe area's
// right edge, leaving its label two columns: the ellipsis that is left of it
// starts inside the area and ends outside it, which is warned of.
TEST(WordLayout, ALabelReachingPastTheSafeAreaOnTheRightIsWarnedOf) {
    std::vector<std::string> labels(9, "");
    labels[8] = "W";
    Options options = GridOptions(9, labels);
    options.grid = Grid{9, 1};
    options.margin = 0;
    const WordLayout layout = LayOutWords(options, PlaceVideos(options), {}, Measure);
    ASSERT_TRUE(layout.error.empty()) << layout.error;
    const auto lines = LinesOf(layout, 8);
    ASSERT_EQ(lines.size(), 1u);
    const int safeRight = 720 - 72;
    ASSERT_LE(lines[0]->box.left, safeRight);
    ASSERT_GT(lines[0]->box.left + lines[0]->box.width, safeRight);
    const bool warned = std::any_of(layout.warnings.begin(), layout.warnings.end(), [](const std::string& warning) {
        return warning.find("the label of video 9 reaches outside the title-safe area") != std::string::npos;
    });
    EXPECT_TRUE(warned);
}

// Two videos placed one over the other: their labels fall on each other,
// which is warned of.
TEST(WordLayout, LabelsOfTwoVideosThatMeetAreWarnedOf) {
    Options options = GridOptions(2, {"aaaa", "bbbb"});
    options.videos[0].rect = Rect{200, 200, 100, 60};
    options.videos[1].rect = Rect{210, 200, 100, 60};
    const WordLayout layout = LayOutWords(options, PlaceVideos(options), {}, Measure);
    ASSERT_TRUE(layout.error.empty()) << layout.error;
    const auto first = LinesOf(layout, 0);
    const auto second = LinesOf(layout, 1);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    ASSERT_GT(first[0]->box.left + first[0]->box.width, second[0]->box.left) << "the labels do not meet";
    const bool warned = std::any_of(layout.warnings.begin(), layout.warnings.end(), [](const std::string& warning) {
        return warning.find("the label of video 1 overlaps the label of video 2") != std::string::npos;
    });
    EXPECT_TRUE(warned);
}

TEST(Utf8Text, OnlyWellFormedTextIsUtf8) {
    const struct {
        std::string text;
        bool utf8;
    } cases[] = {
        {"plain", true},
        {"caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x8e\xac", true},
        {"caf\xe9", false},             // Latin-1
        {"\xc0\xaf", false},            // overlong
        {"\xe0\x80\x80", false},        // overlong in three bytes
        {"\xe0\x9f\xbf", false},        // U+07FF in three bytes
        {"\xe0\xa0\x80", true},         // U+0800, the first of three bytes
        {"\xf0\x8f\xbf\xbf", false},    // U+FFFF in four bytes
        {"\xed\xa0\x80", false},        // a surrogate
        {"\xf4\x90\x80\x80", false},    // past U+10FFFF
        {"\xe6\x97", false},            // cut short
    };
    for (const auto& c : cases) EXPECT_EQ(IsUtf8(c.text), c.utf8) << c.text;
}

TEST(Utf8Text, TitlesBreakAtLineBreaksAndAtBackslashN) {
    const std::vector<std::string> expected = {"one", "two", "three \\N four"};
    EXPECT_EQ(TitleLines("one\ntwo\\nthree \\N four"), expected);
}

// "\\n" writes the two characters "\n"; blank lines at a title's end are
// no lines.
TEST(Utf8Text, ABackslashBeforeBackslashNKeepsItAndTrailingBlankLinesGo) {
    const struct {
        std::string typed;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\\\\nb", {"a\\nb"}},
        {"one\ntwo\n", {"one", "two"}},
        {"x\\n \n\t", {"x"}},
        {"\n", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(TitleLines(c.typed), c.lines) << c.typed;
}

// A title that takes most of the picture leaves the grid's videos small,
// with a warning.
TEST(WordLayout, ATitleThatLeavesTinyVideosIsWarnedOf) {
    Options options = GridOptions(2, {});
    options.grid = Grid{2, 1};
    options.words.titleLines = std::vector<std::string>(10, "line");
    const WordLayout layout = LayOutWords(options, PlaceVideos(options), {}, Measure);
    ASSERT_TRUE(layout.error.empty()) << layout.error;
    ASSERT_EQ(layout.warnings.size(), 1u);
    EXPECT_NE(layout.warnings[0].find("a third of their height"), std::string::npos) << layout.warnings[0];
}

// The words' heights run from 8 to 200 pixels, both ends taken, as the
// message says.
TEST(WordOptionsCheck, TextSizesFrom8To200) {
    const struct {
        const char* value;
        std::optional<int> size;  // none: a usage error
    } cases[] = {
        {"7", std::nullopt}, {"8", 8}, {"200", 200}, {"201", std::nullopt},
    };
    for (const auto& c : cases) {
        for (const char* option : {"--text-size", "--title-size"}) {
            SCOPED_TRACE(std::string(option) + " " + c.value);
            const CommandLine parsed = ParseCommandLine({"-b", "bg.png", "-o", "m.mpg", option, c.value, "a@0,0,8x8"});
            if (!c.size) {
                EXPECT_EQ(parsed.command, Command::UsageError);
                EXPECT_NE(parsed.error.find("8 to 200"), std::string::npos) << parsed.error;
                continue;
            }
            ASSERT_NE(parsed.command, Command::UsageError) << parsed.error;
            const WordOptions& words = parsed.options.words;
            EXPECT_EQ(std::string(option) == "--text-size" ? words.size : words.titleSize, c.size);
        }
    }
}

// Colour names in any case, grey spelt either way; a name not known is a
// usage error that lists the names there are.
TEST(WordColours, NamesInAnyCaseAndTheListInTheError) {
    const struct {
        const char* text;
        std::optional<Colour> colour;
    } cases[] = {
        {"Grey", Colour{128, 128, 128}}, {"GRAY", Colour{128, 128, 128}}, {"White", Colour{255, 255, 255}},
        {"#00ff80", Colour{0, 255, 128}}, {"greyish", std::nullopt},     {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseColour(c.text), c.colour) << c.text;
    for (const char* option : {"--text-color", "--outline", "--highlight-color"}) {
        const CommandLine parsed = ParseCommandLine({"-b", "bg.png", "-o", "m.mpg", option, "purple", "a@0,0,8x8"});
        EXPECT_EQ(parsed.command, Command::UsageError);
        for (const char* name : {"white", "orange", "grey", "gray"}) EXPECT_NE(parsed.error.find(name), std::string::npos) << parsed.error;
    }
}

}  // namespace
