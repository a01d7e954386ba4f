// The words' drawing held to rules worked out by hand: where the baseline of
// DejaVu Sans lies, the colours and opacity of each layer libass gives, how
// far the shadow lies and how wide the outline is, how ink is laid over a
// picture, and what the tool says of a font file it cannot use.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/dvd/buttons.h"
#include "cli/options.h"
#include "cli/words/ass_text.h"
#include "cli/words/font_choice.h"
#include "cli/words/font_name.h"
#include "cli/words/text_ink.h"
#include "cli/words/text_renderer.h"
#include "cli/words/utf8_text.h"
#include "tests/support/test_support.h"
#include "tests/tool/tool_process.h"

namespace {

using namespace tamomakemenu;
using tamo::test::TempDir;

// DejaVu Sans, as its file says: ascender 1901 and descender 483 of the
// line's height, which libass scales to the font's size.
constexpr double kAscender = 1901.0 / (1901.0 + 483.0);

TextStyle Style(int size, std::optional<Colour> outline = std::nullopt, Colour colour = Colour{200, 100, 50}) {
    TextStyle style;
    style.family = "DejaVu Sans";
    style.size = size;
    style.colour = colour;
    style.outline = outline;
    return style;
}

const InkLayer* LayerOf(const TextInk& ink, bool letters) {
    for (const InkLayer& layer : ink.layers) {
        if (layer.letters == letters) return &layer;
    }
    return nullptr;
}

// The coverage of `layer` at a point of the ink's box, 0 outside it.
int CoverageAt(const InkLayer& layer, int x, int y) {
    x -= layer.left;
    y -= layer.top;
    if (x < 0 || y < 0 || x >= layer.width || y >= layer.height) return 0;
    return layer.coverage[static_cast<size_t>(y) * layer.width + x];
}

struct Centroid {
    double x = 0, y = 0;
};

Centroid CentroidOf(const InkLayer& layer) {
    double sum = 0, x = 0, y = 0;
    for (int row = 0; row < layer.height; ++row) {
        for (int column = 0; column < layer.width; ++column) {
            const double c = layer.coverage[static_cast<size_t>(row) * layer.width + column];
            sum += c;
            x += c * (layer.left + column);
            y += c * (layer.top + row);
        }
    }
    return Centroid{x / sum, y / sum};
}

// Whether the pixels some layer covers at all fill the ink's box to each of
// its edges, and no further.
void ExpectTheBoxHoldsTheInkExactly(const TextInk& ink) {
    int left = ink.width, right = -1, top = ink.height, bottom = -1;
    for (const InkLayer& layer : ink.layers) {
        for (int y = 0; y < layer.height; ++y) {
            for (int x = 0; x < layer.width; ++x) {
                if (layer.coverage[static_cast<size_t>(y) * layer.width + x] == 0) continue;
                left = std::min(left, x + layer.left);
                right = std::max(right, x + layer.left);
                top = std::min(top, y + layer.top);
                bottom = std::max(bottom, y + layer.top);
            }
        }
    }
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(right, ink.width - 1);
    EXPECT_EQ(bottom, ink.height - 1);
}

// DejaVu Sans's "H": 1138 units of 2048 wide and 1493 high, standing on the
// baseline; the em is the size less the room the line keeps for the
// ascender and descender.
double Em(int size) { return size * 2048.0 / 2384.0; }
double HWidth(int size) { return 1138.0 / 2048.0 * Em(size); }
double HHeight(int size) { return 1493.0 / 2048.0 * Em(size); }

// A box of ink spans the letter's own extent and the smoothed pixel, at
// most, at either end.
void ExpectSpans(int pixels, double extent, const std::string& what) {
    EXPECT_GE(pixels, extent - 0.5) << what;
    EXPECT_LE(pixels, extent + 2.0) << what;
}

class WordDrawing : public ::testing::Test {
protected:
    static FontChoice Font() {
        FontChoice font = ChooseFont("");
        EXPECT_TRUE(font.error.empty()) << font.error;
        return font;
    }
    TextRenderer renderer{Font(), 1.0};
};

// The baseline is the foot of an "H": the row under the last one the letter
// covers at least half, which is the ascender rounded to the nearest row.
TEST_F(WordDrawing, TheBaselineIsTheFontsAscenderRoundedToARow) {
    for (const int size : {16, 24, 30, 48, 64, 100}) {
        const int expected = static_cast<int>(std::lround(size * kAscender));
        EXPECT_EQ(renderer.Baseline(Style(size)), expected) << "size " << size;
        EXPECT_EQ(renderer.Baseline(Style(size, Colour{0, 0, 0})), expected) << "size " << size << " with an outline";
    }
}

// Without an outline there is one layer, the letters, in the words' colour
// and opaque; its box is the box of the ink, which lies the ascender less
// the letter's height below the line's top.
TEST_F(WordDrawing, LettersAloneAreOneOpaqueLayerInTheirColour) {
    const int size = 48;
    const TextInk ink = renderer.Draw("H", Style(size));
    ASSERT_EQ(ink.layers.size(), 1u);
    const InkLayer& letters = ink.layers.front();
    EXPECT_TRUE(letters.letters);
    EXPECT_EQ(letters.colour.red, 200);
    EXPECT_EQ(letters.colour.green, 100);
    EXPECT_EQ(letters.colour.blue, 50);
    EXPECT_EQ(letters.opacity, 255);
    ExpectTheBoxHoldsTheInkExactly(ink);
    EXPECT_NEAR(ink.top, size * kAscender - HHeight(size), 1.0);
    ExpectSpans(ink.height, HHeight(size), "the height");
    ExpectSpans(ink.width, HWidth(size), "the width");
}

// With an outline: the letters in their colour, the outline in its colour,
// both opaque, and the shadow black at 0x60 of transparency (159 of 255).
TEST_F(WordDrawing, EachLayerHasItsColourAndOpacity) {
    const Colour outline{10, 120, 230};
    const TextInk ink = renderer.Draw("Ho", Style(48, outline));
    int letters = 0, outlines = 0, shadows = 0;
    for (const InkLayer& layer : ink.layers) {
        const bool isOutline = layer.colour.red == 10 && layer.colour.green == 120 && layer.colour.blue == 230;
        if (layer.letters) {
            ++letters;
            EXPECT_EQ(layer.colour.red, 200);
            EXPECT_EQ(layer.colour.green, 100);
            EXPECT_EQ(layer.colour.blue, 50);
            EXPECT_EQ(layer.opacity, 255);
        } else if (isOutline) {
            ++outlines;
            EXPECT_EQ(layer.opacity, 255);
        } else {
            ++shadows;
            EXPECT_EQ(layer.colour.red, 0);
            EXPECT_EQ(layer.colour.green, 0);
            EXPECT_EQ(layer.colour.blue, 0);
            EXPECT_EQ(layer.opacity, 255 - 0x60);
        }
    }
    EXPECT_EQ(letters, 1);
    EXPECT_EQ(outlines, 1);
    EXPECT_EQ(shadows, 1);
}

// The shadow is the outlined letters moved right and down by the size over
// 16 (at least a pixel); the outline reaches the size over 14 (at least a
// pixel) out of the letters, so that a stem is twice that wider with it.
TEST_F(WordDrawing, TheShadowsOffsetAndTheOutlinesWidthFollowTheSize) {
    struct Case {
        int size;
        double shadow;
        double outline;
    };
    // At 8 pixels the stem is too thin to measure its outline by halves.
    for (const Case& c : {Case{8, 1.0, 0.0}, Case{32, 2.0, 32 / 14.0}, Case{64, 4.0, 64 / 14.0}}) {
        const TextInk ink = renderer.Draw("l", Style(c.size, Colour{0, 0, 255}));
        const InkLayer* letters = LayerOf(ink, true);
        const InkLayer* outline = nullptr;
        const InkLayer* shadow = nullptr;
        for (const InkLayer& layer : ink.layers) {
            if (layer.letters) continue;
            (layer.colour.blue == 255 ? outline : shadow) = &layer;
        }
        ASSERT_TRUE(letters && outline && shadow) << "size " << c.size;
        const Centroid lit = CentroidOf(*outline);
        const Centroid dark = CentroidOf(*shadow);
        EXPECT_NEAR(dark.x - lit.x, c.shadow, 0.3) << "size " << c.size;
        EXPECT_NEAR(dark.y - lit.y, c.shadow, 0.3) << "size " << c.size;
        // Across the middle of the stem: the pixels covered at least half.
        const int row = letters->top + letters->height / 2;
        int stem = 0, outlined = 0;
        for (int x = 0; x < ink.width; ++x) {
            stem += CoverageAt(*letters, x, row) >= 128;
            outlined += CoverageAt(*outline, x, row) >= 128;
        }
        if (c.outline > 0) {
            EXPECT_NEAR(outlined - stem, 2 * c.outline, 1.0) << "size " << c.size;
        }
        // The outline follows the letter: it is no box around the line.
        int empty = 0;
        for (int x = 0; x < outline->width; ++x) empty += CoverageAt(*outline, outline->left + x, outline->top) == 0;
        EXPECT_GT(empty, 0) << "size " << c.size;
    }
}

// With an outline the box holds every layer's faintest pixel, and the
// outline is softened: across a stem its edges fade over several pixels.
TEST_F(WordDrawing, TheOutlinedInksBoxHoldsEveryLayerAndItsEdgesAreSoft) {
    const TextInk ink = renderer.Draw("Hl", Style(48, Colour{0, 0, 255}));
    ExpectTheBoxHoldsTheInkExactly(ink);
    const InkLayer* outline = nullptr;
    for (const InkLayer& layer : ink.layers) {
        if (!layer.letters && layer.colour.blue == 255) outline = &layer;
    }
    ASSERT_NE(outline, nullptr);
    const int row = outline->top + outline->height / 2;
    int partial = 0;
    for (int x = 0; x < ink.width; ++x) {
        const int c = CoverageAt(*outline, x, row);
        partial += c > 0 && c < 255;
    }
    // Four edges, two of the "H" and two of the "l": softened, each fades
    // over five pixels or more (a hard edge's smoothing gives about three).
    EXPECT_GE(partial, 20);
}

// The letters are drawn for the screen, which shows a pixel as wide as its
// shape: on PAL's 16:9 pixels (wider than high) they take fewer pixels
// across than on square ones, on NTSC's 4:3 pixels (narrower) more; from
// one to the other their width changes by the ratio of the two shapes, 1.6,
// and their height not at all.
TEST(WordDrawingAspect, TheLettersWidthFollowsThePixelsShape) {
    const auto drawn = [](double aspect) {
        TextRenderer renderer(ChooseFont(""), aspect);
        return renderer.Draw("HHHH", Style(48));
    };
    const TextInk narrow = drawn(8.0 / 9.0);
    const TextInk wide = drawn(64.0 / 45.0);
    const TextInk square = drawn(1.0);
    const double ratio = static_cast<double>(std::max(narrow.width, wide.width)) / std::min(narrow.width, wide.width);
    EXPECT_NEAR(ratio, 1.6, 0.05) << narrow.width << " and " << wide.width;
    EXPECT_LT(wide.width, square.width);
    EXPECT_GT(narrow.width, square.width);
    EXPECT_EQ(narrow.height, square.height);
    EXPECT_EQ(wide.height, square.height);
}

// What is typed is drawn as typed: a brace opens no command, a backslash
// makes no line break and no hard space.
TEST_F(WordDrawing, BracesAndBackslashesAreLettersNotCommands) {
    const int size = 40;
    // As a command, "\fscx10" would squeeze the letters to a tenth.
    EXPECT_GT(renderer.Draw("{\\fscx10}HHHH", Style(size)).width, renderer.Draw("HHHH", Style(size)).width);
    EXPECT_GT(renderer.Draw("a{\\fscx10}HHHH}", Style(size)).width, renderer.Draw("aHHHH", Style(size)).width);
    // As a line break, "\N" would put the second "H" a line lower.
    EXPECT_LT(renderer.Draw("H\\NH", Style(size)).height, size);
    EXPECT_LT(renderer.Draw("H\\nH", Style(size)).height, size);
    // As a hard space, "\h" would draw nothing.
    EXPECT_FALSE(renderer.Draw("\\h", Style(size)).Empty());
}

// A family's name may hold a comma (a font file's own name can), which
// must not split the style it is named in: the letters come out as those of
// the name without it, at their size.
TEST_F(WordDrawing, ACommaInTheFamilysNameLeavesTheStyleWhole) {
    TextStyle withComma = Style(40);
    withComma.family = "DejaVu,Sans";
    TextStyle withSpace = Style(40);
    withSpace.family = "DejaVu Sans";
    const TextInk drawn = renderer.Draw("HHHH", withComma);
    const TextInk expected = renderer.Draw("HHHH", withSpace);
    EXPECT_EQ(drawn.width, expected.width);
    EXPECT_EQ(drawn.height, expected.height);
    ASSERT_EQ(drawn.layers.size(), expected.layers.size());
    for (size_t index = 0; index < drawn.layers.size(); ++index) {
        EXPECT_EQ(drawn.layers[index].coverage, expected.layers[index].coverage) << "layer " << index;
    }
}

// A line takes its direction from its first strong letter: Hebrew first,
// the line runs from the right, so the Latin word after it (its "g"s the
// only ink under the baseline) ends up on the left; Latin first, on the
// left as well, since it comes first.
TEST_F(WordDrawing, ALineRunsTheWayItsFirstStrongLetterReads) {
    const int size = 48;
    const int baseline = static_cast<int>(std::lround(size * kAscender));
    for (const char* text : {"\xd7\x90\xd7\x91\xd7\x92\xd7\x93 gggg", "gggg \xd7\x90\xd7\x91\xd7\x92\xd7\x93"}) {
        const TextInk ink = renderer.Draw(text, Style(size));
        const InkLayer* letters = LayerOf(ink, true);
        ASSERT_NE(letters, nullptr);
        int left = 0, right = 0;
        for (int y = baseline + 3 - ink.top; y < ink.height; ++y) {
            for (int x = 0; x < ink.width; ++x) {
                if (CoverageAt(*letters, x, y) < 128) continue;
                (x < ink.width / 2 ? left : right) += 1;
            }
        }
        EXPECT_GT(left, 50) << text;
        EXPECT_EQ(right, 0) << text;
    }
}

// A character no font has is noted, by its code, once drawn.
TEST_F(WordDrawing, ACharacterNoFontHasIsNoted) {
    EXPECT_TRUE(renderer.MissingCharacters().empty());
    renderer.Draw("a\xf4\x8f\xbf\xbd b", Style(24));  // U+10FFFD, a private character
    EXPECT_EQ(renderer.MissingCharacters(), (std::set<unsigned>{0x10FFFD}));
}

// Ink is laid over the picture as coverage x opacity of its colour, the
// rest of the picture's, rounded to the nearest level; channels in order.
TEST(WordInk, IsBlendedByCoverageAndOpacityRoundedToTheNearestLevel) {
    struct Case {
        int coverage;
        int opacity;
        uint8_t expected[3];
    };
    // Colour (200, 100, 50) over (10, 20, 30): each channel is
    // (c * a + p * (65025 - a)) / 65025 rounded, a = coverage * opacity.
    const Case cases[] = {
        {255, 255, {200, 100, 50}},
        {0, 255, {10, 20, 30}},
        {255, 0, {10, 20, 30}},
        {128, 255, {105, 60, 40}},   // a = 32640
        {255, 159, {128, 70, 42}},   // a = 40545: 128.47, 69.88, 42.47
        {100, 100, {39, 32, 33}},    // a = 10000: 39.22, 32.30, 33.07
        {1, 255, {11, 20, 30}},      // a = 255: 10.75, 20.31, 30.08
    };
    for (const Case& c : cases) {
        TextInk ink;
        ink.width = 2;
        ink.height = 1;
        InkLayer layer;
        layer.width = 1;
        layer.height = 1;
        layer.left = 1;
        layer.coverage = {static_cast<uint8_t>(c.coverage)};
        layer.colour = Colour{200, 100, 50};
        layer.opacity = c.opacity;
        ink.layers.push_back(layer);
        RgbPicture picture;
        picture.width = 3;
        picture.height = 2;
        for (int pixel = 0; pixel < 6; ++pixel) picture.rgb.insert(picture.rgb.end(), {10, 20, 30});
        // The box's corner at (1, 1): the layer's one pixel lands on (2, 1),
        // the last column and row.
        PaintInk(ink, 1, 1, picture);
        for (int pixel = 0; pixel < 6; ++pixel) {
            const uint8_t* rgb = &picture.rgb[static_cast<size_t>(pixel) * 3];
            const bool painted = pixel == 5;
            for (int channel = 0; channel < 3; ++channel) {
                const int want = painted ? c.expected[channel] : std::vector<int>{10, 20, 30}[channel];
                EXPECT_EQ(rgb[channel], want) << "coverage " << c.coverage << " opacity " << c.opacity << " pixel "
                                              << pixel << " channel " << channel;
            }
        }
    }
}

// A font file is read whole; one that cannot be read says so, one that is
// read but holds no font says that.
TEST(WordFontFile, WhatCannotBeReadIsToldApartFromWhatIsNoFont) {
    TempDir dir;
    std::ifstream dejaVu("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    const std::vector<char> font((std::istreambuf_iterator<char>(dejaVu)), std::istreambuf_iterator<char>());
    ASSERT_GT(font.size(), 1000u);
    const std::string truncated = dir.Path() + "/truncated.ttf";
    std::ofstream(truncated, std::ios::binary).write(font.data(), 200);
    const std::string empty = dir.Path() + "/empty.otf";
    std::ofstream(empty, std::ios::binary).flush();
    const std::string whole = dir.Path() + "/whole.ttf";
    std::ofstream(whole, std::ios::binary).write(font.data(), static_cast<std::streamsize>(font.size()));
    const std::string missing = dir.Path() + "/gone/missing.ttf";
    const std::string underAFile = whole + "/inside.ttf";

    struct Case {
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {truncated, "--font '" + truncated + "': not a font file (TrueType or OpenType) that can be read"},
        {empty, "--font '" + empty + "': not a font file (TrueType or OpenType) that can be read"},
        {missing, "--font '" + missing + "': the file cannot be read"},
        {underAFile, "--font '" + underAFile + "': the file cannot be read"},
        {whole, ""},
    };
    for (const Case& c : cases) {
        const FontChoice choice = ChooseFont(c.path);
        EXPECT_EQ(choice.error, c.error);
        if (c.error.empty()) {
            EXPECT_EQ(choice.family, "DejaVu Sans");
            EXPECT_EQ(choice.fileData.size(), font.size());
        }
    }
    // A file that opens but fails while it is read: the kernel's memory of
    // this process, unmapped at its start.
    const std::string failing = "/proc/self/mem";
    if (std::ifstream(failing).is_open()) {
        EXPECT_EQ(ChooseFont(failing).error, "--font '" + failing + "': the file cannot be read");
    }
    // A file its reader may not open, where the system holds that.
    if (geteuid() != 0) {
        const std::string locked = dir.Path() + "/locked.ttf";
        std::ofstream(locked, std::ios::binary).write(font.data(), static_cast<std::streamsize>(font.size()));
        ASSERT_EQ(chmod(locked.c_str(), 0), 0);
        EXPECT_EQ(ChooseFont(locked).error, "--font '" + locked + "': the file cannot be read");
    }
}

// What --font names: a file when it holds a folder (either slash) or ends
// in a font's extension in any case, else a family.
TEST(WordFontFile, AFileIsNamedByAFolderOrAFontsExtension) {
    struct Case {
        const char* font;
        bool file;
    };
    const Case cases[] = {
        {"DejaVu Sans", false}, {"Sans.Bold", false}, {"x.woff", false}, {"", false},
        {"a.ttf", true},         {"a.otf", true},      {"a.ttc", true},   {"a.otc", true},
        {"A.TTF", true},         {"b.OtF", true},      {"fonts/a", true}, {"fonts\\a", true},
    };
    for (const Case& c : cases) EXPECT_EQ(NamesFontFile(c.font), c.file) << "'" << c.font << "'";
}

// Runs in `folder` for its scope.
class InFolder {
public:
    explicit InFolder(const std::string& folder) : m_old(getcwd(nullptr, 0)) { EXPECT_EQ(chdir(folder.c_str()), 0); }
    ~InFolder() {
        EXPECT_EQ(chdir(m_old), 0);
        std::free(m_old);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    char* m_old;
};

// A family in any case is the installed one; one not installed is replaced
// by the one fontconfig gives, which the warning names with its file; a name
// that is a file here is that file when it holds a font, else a family.
TEST(WordFontFamily, WhatIsDrawnAndWhatTheWarningSays) {
    const FontChoice byDefault = ChooseFont("");
    EXPECT_EQ(byDefault.family, "DejaVu Sans");
    EXPECT_EQ(byDefault.warning, "");
    EXPECT_EQ(byDefault.error, "");
    EXPECT_TRUE(byDefault.fileData.empty());
    const FontChoice anyCase = ChooseFont("dejavu SANS");
    EXPECT_EQ(anyCase.warning, "");
    EXPECT_EQ(anyCase.family, "dejavu SANS");

    const FontChoice unknown = ChooseFont("Nowhere Grotesk");
    EXPECT_EQ(unknown.error, "");
    EXPECT_FALSE(unknown.family.empty());
    EXPECT_NE(unknown.family, "Nowhere Grotesk");
    const std::string start = "the font family 'Nowhere Grotesk' is not installed; the words are drawn in '" +
                              unknown.family + "' (/";
    EXPECT_EQ(unknown.warning.substr(0, start.size()), start) << unknown.warning;
    EXPECT_EQ(unknown.warning.substr(unknown.warning.size() - 9), ") instead") << unknown.warning;

    TempDir dir;
    InFolder here(dir.Path());
    std::ofstream("Menu Font") << "not a font\n";
    const FontChoice notAFont = ChooseFont("Menu Font");
    EXPECT_EQ(notAFont.error, "");
    EXPECT_TRUE(notAFont.fileData.empty());
    std::ifstream dejaVu("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::ofstream("House Font", std::ios::binary) << dejaVu.rdbuf();
    const FontChoice aFont = ChooseFont("House Font");
    EXPECT_EQ(aFont.error, "");
    EXPECT_EQ(aFont.family, "DejaVu Sans");
    EXPECT_EQ(aFont.file, "House Font");
    EXPECT_FALSE(aFont.fileData.empty());
}

// Where no font at all is installed, the warning says the words may not
// show.
TEST(WordFontFamily, NoFontAtAllIsWarnedOf) {
    TempDir dir;
    const std::string config = dir.File("fonts.conf");
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << dir.Path() << "</dir><cachedir>"
                          << dir.Path() << "</cachedir></fontconfig>\n";
    const char* old = std::getenv("FONTCONFIG_FILE");
    const std::string kept = old ? old : "";
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    const FontChoice choice = ChooseFont("DejaVu Sans");
    if (old) setenv("FONTCONFIG_FILE", kept.c_str(), 1);
    else unsetenv("FONTCONFIG_FILE");
    EXPECT_EQ(choice.warning, "no font of the family 'DejaVu Sans' or any other is installed; the words may not show");
    EXPECT_EQ(choice.error, "");
}

}  // namespace

namespace {

using namespace tamomakemenu;

// The edges of UTF-8: the first and last character of each length, either
// side of the surrogates, and bytes that cannot follow a lead.
TEST(Utf8Edges, EveryBoundaryOfWellFormedText) {
    const struct {
        std::string text;
        bool utf8;
    } cases[] = {
        {"\x7f", true},                  // the last of one byte
        {"\xc2\x80", true},              // U+0080, the first of two bytes
        {"\xc1\xbf", false},             // U+007F in two bytes
        {"\xdf\xbf", true},              // U+07FF
        {"\xed\x9f\xbf", true},          // U+D7FF, below the surrogates
        {"\xed\xbf\xbf", false},         // U+DFFF, the last surrogate
        {"\xee\x80\x80", true},          // U+E000, above them
        {"\xef\xbf\xbf", true},          // U+FFFF
        {"\xf0\x90\x80\x80", true},      // U+10000, the first of four bytes
        {"\xf4\x8f\xbf\xbf", true},      // U+10FFFF, the last character
        {"\xf5\x80\x80\x80", false},     // no such lead
        {"\xc3\xc3", false},             // a lead where a continuation goes
        {"\xc3\x28", false},             // a plain letter where it goes
        {"\xe2\x82", false},             // cut short at the end
        {"a\xc3\xa9", true},             // a whole character at the very end
        {"\xff", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsUtf8(c.text), c.utf8) << testing::PrintToString(c.text);
}

// Control characters, DEL among them, become spaces; everything from a
// space up, and every byte of a character past ASCII, stays.
TEST(Utf8Edges, ControlsBecomeSpacesAndNothingElseChanges) {
    EXPECT_EQ(WithoutControls(std::string("a\x01\x1f\x7f\tb\x00", 7)), "a    b ");
    EXPECT_EQ(WithoutControls(" ~caf\xc3\xa9 \xe2\x80\xa8"), " ~caf\xc3\xa9 \xe2\x80\xa8");
}

// A title breaks at a line feed, a carriage return and line feed, and a
// typed "\n"; a carriage return alone is a control, a space.
TEST(Utf8Edges, TitleLinesBreakAtEveryKindOfLineEnd) {
    const struct {
        std::string typed;
        std::vector<std::string> lines;
    } cases[] = {
        {"one\r\ntwo", {"one", "two"}},
        {"one\r\n\r\ntwo", {"one", "", "two"}},
        {"a\rb", {"a b"}},
        {"\\nsecond", {"", "second"}},
        {"end\r", {"end "}},
    };
    for (const auto& c : cases) EXPECT_EQ(TitleLines(c.typed), c.lines) << testing::PrintToString(c.typed);
}

CommandLine Parsed(std::vector<std::string> words, std::vector<std::string> videos = {"a.mp4"}) {
    std::vector<std::string> arguments = {"-b", "bg.png", "-o", "m.mpg"};
    arguments.insert(arguments.end(), words.begin(), words.end());
    for (const std::string& video : videos) arguments.push_back(video + "@0,0,8x8");
    return ParseCommandLine(arguments);
}

// Each of the words' options refuses what it cannot take, in these words.
TEST(WordOptionsWording, EachRefusalSaysWhatIsWrong) {
    TempDir dir;
    const std::string folder = dir.Path();
    const struct {
        std::vector<std::string> words;
        std::vector<std::string> videos;
        std::string error;
    } cases[] = {
        {{"--title", "caf\xe9"}, {"a.mp4"}, "--title: the text is not UTF-8; give it in UTF-8"},
        {{"--label", "ok", "--label", "\xff"}, {"a.mp4", "b.mp4"},
         "--label (label 2): the text is not UTF-8; give it in UTF-8"},
        {{"--font", "\xc3"}, {"a.mp4"}, "--font: the text is not UTF-8; give it in UTF-8"},
        {{"--title", ""}, {"a.mp4"}, "--title wants a text"},
        {{"--title", "\\n \n"}, {"a.mp4"}, "--title wants a text"},
        {{"--font", ""}, {"a.mp4"}, "--font wants a font family, such as 'DejaVu Sans', or a font file"},
        {{"--label", "a", "--labels-from-names"}, {"a.mp4"},
         "--label and --labels-from-names exclude each other; give one of them"},
        {{"--label", "a", "--label", "b", "--label", "c"}, {"a.mp4", "b.mp4"},
         "3 labels given for 2 videos; give at most one --label a video"},
        {{"--highlight", "both", "--title", "T"}, {"a.mp4"},
         "--highlight text and both recolour the labels: give --label or --labels-from-names"},
        {{"--highlight", "text", "--label", " "}, {"a.mp4"},
         "--highlight text and both recolour the labels: give --label or --labels-from-names"},
        {{"--highlight", "box", "--label", "a"}, {"a.mp4"}, "--highlight wants frame, text or both, not 'box'"},
        {{"--font", folder + "/gone.ttf"}, {"a.mp4"}, "--font '" + folder + "/gone.ttf': no such font file"},
        {{"--font", folder + "/"}, {"a.mp4"}, "--font '" + folder + "/' is a folder; give a font file in it"},
        {{"--font", "/dev/null"}, {"a.mp4"}, "--font '/dev/null' is not a plain file; give a font file"},
    };
    for (const auto& c : cases) {
        const CommandLine parsed = Parsed(c.words, c.videos);
        EXPECT_EQ(parsed.command, Command::UsageError) << testing::PrintToString(c.words);
        EXPECT_EQ(parsed.error, c.error) << testing::PrintToString(c.words);
    }
}

// What the words' options take: as many labels as videos, an outline or
// none, each look of the highlight, labels from the files' names.
TEST(WordOptionsWording, WhatIsTakenIsKept) {
    const CommandLine two = Parsed({"--label", "a", "--label", "b"}, {"a.mp4", "b.mp4"});
    ASSERT_NE(two.command, Command::UsageError) << two.error;
    EXPECT_EQ(two.options.words.labels, (std::vector<std::string>{"a", "b"}));

    const CommandLine none = Parsed({"--outline", "none", "--label", "a"});
    ASSERT_NE(none.command, Command::UsageError) << none.error;
    EXPECT_FALSE(none.options.words.outline.has_value());
    const CommandLine red = Parsed({"--outline", "ff0000", "--label", "a"});
    ASSERT_NE(red.command, Command::UsageError) << red.error;
    EXPECT_EQ(red.options.words.outline, (Colour{255, 0, 0}));

    const struct {
        const char* look;
        HighlightLook expected;
    } looks[] = {{"frame", HighlightLook::Frame}, {"text", HighlightLook::Text}, {"both", HighlightLook::Both}};
    for (const auto& l : looks) {
        const CommandLine parsed = Parsed({"--highlight", l.look, "--label", "a"});
        ASSERT_NE(parsed.command, Command::UsageError) << parsed.error;
        EXPECT_EQ(parsed.options.highlightLook, l.expected) << l.look;
    }

    // A name's extension goes, but a name that is all extension keeps it;
    // on this system a backslash is a letter of the name.
    const CommandLine named = Parsed({"--labels-from-names"}, {"clips/.hidden", "x/a.b.mp4", "dir.d/plain", "a\\b.mp4"});
    ASSERT_NE(named.command, Command::UsageError) << named.error;
    EXPECT_EQ(named.options.words.labels, (std::vector<std::string>{".hidden", "a.b", "plain", "a\\b"}));
}

}  // namespace

namespace {

using namespace tamomakemenu;

// Right of a button is the one in its row, though another lies nearer but
// lower down: what lies to the side counts twice what lies ahead.
TEST(ButtonRules, ANeighbourInLineWinsOverANearerOneAside) {
    //  A . . B
    //    C
    const std::vector<Rect> rects = {{0, 0, 20, 20}, {300, 0, 20, 20}, {100, 120, 20, 20}};
    const std::vector<ButtonLinks> links = ButtonNeighbours(rects);
    EXPECT_EQ(links[0].right, 1u);
    EXPECT_EQ(links[1].left, 0u);
    EXPECT_EQ(links[0].down, 2u);
    EXPECT_EQ(links[2].up, 0u);
}

// Every character XML gives a meaning is escaped in the pictures' names.
TEST(ButtonRules, ThePicturesNamesAreEscapedForXml) {
    const ButtonPictures pictures = PicturesBeside("it's <my>/menu.xml");
    const std::string xml = SpumuxXml({{10, 20, 100, 80}}, pictures, {720, 576});
    EXPECT_NE(xml.find("<subpictures format=\"PAL\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("highlight=\"it&apos;s &lt;my&gt;/menu-highlight.png\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("select=\"it&apos;s &lt;my&gt;/menu-select.png\""), std::string::npos) << xml;
}

}  // namespace

namespace {

using tamo::test::TempDir;

// The buttons' pictures of a menu the tool makes, as RGBA.
class ButtonPicturesMade : public ::testing::Test {
protected:
    std::string File(const std::string& name) const { return m_dir.File(name); }
    // Makes the menu with `arguments` and the videos at `places`; returns
    // the highlight and the select picture.
    std::pair<std::string, std::string> Make(const std::vector<std::string>& arguments,
                                             const std::vector<std::string>& places) {
        EXPECT_TRUE(tamo::test::Ffmpeg("-f lavfi -i color=c=black:s=720x576 -frames:v 1 '" + File("ground.png") + "'"));
        EXPECT_TRUE(tamo::test::Ffmpeg("-f lavfi -i color=c=blue:s=64x48:r=25:d=1 -c:v mpeg4 '" + File("blue.mp4") + "'"));
        std::vector<std::string> all = {"-q", "-b", File("ground.png"), "-o", File("menu.vob"), "-t", "1", "--dvd", "pal",
                                        "--highlight-color", "102030,c0b0a0", "--buttons", File("menu.xml")};
        all.insert(all.end(), arguments.begin(), arguments.end());
        for (const std::string& place : places) all.push_back(File("blue.mp4") + "@" + place);
        const tamo::test::ToolResult result = tamo::test::RunTool(all, File("out.txt"));
        EXPECT_TRUE(result.exited && result.status == 0) << result.err;
        return {Rgba("menu-highlight.png"), Rgba("menu-select.png")};
    }

private:
    std::string Rgba(const std::string& png) {
        const std::string raw = File(png + ".rgba");
        EXPECT_TRUE(tamo::test::Ffmpeg("-i '" + File(png) + "' -f rawvideo -pix_fmt rgba '" + raw + "'"));
        return tamo::test::ReadFileBytes(raw);
    }
    TempDir m_dir;
};

std::string PixelAt(const std::string& rgba, int x, int y) {
    const size_t at = (static_cast<size_t>(y) * 720 + x) * 4;
    if (at + 4 > rgba.size()) return "outside";
    char text[16];
    std::snprintf(text, sizeof text, "%02x%02x%02x/%02x", static_cast<unsigned char>(rgba[at]),
                  static_cast<unsigned char>(rgba[at + 1]), static_cast<unsigned char>(rgba[at + 2]),
                  static_cast<unsigned char>(rgba[at + 3]));
    return text;
}

struct Window {
    int left, top, right, bottom;  // right and bottom: one past
};

bool Opaque(const std::string& rgba, int x, int y) { return PixelAt(rgba, x, y).substr(7) != "00"; }

// The box of what is opaque in `window`; left > right when nothing is.
Window OpaqueBox(const std::string& rgba, const Window& window) {
    Window box{window.right, window.bottom, window.left - 1, window.top - 1};
    for (int y = window.top; y < window.bottom; ++y) {
        for (int x = window.left; x < window.right; ++x) {
            if (!Opaque(rgba, x, y)) continue;
            box.left = std::min(box.left, x), box.right = std::max(box.right, x + 1);
            box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y + 1);
        }
    }
    return box;
}

// The lengths of the opaque runs along a row (or a column) of the box.
std::vector<int> Runs(const std::string& rgba, const Window& box, bool row, int at) {
    std::vector<int> runs;
    bool inRun = false;
    const int from = row ? box.left : box.top, to = row ? box.right : box.bottom;
    for (int i = from; i < to; ++i) {
        const bool opaque = row ? Opaque(rgba, i, at) : Opaque(rgba, at, i);
        if (opaque && !inRun) runs.push_back(0);
        if (opaque) ++runs.back();
        inRun = opaque;
    }
    return runs;
}

// A frame is four pixels thick inside its rectangle on every side, opaque,
// in the highlight and the select colour; inside it and around it the
// pictures are clear.
TEST_F(ButtonPicturesMade, AFrameIsFourPixelsThickOpaqueAndInItsColour) {
    const auto [highlight, select] = Make({}, {"200,100,320x240", "40,400,80x60"});
    for (const auto& [rgba, colour] : {std::pair{highlight, "102030/ff"}, std::pair{select, "c0b0a0/ff"}}) {
        ASSERT_EQ(rgba.size(), 720u * 576 * 4);
        for (const Window window : {Window{150, 50, 600, 390}, Window{0, 350, 160, 500}}) {
            const Window box = OpaqueBox(rgba, window);
            ASSERT_LT(box.left, box.right);
            EXPECT_GE(box.right - box.left, 60);
            EXPECT_EQ(Runs(rgba, box, true, (box.top + box.bottom) / 2), (std::vector<int>{4, 4})) << colour;
            EXPECT_EQ(Runs(rgba, box, false, (box.left + box.right) / 2), (std::vector<int>{4, 4})) << colour;
            EXPECT_EQ(Runs(rgba, box, true, box.top), (std::vector<int>{box.right - box.left})) << colour;
            EXPECT_EQ(Runs(rgba, box, false, box.right - 1), (std::vector<int>{box.bottom - box.top})) << colour;
            for (int y = window.top; y < window.bottom; ++y) {
                for (int x = window.left; x < window.right; ++x) {
                    const std::string pixel = PixelAt(rgba, x, y);
                    if (pixel != "000000/00") ASSERT_EQ(pixel, colour) << x << "," << y;
                }
            }
        }
    }
}

// With --highlight text a button with letters shows them and no frame; one
// without keeps its frame. With both, the frame and the letters; with
// frame, the frame alone.
TEST_F(ButtonPicturesMade, TheLookDecidesFrameAndLetters) {
    struct Case {
        const char* look;
        bool labelledFramed;
        bool letters;
    };
    for (const Case& c : {Case{"text", false, true}, Case{"both", true, true}, Case{"frame", true, false}}) {
        SCOPED_TRACE(c.look);
        const auto [highlight, select] = Make({"--highlight", c.look, "--label", "HHHH", "--label", "", "--text-size", "40"},
                                              {"100,100,200x150", "400,100,200x150"});
        ASSERT_EQ(highlight.size(), 720u * 576 * 4);
        const Window labelled{60, 60, 340, 420};
        const Window bare{360, 60, 640, 420};
        // Across the middle of the videos: a frame's two edges, or nothing.
        const std::vector<int> edges = {4, 4};
        EXPECT_EQ(Runs(highlight, labelled, true, 175), c.labelledFramed ? edges : std::vector<int>());
        EXPECT_EQ(Runs(highlight, bare, true, 175), edges);
        // Inside the frame, or the letters' own box: the letters, or nothing.
        const Window box = OpaqueBox(highlight, labelled);
        size_t letters = 0;
        for (int y = box.top + 4; y < box.bottom - 4; ++y) {
            for (int x = box.left + 4; x < box.right - 4; ++x) letters += Opaque(highlight, x, y);
        }
        if (c.letters) EXPECT_GT(letters, 200u);
        else EXPECT_EQ(letters, 0u);
    }
}

}  // namespace
