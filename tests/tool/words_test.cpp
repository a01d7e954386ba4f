// The words' layout with a stand-in for libass whose letters are all as wide
// as half their height, so that every width can be worked out by hand; and
// the check of what users type.
#include <gtest/gtest.h>

#include "cli/layout/placement.h"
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
    const std::vector<Case> cases = {
        {std::string(48, 'a'), 1, 24, false},        // 576 wide: fits
        {std::string(64, 'a'), 1, 18, false},        // 64 x 9 = 576 at 18
        {word + " " + word + " " + word + " " + word + " " + word + " " + word + " " + word + " " + word, 2, 16,
         false},                                      // 87 characters: 696 at the floor, 16; two lines of 43
        {std::string(2000, 'a'), 2, 16, true},       // no space: cut into two, the second with an ellipsis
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
        const bool cut = shown.size() >= 3 && shown.compare(shown.size() - 3, 3, "\xE2\x80\xA6") == 0;
        EXPECT_EQ(cut, c.cut) << shown;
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

TEST(Utf8Text, OnlyWellFormedTextIsUtf8) {
    const struct {
        std::string text;
        bool utf8;
    } cases[] = {
        {"plain", true},
        {"caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x8e\xac", true},
        {"caf\xe9", false},             // Latin-1
        {"\xc0\xaf", false},            // overlong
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

}  // namespace
