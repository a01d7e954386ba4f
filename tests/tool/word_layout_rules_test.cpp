// The words' layout rules pinned to exact places, with stand-ins for libass
// whose widths can be worked out by hand: every character is half as wide as
// its height, a "W" as wide as it is high. In a 720x576 picture the
// title-safe area is 72,58,576x460 and the grid's gap 24; labels are 24
// pixels high unless told, the gap under a video a fifth of the label's size
// (at least 2), the gap between lines an eighth (at least 1), and a label
// may shrink to two thirds of its size (at least 10).
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/layout/placement.h"
#include "cli/options.h"
#include "cli/words/utf8_text.h"
#include "cli/words/word_layout.h"

namespace tamomakemenu {
// For the failures' messages.
void PrintTo(const Rect& rect, std::ostream* out) {
    *out << rect.left << "," << rect.top << "," << rect.width << "x" << rect.height;
}
}  // namespace tamomakemenu

namespace {

using namespace tamomakemenu;

const std::string kEllipsis = "\xE2\x80\xA6";

int HalfWidths(const std::string& line) {
    const std::vector<size_t> starts = CharacterStarts(line);
    int halves = 0;
    for (size_t at = 0; at + 1 < starts.size(); ++at) halves += line[starts[at]] == 'W' ? 2 : 1;
    return halves;
}

// The ink stands on the baseline: no rise is measured.
Size Flat(const std::string& line, int size) {
    const int halves = HalfWidths(line);
    return Size{halves * size / 2, halves > 0 ? size : 0};
}

// Letters rise three quarters of the size above the baseline; g, p, q and y
// reach a quarter under it.
bool Descends(const std::string& line) { return line.find_first_of("gpqy") != std::string::npos; }
Size WithDescent(const std::string& line, int size) {
    const int halves = HalfWidths(line);
    if (halves == 0) return Size{0, 0};
    return Size{halves * size / 2, Descends(line) ? size : size * 3 / 4};
}
int Rise(const std::string&, int size) { return size * 3 / 4; }

Options Picture() {
    Options options;
    options.size = {720, 576};
    options.fit = Fit::Stretch;
    return options;
}

Options GridOf(int columns, int videos, const std::vector<std::string>& labels) {
    Options options = Picture();
    options.grid = Grid{columns, 1};
    for (int video = 0; video < videos; ++video) options.videos.push_back(VideoArgument{"v.mp4", std::nullopt});
    options.words.labels = labels;
    return options;
}

Options Placed(const std::vector<Rect>& places, const std::vector<std::string>& labels) {
    Options options = Picture();
    for (const Rect& place : places) options.videos.push_back(VideoArgument{"v.mp4", place});
    options.words.labels = labels;
    return options;
}

WordLayout Lay(const Options& options, bool descent = false, const std::vector<std::optional<Ratio>>& aspects = {}) {
    if (descent) return LayOutWords(options, PlaceVideos(options, aspects), aspects, WithDescent, Rise);
    return LayOutWords(options, PlaceVideos(options, aspects), aspects, Flat);
}

struct Line {
    std::string text;
    int size;
    Rect box;
};

void ExpectLines(const WordLayout& layout, int video, const std::vector<Line>& expected) {
    std::vector<const PlacedLine*> lines;
    for (const PlacedLine& line : layout.lines) {
        if (line.video == video) lines.push_back(&line);
    }
    ASSERT_EQ(lines.size(), expected.size()) << "lines of " << video;
    for (size_t index = 0; index < lines.size(); ++index) {
        SCOPED_TRACE("line " + std::to_string(index + 1) + " of " + std::to_string(video));
        EXPECT_EQ(lines[index]->text, expected[index].text);
        EXPECT_EQ(lines[index]->size, expected[index].size);
        EXPECT_EQ(lines[index]->box, expected[index].box);
    }
}

std::string Repeat(char letter, int count) { return std::string(static_cast<size_t>(count), letter); }

// The strip under each row holds its labels: the gap, the highest rise and
// the lowest reach under the baseline; the video gets the rest, on a
// multiple of 4, and the labels of a row stand on one baseline under it.
TEST(WordLayoutRules, GridCellsLeaveAStripForTheirLabels) {
    struct Case {
        const char* what;
        Options options;
        bool descent;
        std::vector<std::optional<Ratio>> aspects;
        std::vector<Rect> rects;
        std::vector<std::vector<Line>> lines;  // per video
    };
    const std::string twoLines = Repeat('a', 40) + " " + Repeat('b', 40);
    Options margin70 = GridOf(1, 1, {"ab"});
    margin70.margin = 70;
    Options margin3 = GridOf(2, 2, {Repeat('a', 20), ""});
    margin3.margin = 3;
    margin3.words.size = 28;
    const std::vector<Case> cases = {
        // strip 4 + 24: 432 of 460; baseline 490 + 4 + 24.
        {"one line", GridOf(1, 1, {"ab"}), false, {}, {{72, 58, 576, 432}}, {{{"ab", 24, {348, 494, 24, 24}}}}},
        {"spaces around it go", GridOf(1, 1, {"  ab  "}), false, {}, {{72, 58, 576, 432}},
         {{{"ab", 24, {348, 494, 24, 24}}}}},
        {"spaces alone are no label", GridOf(1, 1, {"   "}), false, {}, {{72, 58, 576, 460}}, {{}}},
        {"stretched, whatever its shape", GridOf(1, 1, {"ab"}), false, {Ratio{16, 9}}, {{72, 58, 576, 432}},
         {{{"ab", 24, {348, 494, 24, 24}}}}},
        // At the floor, 16: strip 4 + 16 + 18 (one pitch) = 38, 422 rounded
        // down to 420; baseline 478 + 4 + 16 = 498.
        {"two lines", GridOf(1, 1, {twoLines}), false, {}, {{72, 58, 576, 420}},
         {{{Repeat('a', 40), 16, {200, 482, 320, 16}}, {Repeat('b', 40), 16, {200, 500, 320, 16}}}}},
        // Cells of 276 at 72 and 372; 30 letters shrink to 18 (270 wide) and
        // stand on the baseline of the 24-pixel one.
        {"a row of unlike sizes", GridOf(2, 2, {"ab", Repeat('c', 30)}), false, {},
         {{72, 58, 276, 432}, {372, 58, 276, 432}},
         {{{"ab", 24, {198, 494, 24, 24}}}, {{Repeat('c', 30), 18, {375, 500, 270, 18}}}}},
        // Rise 18, the g's 6 under: strip 4 + 18 + 6; baseline 490 + 4 + 18.
        {"a row with a descent", GridOf(2, 2, {"ag", "ab"}), true, {},
         {{72, 58, 276, 432}, {372, 58, 276, 432}},
         {{{"ag", 24, {198, 494, 24, 24}}}, {{"ab", 24, {498, 494, 24, 18}}}}},
        {"the descent last", GridOf(2, 2, {"ab", "ag"}), true, {},
         {{72, 58, 276, 432}, {372, 58, 276, 432}},
         {{{"ab", 24, {198, 494, 24, 18}}}, {{"ag", 24, {498, 494, 24, 24}}}}},
        // A margin wider than the title-safe area's: the grid keeps it, the
        // label the area: 70,70,580x436, the video 408 of it.
        {"a wide margin", margin70, false, {}, {{70, 70, 580, 408}}, {{{"ab", 24, {348, 482, 24, 24}}}}},
        // Cells of 352 at 5 and 360, 3 apart: each label keeps 6 from its
        // cell's side, so that the next cell's label stays half a size (14)
        // away; 279 columns from the area's edge, 72, too few for 20 letters
        // of 28 (280), which shrink to 27. Strip 5 + 27.
        {"a narrow margin", margin3, false, {}, {{5, 58, 352, 428}, {360, 58, 352, 428}},
         {{{Repeat('a', 20), 27, {72, 491, 270, 27}}}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WordLayout layout = Lay(c.options, c.descent, c.aspects);
        ASSERT_TRUE(layout.error.empty()) << layout.error;
        EXPECT_EQ(layout.rects, c.rects);
        for (size_t video = 0; video < c.lines.size(); ++video) ExpectLines(layout, static_cast<int>(video), c.lines[video]);
        EXPECT_TRUE(layout.warnings.empty()) << layout.warnings.front();
    }
}

// A label of a video with its own place does not take the grid's labels'
// rules: the grid's bottom keeps the margin.
TEST(WordLayoutRules, ALabelOutsideTheGridLeavesTheGridItsMargin) {
    Options options = GridOf(1, 1, {"", "x"});
    options.margin = 30;
    options.videos.push_back(VideoArgument{"v.mp4", Rect{300, 300, 60, 40}});
    const WordLayout layout = Lay(options);
    ASSERT_TRUE(layout.error.empty()) << layout.error;
    EXPECT_EQ(layout.rects[0].left, 30);
    EXPECT_EQ(layout.rects[0].top + layout.rects[0].height, 576 - 30);
}

// The first cell of nine with no margin gives its label two columns at the
// title-safe area's left edge: what is left of it starts at the edge.
TEST(WordLayoutRules, ALabelAtTheSafeAreasLeftEdgeStaysInside) {
    std::vector<std::string> labels(9, "");
    labels[0] = "W";
    Options options = GridOf(9, 9, labels);
    options.margin = 0;
    const WordLayout layout = Lay(options);
    ASSERT_TRUE(layout.error.empty()) << layout.error;
    ExpectLines(layout, 0, {{kEllipsis, 16, {72, 502, 8, 16}}});
    EXPECT_EQ(layout.warnings,
              std::vector<std::string>{"the label of video 1 is too long for its place; it ends in an ellipsis"});
}

// A video's own place: the label under it, a gap of a fifth of the label's
// drawn size, inside the title-safe area; where that leaves no room, above
// it with a warning; where that leaves none either, an error.
TEST(WordLayoutRules, ALabelUnderOrAboveItsVideosOwnPlace) {
    struct Case {
        const char* what;
        Rect place;
        std::string label;
        int size;
        bool descent;
        std::vector<Line> lines;
        std::vector<std::string> warnings;
        std::string error;
    };
    const std::string above = " leaves no room for its label under it inside the title-safe area; the label is drawn above it";
    const std::vector<Case> cases = {
        {"under", {200, 100, 100, 60}, "abcd", 24, false, {{"abcd", 24, {226, 164, 48, 24}}}, {}, ""},
        {"at least 2 apart", {200, 100, 100, 60}, "abcd", 8, false, {{"abcd", 8, {242, 162, 16, 8}}}, {}, ""},
        {"a video above the area", {200, 0, 100, 20}, "abcd", 24, false, {{"abcd", 24, {226, 58, 48, 24}}}, {}, ""},
        // 40 shrinks to 32 to fit 160: the gap is 32's, 6.
        {"shrunk", {100, 100, 160, 60}, "abcdefghij", 40, false, {{"abcdefghij", 32, {100, 166, 160, 32}}}, {}, ""},
        // No wider than the area: 50 letters shrink to 23, 575 wide.
        {"wider than the area", {10, 100, 700, 60}, Repeat('a', 50), 24, false,
         {{Repeat('a', 50), 23, {73, 164, 575, 23}}}, {}, ""},
        {"under, to the area's bottom", {200, 430, 100, 60}, "abcd", 24, false,
         {{"abcd", 24, {226, 494, 48, 24}}}, {}, ""},
        {"above", {200, 450, 100, 60}, "abcd", 24, false, {{"abcd", 24, {226, 422, 48, 24}}},
         {"video 1 at 200,450,100x60" + above}, ""},
        // The g reaches 6 under the baseline: 4 above the video all the same.
        {"above, with a descent", {200, 450, 100, 60}, "ag", 24, true, {{"ag", 24, {238, 422, 24, 24}}},
         {"video 1 at 200,450,100x60" + above}, ""},
        {"above, from the area's top", {200, 86, 100, 420}, "abcd", 24, false, {{"abcd", 24, {226, 58, 48, 24}}},
         {"video 1 at 200,86,100x420" + above}, ""},
        {"no room", {200, 84, 100, 424}, "abcd", 24, false, {}, {},
         "video 1 at 200,84,100x424 leaves no room for its label under it or above it inside the title-safe area "
         "72,58,576x460; give it a smaller place, or an empty --label"},
        // At the area's left edge the label is moved right, not cut.
        {"at the left edge", {0, 100, 60, 40}, "abcdefgh", 24, false, {{"abcdefgh", 24, {72, 144, 96, 24}}}, {}, ""},
        // An odd width (37) ending on the area's right edge, 648.
        {"at the right edge", {640, 100, 60, 40}, "abc", 25, false, {{"abc", 25, {611, 145, 37, 25}}}, {}, ""},
        // Both lines moved right as one, by the wider.
        {"two lines at the left edge", {72, 100, 60, 40}, Repeat('a', 12) + " bbbb", 24, false,
         {{Repeat('a', 12), 16, {72, 143, 96, 16}}, {"bbbb", 16, {104, 161, 32, 16}}}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Options options = Placed({c.place}, {c.label});
        options.words.size = c.size;
        const WordLayout layout = Lay(options, c.descent);
        EXPECT_EQ(layout.error, c.error);
        if (!c.error.empty()) continue;
        ExpectLines(layout, 0, c.lines);
        EXPECT_EQ(layout.warnings, c.warnings);
    }
}

// In a place 200 wide a 24-pixel label shrinks to 16 (25 characters), then
// breaks at the space nearest its middle at which both lines fit, else
// fills the first line up to a space and cuts the second where it is still
// too wide.
TEST(WordLayoutRules, ALabelBreaksWhereBothLinesFitElseItIsCut) {
    struct Case {
        std::string label;
        std::vector<std::string> lines;
        bool cut;
    };
    const std::vector<Case> cases = {
        {"aaaaaaaaaa bbbbbbbbbb cccccccccc", {"aaaaaaaaaa bbbbbbbbbb", "cccccccccc"}, false},
        // The space nearest the middle leaves the first line 208 wide.
        {Repeat('W', 12) + " a " + Repeat('a', 18), {Repeat('W', 12), "a " + Repeat('a', 18)}, false},
        {"aaaa " + Repeat('b', 40), {"aaaa", Repeat('b', 24) + kEllipsis}, true},
        {"aa bb " + Repeat('c', 40), {"aa bb", Repeat('c', 24) + kEllipsis}, true},
        // Without a space (as Japanese is written) the first line is filled
        // and the rest, where it fits, shown whole: nothing is cut.
        {Repeat('a', 46), {Repeat('a', 25), Repeat('a', 21)}, false},
        {Repeat('a', 50), {Repeat('a', 25), Repeat('a', 25)}, false},
        {Repeat('a', 51), {Repeat('a', 25), Repeat('a', 24) + kEllipsis}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const WordLayout layout = Lay(Placed({{100, 100, 200, 60}}, {c.label}));
        ASSERT_TRUE(layout.error.empty()) << layout.error;
        // Under the video, 3 apart, centred on 200, one pitch (18) between.
        std::vector<Line> lines;
        for (size_t index = 0; index < c.lines.size(); ++index) {
            const int width = HalfWidths(c.lines[index]) * 8;
            lines.push_back(Line{c.lines[index], 16, Rect{200 - width / 2, 163 + 18 * static_cast<int>(index), width, 16}});
        }
        ExpectLines(layout, 0, lines);
        const std::vector<std::string> warnings = {"the label of video 1 is too long for its place; it ends in an ellipsis"};
        EXPECT_EQ(layout.warnings, c.cut ? warnings : std::vector<std::string>{});
    }
}

// A small label shrinks no further than 10 pixels.
TEST(WordLayoutRules, ASmallLabelShrinksToTenAtMost) {
    Options options = Placed({{200, 100, 48, 40}}, {Repeat('a', 30)});
    options.words.size = 12;
    const WordLayout layout = Lay(options);
    ASSERT_TRUE(layout.error.empty()) << layout.error;
    ExpectLines(layout, 0, {{Repeat('a', 9), 10, {202, 142, 45, 10}}, {Repeat('a', 8) + kEllipsis, 10, {202, 153, 45, 10}}});
}

// The title: centred at the top of the title-safe area, one pitch of its
// size and an eighth between its lines (an empty line keeps its place), the
// grid below it after a fifth of its size, on an even line.
TEST(WordLayoutRules, TheTitlesLinesAndTheGridUnderThem) {
    struct Case {
        std::vector<std::string> title;
        bool descent;
        std::vector<Line> lines;
        int gridTop;
    };
    const std::vector<Case> cases = {
        {{"ab"}, false, {{"ab", 36, {342, 58, 36, 36}}}, 102},             // 58 + 36 + 7, made even
        {{"ab", "cd"}, false, {{"ab", 36, {342, 58, 36, 36}}, {"cd", 36, {342, 98, 36, 36}}}, 142},
        {{"", "ab"}, false, {{"ab", 36, {342, 89, 36, 36}}}, 132},          // 58 + 27 + 40 - 36
        {{"Ag"}, true, {{"Ag", 36, {342, 58, 36, 36}}}, 102},              // 85 + 9 under + 7
        {{"Ab"}, true, {{"Ab", 36, {342, 58, 36, 27}}}, 92},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.back());
        Options options = GridOf(1, 1, {});
        options.words.titleLines = c.title;
        options.words.titleSize = 36;
        const WordLayout layout = Lay(options, c.descent);
        ASSERT_TRUE(layout.error.empty()) << layout.error;
        ExpectLines(layout, -1, c.lines);
        // The cell's height on a multiple of 4.
        EXPECT_EQ(layout.rects, std::vector<Rect>({Rect{72, c.gridTop, 576, (518 - c.gridTop) / 4 * 4}}));
    }
}

// A title line too wide at two thirds of its size ends in an ellipsis, after
// a whole word unless that leaves less than half the line.
TEST(WordLayoutRules, ATitleLineTooWideIsCutWithAWarning) {
    struct Case {
        std::vector<std::string> title;
        std::string shown;  // of the last line
    };
    // At 24 the area holds 48 characters, the ellipsis one of them.
    const std::vector<Case> cases = {
        {{"aaaa " + Repeat('b', 60)}, "aaaa " + Repeat('b', 42) + kEllipsis},
        {{Repeat('a', 30) + " " + Repeat('b', 60)}, Repeat('a', 30) + kEllipsis},
        {{"ok", Repeat('a', 100)}, Repeat('a', 47) + kEllipsis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Options options = Placed({}, {});
        options.words.titleLines = c.title;
        options.words.titleSize = 36;
        const WordLayout layout = Lay(options);
        ASSERT_TRUE(layout.error.empty()) << layout.error;
        ASSERT_FALSE(layout.lines.empty());
        EXPECT_EQ(layout.lines.back().text, c.shown);
        EXPECT_EQ(layout.lines.back().size, 24);
        const std::string warning = "line " + std::to_string(c.title.size()) +
                                    " of the title is too wide for the title-safe area; it ends in an ellipsis";
        EXPECT_EQ(layout.warnings, std::vector<std::string>{warning});
    }
}

// Seventeen lines of 24 end on the area's bottom with the gap under them:
// too many. Under a title ending on 486 the cell of 32 leaves a video of 4
// over the strip of 28, too small; ending on 480, 8, enough.
TEST(WordLayoutRules, ATitleOrItsLabelsThatLeaveNoRoomAreErrors) {
    struct Case {
        int lines;
        int titleSize;
        std::vector<std::string> labels;
        std::string error;
    };
    const std::vector<Case> cases = {
        {16, 24, {}, ""},
        {17, 24, {}, "--title: its 17 lines do not fit the title-safe area's height; give fewer lines or a smaller --title-size"},
        {17, 23, {"ab"},
         "the labels leave no room for the videos in the cells of --grid 1x1; give a smaller --text-size or fewer rows"},
        {14, 27, {"ab"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines of " + std::to_string(c.titleSize));
        Options options = GridOf(1, 1, c.labels);
        options.words.titleLines = std::vector<std::string>(static_cast<size_t>(c.lines), "x");
        options.words.titleSize = c.titleSize;
        const WordLayout layout = Lay(options);
        EXPECT_EQ(layout.error, c.error);
    }
}

// A twenty-fourth of the picture's height, at least 12; the title half as
// large again.
TEST(WordLayoutRules, TheWordsDefaultSizes) {
    const struct {
        Size picture;
        int label;
        int title;
    } cases[] = {{{720, 576}, 24, 36}, {{720, 480}, 20, 30}, {{352, 240}, 12, 18}};
    for (const auto& c : cases) {
        Options options = Picture();
        options.size = c.picture;
        EXPECT_EQ(LabelSize(options), c.label) << c.picture.height;
        EXPECT_EQ(TitleSize(options), c.title) << c.picture.height;
    }
}

// Boxes that only touch do not overlap; one pixel more does.
TEST(WordLayoutRules, ALabelTouchingAnotherVideoIsNoOverlap) {
    struct Case {
        Rect other;
        bool overlaps;
    } cases[] = {
        {{126, 170, 100, 60}, false},  // ends where the label starts, 226
        {{240, 188, 100, 60}, false},  // starts where the label ends, 188
        {{273, 170, 100, 60}, true},
        {{240, 187, 100, 60}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other.left);
        const WordLayout layout = Lay(Placed({{200, 100, 100, 60}, c.other}, {"abcd"}));
        ASSERT_TRUE(layout.error.empty()) << layout.error;
        ExpectLines(layout, 0, {{"abcd", 24, {226, 164, 48, 24}}});
        const std::vector<std::string> warnings = {"the label of video 1 overlaps video 2"};
        EXPECT_EQ(layout.warnings, c.overlaps ? warnings : std::vector<std::string>{});
    }
}

// A button covers its video and its own label's lines, above it or wider
// than it, and no other video's.
TEST(WordLayoutRules, AButtonCoversItsVideoAndItsOwnLabel) {
    struct Case {
        std::vector<Rect> places;
        std::vector<std::string> labels;
        Rect area;
    } cases[] = {
        {{{200, 450, 100, 60}}, {"abcd"}, {200, 422, 100, 88}},                     // the label above
        {{{300, 100, 60, 40}}, {Repeat('a', 12)}, {282, 100, 96, 59}},             // 96 wide at 16
        {{{200, 100, 100, 60}, {400, 300, 100, 60}}, {"abcd", "efgh"}, {200, 100, 100, 88}},
    };
    for (const Case& c : cases) {
        const WordLayout layout = Lay(Placed(c.places, c.labels));
        ASSERT_TRUE(layout.error.empty()) << layout.error;
        EXPECT_EQ(ButtonArea(layout, 0), c.area);
    }
}


// Two rows of 216 without words; a title of 32-pixel lines ending on 348
// leaves cells of 72, a third: warned of; one line fewer, 88: not.
TEST(WordLayoutRules, VideosLeftAThirdOfTheirHeightAreWarnedOf) {
    for (const size_t lines : {7u, 8u}) {
        SCOPED_TRACE(lines);
        Options options = Picture();
        options.grid = Grid{1, 2};
        options.videos = {VideoArgument{"v.mp4", std::nullopt}, VideoArgument{"v.mp4", std::nullopt}};
        options.words.titleLines = std::vector<std::string>(lines, "x");
        options.words.titleSize = 32;
        const WordLayout layout = Lay(options);
        ASSERT_TRUE(layout.error.empty()) << layout.error;
        ASSERT_EQ(PlaceVideos(options).rects.at(0).height, 216);
        EXPECT_EQ(layout.rects.at(0).height, lines == 8 ? 72 : 88);
        const std::vector<std::string> warning = {
            "the words leave the videos of --grid 1x2 a third of their height or less (576x72); give fewer title "
            "lines, or a smaller --title-size or --text-size"};
        EXPECT_EQ(layout.warnings, lines == 8 ? warning : std::vector<std::string>{});
    }
}
}  // namespace
