/*
 * Turns the program's arguments into a checked CommandLine: what to do, with which options, or one
 * error text. The arguments are walked once; each option is looked up in a table and handed to its
 * setter, which checks the value alone and stores it, while other arguments are read as videos
 * with optional "@" parts. Rules that involve several options wait until the walk is over, so
 * options may come in any order. These later checks also fill in values that follow from others,
 * such as the DVD size and rate, and so their order matters. All steps share one Parser, whose
 * first error ends the walk and decides the final command.
 */
#include "cli/options.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <limits>

#include "cli/disc/chapters.h"
#include "cli/disc/disc_size.h"
#include "cli/disc/volume_label.h"
#include "cli/value_parsing.h"
#include "cli/words/font_name.h"
#include "cli/words/utf8_text.h"

namespace tamomakemenu {

namespace {

// Both limits are themselves allowed. kMaxSide also bounds the values of a video's place, and half
// of it bounds the margin, but the error texts spell the numbers out and must be changed along
// with it.
constexpr int kMinSide = 16;
constexpr int kMaxSide = 8192;
constexpr double kMaxFps = 1000.0;

// Collects options while the arguments are walked; the first error sticks.
struct Parser {
    CommandLine result;
    // Set by Apply for options that only make sense for a menu. CheckDemo reads it after the walk,
    // so it does not matter whether --demo came before or after them.
    bool sawRenderOption = false;

    // Keeps the first message because later checks may fail only as a result of the first fault.
    // Since it returns void, a setter can report and leave in one statement with "return
    // parser.Fail(...)".
    void Fail(const std::string& message) {
        if (result.error.empty()) result.error = message;
    }
    Options& options() { return result.options; }
};

using Setter = std::function<void(Parser&, const std::string& value)>;

// One row of the option table. The setter gets an empty string when takesValue is false.
struct OptionRule {
    char shortName;  // 0: long form only
    const char* longName;
    bool takesValue;
    bool rendersOnly;  // meaningless together with --demo
    Setter set;
};

// Checks the form, then the range, then evenness, each with its own text. 720x576 passes, 8194x576
// fails on the range and 721x576 on evenness. Nothing is stored unless all three hold.
void SetSize(Parser& parser, const std::string& value) {
    const auto size = ParseSize(value);
    if (!size) return parser.Fail("--size wants WIDTHxHEIGHT, such as 720x576, not '" + value + "'");
    if (size->width < kMinSide || size->height < kMinSide || size->width > kMaxSide || size->height > kMaxSide) {
        return parser.Fail("--size " + value + ": each side must be between 16 and 8192 pixels");
    }
    if (size->width % 2 != 0 || size->height % 2 != 0) {
        return parser.Fail("--size " + value + ": width and height must be even");
    }
    parser.options().size = *size;
    // Recorded apart from the size so that ApplyDvdPreset can tell a size the user gave from one
    // that was already there.
    parser.options().sizeGiven = true;
}

// Only the upper limit is tested here; ParseRate decides what counts as a rate at all. 30000/1001
// is far below the limit, while 1001 is refused.
void SetFps(Parser& parser, const std::string& value) {
    const auto fps = ParseRate(value);
    if (!fps || *fps > kMaxFps) {
        return parser.Fail("--fps wants a rate above 0 and up to 1000, such as 25, 29.97 or 30000/1001, not '" +
                           value + "'");
    }
    parser.options().fps = *fps;
    parser.options().fpsGiven = true;
}

void SetLength(Parser& parser, const std::string& value) {
    // ParseCount gives no number both for text that is not a count and for one too large to hold.
    // The test that follows tells them apart: only digits and yet no number means too large. The
    // check for an empty value is needed there, since an empty string also contains no character
    // that is not a digit.
    const auto seconds = ParseCount(value);
    // Whole seconds, only too many: say so, not that they are no seconds.
    if (!seconds && !value.empty() && value.find_first_not_of("0123456789") == std::string::npos) {
        return parser.Fail("--length is at most " + std::to_string(std::numeric_limits<int>::max()) + " seconds, not '" +
                           value + "'");
    }
    if (!seconds || *seconds < 1) return parser.Fail("--length wants whole seconds, 1 or more, not '" + value + "'");
    parser.options().seconds = *seconds;
}

// 0 is refused, so leaving the option out is the only way to keep the default number of threads.
void SetThreads(Parser& parser, const std::string& value) {
    const auto threads = ParseCount(value);
    if (!threads || *threads < 1 || *threads > kMaxThreads) {
        return parser.Fail("--threads wants a number of threads, 1 to 64, not '" + value + "'");
    }
    parser.options().threads = *threads;
}

// Uses ParseSize because COLUMNSxROWS has the same form as a size: 3x2 gives width 3, which
// becomes the columns, and height 2, the rows.
void SetGrid(Parser& parser, const std::string& value) {
    const auto grid = ParseSize(value);
    if (!grid || grid->width < 1 || grid->height < 1 || grid->width > kMaxVideos || grid->height > kMaxVideos) {
        return parser.Fail("--grid wants COLUMNSxROWS, each 1 to 20, such as 2x2, not '" + value + "'");
    }
    parser.options().grid = Grid{grid->width, grid->height};
}

// The text must match exactly, and an unknown word leaves the option as it was. The other setters
// that choose between fixed words work the same way.
void SetAspect(Parser& parser, const std::string& value) {
    if (value == "16:9") parser.options().aspect = Ratio{16, 9};
    else if (value == "4:3") parser.options().aspect = Ratio{4, 3};
    else parser.Fail("--aspect wants 16:9 or 4:3, not '" + value + "'");
}

void SetDemo(Parser& parser, const std::string& value) {
    // An empty folder must be refused here, because an empty demoDirectory is how ParseCommandLine
    // recognises that no demo was asked for.
    if (value.empty()) return parser.Fail("--demo wants a folder to write into");
    parser.options().demoDirectory = value;
}

void SetFit(Parser& parser, const std::string& value) {
    if (value == "keep") parser.options().fit = Fit::Keep;
    else if (value == "stretch") parser.options().fit = Fit::Stretch;
    else parser.Fail("--fit wants keep or stretch, not '" + value + "'");
}

// Only records the standard. Size and rate are set by ApplyDvdPreset once all arguments are read,
// so that -s or -r is noticed on either side of --dvd.
void SetDvd(Parser& parser, const std::string& value) {
    if (value == "pal") parser.options().dvd = DvdStandard::Pal;
    else if (value == "ntsc") parser.options().dvd = DvdStandard::Ntsc;
    else parser.Fail("--dvd wants pal or ntsc, not '" + value + "'");
}

void SetMargin(Parser& parser, const std::string& value) {
    const auto margin = ParseCount(value);
    if (!margin || *margin > kMaxSide / 2) {
        return parser.Fail("--margin wants whole pixels, 0 to 4096, not '" + value + "'");
    }
    // Even, so that the cells keep their corners on even pixels.
    parser.options().margin = (*margin + 1) / 2 * 2;
}

// Shared by the options that name a file; the caller passes the field to fill and the option's
// name for the message. Empty is refused because the later checks read an empty field as an option
// that was not given.
void SetFile(Parser& parser, std::string& field, const char* option, const std::string& value) {
    if (value.empty()) return parser.Fail(std::string("--") + option + " wants a file name");
    field = value;
}

void SetFolder(Parser& parser, std::string& field, const char* option, const std::string& value) {
    if (value.empty()) return parser.Fail(std::string("--") + option + " wants a folder to write");
    field = value;
}

// The converted label is what is measured and stored, not the typed text, so the limits apply to
// what will be used.
void SetVolume(Parser& parser, const std::string& value) {
    const std::string label = VolumeLabelOf(value);
    if (label.empty() || label.size() > kMostLabelCharacters) {
        return parser.Fail("--volume wants a label of 1 to 32 letters, digits and underscores (lower case is raised, "
                           "other characters become _), not '" + value + "'");
    }
    parser.options().volume = label;
}

void SetDiscSize(Parser& parser, const std::string& value) {
    const auto bytes = ParseDiscSize(value);
    if (!bytes) return parser.Fail("--disc-size wants 4.7G, 8.5G or a whole number of bytes, not '" + value + "'");
    parser.options().discSize = *bytes;
}

void SetChapters(Parser& parser, const std::string& value) {
    // The range and the number of decimals are left to ParseChapterMinutes; its empty result
    // covers a malformed value as well as one out of range.
    const auto minutes = ParseChapterMinutes(value);
    if (!minutes) {
        return parser.Fail("--chapters wants minutes between chapters, 0.05 to 600 with at most three decimals, "
                           "such as 5 or 0.5, not '" + value + "'");
    }
    parser.options().chapterMinutes = *minutes;
}

// Whether the codec suits the disc is checked later in CheckDisc, since --dvd and --disc may still
// follow.
void SetAudioCodec(Parser& parser, const std::string& value) {
    if (value == "mp2") parser.options().audioCodec = AudioCodec::Mp2;
    else if (value == "ac3") parser.options().audioCodec = AudioCodec::Ac3;
    else parser.Fail("--audio-codec wants mp2 or ac3, not '" + value + "'");
}

void SetHighlight(Parser& parser, const std::string& value) {
    const auto comma = value.find(',');
    // Without a comma the position is npos, so substr takes the whole value and the one colour
    // serves both purposes. With "FF0000,00FF00" the first part becomes the highlight and the
    // second the select colour.
    const auto highlight = ParseColour(value.substr(0, comma));
    const auto select = comma == std::string::npos ? highlight : ParseColour(value.substr(comma + 1));
    // Both colours must be readable before either is stored, so a half-valid pair changes nothing.
    if (!highlight || !select) {
        return parser.Fail("--highlight-color wants COLOUR or HIGHLIGHT,SELECT, each RRGGBB in hexadecimal or one "
                           "of " + ColourNames() + ", not '" + value + "'");
    }
    parser.options().highlight = *highlight;
    parser.options().select = *select;
}

// What a user types for the menu's words must be UTF-8, so that it is shown
// as typed.
bool CheckUtf8(Parser& parser, const std::string& option, const std::string& value) {
    // On false the error has already been reported, so callers just return.
    if (IsUtf8(value)) return true;
    parser.Fail(option + ": the text is not UTF-8; give it in UTF-8");
    return false;
}

WordOptions& Words(Parser& parser) { return parser.options().words; }

void SetTitle(Parser& parser, const std::string& value) {
    if (!CheckUtf8(parser, "--title", value)) return;
    // A second --title replaces the first, unlike --label, which adds to a list. The emptiness
    // test follows the split because TitleLines decides which lines remain.
    Words(parser).titleLines = TitleLines(value);
    if (Words(parser).titleLines.empty()) return parser.Fail("--title wants a text");
}

// The number in the message counts the labels given so far plus this one, so the third --label is
// "label 3". An empty text is still added to the list, so that the labels after it keep their
// position.
void SetLabel(Parser& parser, const std::string& value) {
    const size_t number = parser.options().words.labels.size() + 1;
    if (!CheckUtf8(parser, "--label (label " + std::to_string(number) + ")", value)) return;
    Words(parser).labels.push_back(WithoutControls(value));
}

void SetFont(Parser& parser, const std::string& value) {
    if (value.empty()) return parser.Fail("--font wants a font family, such as 'DejaVu Sans', or a font file");
    if (!CheckUtf8(parser, "--font", value)) return;
    Words(parser).font = value;
}

void SetTextColour(Parser& parser, const std::string& value) {
    const auto colour = ParseColour(value);
    if (!colour) {
        return parser.Fail("--text-color wants RRGGBB in hexadecimal or one of " + ColourNames() + ", not '" + value +
                           "'");
    }
    Words(parser).colour = *colour;
}

void SetOutline(Parser& parser, const std::string& value) {
    if (value == "none") {
        // Clears the optional colour, so "none" also undoes an outline colour that was set
        // earlier.
        Words(parser).outline.reset();
        return;
    }
    const auto colour = ParseColour(value);
    if (!colour) {
        return parser.Fail("--outline wants RRGGBB in hexadecimal, one of " + ColourNames() + ", or none, not '" +
                           value + "'");
    }
    Words(parser).outline = *colour;
}

// The error text in SetTextSize repeats both limits as numbers, so they must be changed together.
constexpr int kMinTextSize = 8;
constexpr int kMaxTextSize = 200;

// The pointer to member picks which size is set, so --text-size and --title-size share one range
// check and one message.
void SetTextSize(Parser& parser, std::optional<int> WordOptions::*field, const char* option, const std::string& value) {
    const auto size = ParseCount(value);
    if (!size || *size < kMinTextSize || *size > kMaxTextSize) {
        return parser.Fail(std::string("--") + option + " wants the words' height in pixels, 8 to 200, not '" + value +
                           "'");
    }
    Words(parser).*field = *size;
}

void SetHighlightLook(Parser& parser, const std::string& value) {
    if (value == "frame") parser.options().highlightLook = HighlightLook::Frame;
    else if (value == "text") parser.options().highlightLook = HighlightLook::Text;
    else if (value == "both") parser.options().highlightLook = HighlightLook::Both;
    else parser.Fail("--highlight wants frame, text or both, not '" + value + "'");
}

void SetProgress(Parser& parser, const std::string& value) {
    if (value == "text") parser.options().progress = ProgressFormat::Text;
    else if (value == "json") parser.options().progress = ProgressFormat::Json;
    else parser.Fail("--progress wants text or json, not '" + value + "'");
}

// FFmpeg's short name of a container: letters, digits and underscores. The
// tool checks that it knows it once FFmpeg is at hand.
void SetFormat(Parser& parser, const std::string& value) {
    // The first test is needed because all_of is true for an empty range, which would let an empty
    // name through. The lambda takes unsigned char because std::isalnum is undefined for negative
    // values.
    const bool wellFormed = !value.empty() && std::all_of(value.begin(), value.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_';
    });
    if (!wellFormed) return parser.Fail("--format wants the short name of a container, such as mpeg or mp4, not '" + value + "'");
    parser.options().format = value;
}

// The table is built on the first call and lives until the program ends, so the pointers that
// FindShort and FindLong return stay valid. A row gives the short letter, the long name, whether a
// value follows and whether the option is refused with --demo. Only quiet, verbose and demo itself
// are allowed there. Help, version and the bare "--" have no row, as ParseCommandLine handles them
// itself.
const std::vector<OptionRule>& OptionTable() {
    static const std::vector<OptionRule> table = {
        {'b', "background", true, true, [](Parser& p, const std::string& v) { p.options().background = v; }},
        {'o', "output", true, true, [](Parser& p, const std::string& v) { p.options().output = v; }},
        {'s', "size", true, true, SetSize},
        {'r', "fps", true, true, SetFps},
        {'t', "length", true, true, SetLength},
        {0, "grid", true, true, SetGrid},
        {0, "aspect", true, true, SetAspect},
        {'q', "quiet", false, false, [](Parser& p, const std::string&) { p.options().quiet = true; }},
        {'v', "verbose", false, false, [](Parser& p, const std::string&) { p.options().verbose = true; }},
        {0, "demo", true, false, SetDemo},
        {0, "fit", true, true, SetFit},
        {0, "dvd", true, true, SetDvd},
        {0, "margin", true, true, SetMargin},
        {0, "audio", true, true, [](Parser& p, const std::string& v) { SetFile(p, p.options().audio, "audio", v); }},
        {0, "silence", false, true, [](Parser& p, const std::string&) { p.options().silence = true; }},
        {0, "audio-codec", true, true, SetAudioCodec},
        {0, "disc", true, true, [](Parser& p, const std::string& v) { SetFolder(p, p.options().disc, "disc", v); }},
        {0, "iso", true, true, [](Parser& p, const std::string& v) { SetFile(p, p.options().iso, "iso", v); }},
        {0, "volume", true, true, SetVolume},
        {0, "disc-size", true, true, SetDiscSize},
        {0, "chapters", true, true, SetChapters},
        {0, "play-all", false, true, [](Parser& p, const std::string&) { p.options().playAll = true; }},
        {0, "buttons", true, true, [](Parser& p, const std::string& v) { SetFile(p, p.options().buttons, "buttons", v); }},
        {0, "highlight-color", true, true, SetHighlight},
        {0, "preview", true, true, [](Parser& p, const std::string& v) { SetFile(p, p.options().preview, "preview", v); }},
        {0, "progress", true, true, SetProgress},
        {'j', "threads", true, true, SetThreads},
        {'f', "format", true, true, SetFormat},
        {0, "title", true, true, SetTitle},
        {0, "label", true, true, SetLabel},
        {0, "labels-from-names", false, true, [](Parser& p, const std::string&) { Words(p).labelsFromNames = true; }},
        {0, "font", true, true, SetFont},
        {0, "text-color", true, true, SetTextColour},
        {0, "text-size", true, true,
         [](Parser& p, const std::string& v) { SetTextSize(p, &WordOptions::size, "text-size", v); }},
        {0, "title-size", true, true,
         [](Parser& p, const std::string& v) { SetTextSize(p, &WordOptions::titleSize, "title-size", v); }},
        {0, "outline", true, true, SetOutline},
        {0, "highlight", true, true, SetHighlightLook},
    };
    return table;
}

// Options with only a long form hold 0 as their letter, which no typed letter equals, so they
// cannot be found this way.
const OptionRule* FindShort(char name) {
    for (const auto& option : OptionTable()) {
        if (option.shortName == name) return &option;
    }
    return nullptr;
}

// The whole name must match; a shortened one such as "--back" is unknown.
const OptionRule* FindLong(const std::string& name) {
    for (const auto& option : OptionTable()) {
        if (name == option.longName) return &option;
    }
    return nullptr;
}

// The character set of a rectangle after "@"; anything else makes the "@"
// part of the file name.
bool LooksLikeRect(const std::string& text) {
    // The comma is what marks a place. "clip@1920x1080" has none, so all of it stays a file name,
    // while "clip@0,0,320x240" goes on to ParseRect.
    if (text.empty() || text.find(',') == std::string::npos) return false;
    return text.find_first_not_of("0123456789,xX-+ ") == std::string::npos;
}

// Seconds such as "12.5s" or "90s" after "@": a start.
bool LooksLikeStart(const std::string& text) {
    // A lone "s" is too short to be a start. The size test also ensures that there is something
    // left in front of the "s" below.
    if (text.size() < 2 || text.back() != 's') return false;
    const std::string number = text.substr(0, text.size() - 1);
    // At least one digit is required, so "@.s" belongs to the file name. "1.2.3s" does pass, and
    // is then reported by ParseStart as a bad start instead of being taken for a name.
    return number.find_first_of("0123456789") != std::string::npos &&
           number.find_first_not_of("0123456789.") == std::string::npos;
}

// The latest start whose milliseconds fit an int.
constexpr int kMaxStartSeconds = std::numeric_limits<int>::max() / 1000 - 1;

// Whether "SECONDSs" is well formed but its whole seconds pass the latest start.
bool StartIsTooLarge(const std::string& text) {
    // Expects text that LooksLikeStart accepted: it drops the last character unseen, and what
    // remains is digits and points.
    const std::string number = text.substr(0, text.size() - 1);
    const std::string whole = number.substr(0, number.find('.'));
    // Drops leading zeros so that the length says something about the value. For "000" no other
    // digit is found, and std::min turns npos into the size, which gives an empty string instead
    // of an exception.
    const std::string digits = whole.substr(std::min(whole.find_first_not_of('0'), whole.size()));
    // More than ten digits is too large without converting. That test comes first because
    // std::stoll throws on a number it cannot hold, while ten digits fit a long long.
    return digits.size() > 10 || (!digits.empty() && std::stoll(digits) > kMaxStartSeconds);
}

// "SECONDSs" with at most three decimals, as milliseconds that fit an int.
std::optional<int> ParseStart(const std::string& text) {
    // "12.5s" splits into "12" and "5"; the decimals are padded to "500" and the result is 12500.
    // "90s" has no point and gives 90000, and ".5s" has no whole part and gives 500.
    const std::string number = text.substr(0, text.size() - 1);
    const auto point = number.find('.');
    const std::string whole = number.substr(0, point);
    std::string decimals = point == std::string::npos ? "" : number.substr(point + 1);
    // The length must be checked before the resize below, which would otherwise cut a fourth
    // decimal off silently. A second point ends up in the decimals and is refused here.
    if (decimals.size() > 3 || decimals.find('.') != std::string::npos) return std::nullopt;
    // Pads on the right because the digits are a fraction: "5" stands for 500 milliseconds, not 5.
    decimals.resize(3, '0');
    const auto seconds = whole.empty() ? std::optional<int>(0) : ParseCount(whole);
    const auto fraction = ParseCount(decimals);
    // The limit is checked before the multiplication below, so that the product stays within an
    // int.
    if (!seconds || !fraction || *seconds > kMaxStartSeconds) return std::nullopt;
    return *seconds * 1000 + *fraction;
}

// Returns false once an error has been reported. The rectangle may already be stored by then, but
// AddVideo drops the whole video in that case.
bool ReadPlace(Parser& parser, const std::string& argument, const std::string& rectText, VideoArgument& video) {
    video.rect = ParseRect(rectText);
    if (!video.rect) {
        parser.Fail("video '" + argument + "': the place '" + rectText + "' is not LEFT,TOP,WIDTHxHEIGHT in whole pixels");
        return false;
    }
    const Rect& rect = *video.rect;
    if (rect.width < 1 || rect.height < 1) {
        parser.Fail("video '" + argument + "': width and height must be 1 or more");
        return false;
    }
    // The upper limit is applied to each of the four values alone, not to the sum of an edge and a
    // side.
    if (rect.left > kMaxSide || rect.top > kMaxSide || rect.width > kMaxSide || rect.height > kMaxSide) {
        parser.Fail("video '" + argument + "': no value of a place can pass 8192");
        return false;
    }
    return true;
}

// The "@" parts at the end of a video argument, read from the end: a place,
// a start and "loop", each at most once and in any order. The first part
// that is none of these, and everything before it, is the file name.
void AddVideo(Parser& parser, const std::string& argument) {
    VideoArgument video{argument, std::nullopt};
    bool sawStart = false;
    for (auto at = video.path.rfind('@'); at != std::string::npos; at = video.path.rfind('@')) {
        const std::string part = video.path.substr(at + 1);
        // A part that was already seen no longer matches, so it ends the loop and stays in the
        // name: "x@loop@loop" names the file "x@loop".
        if (part == "loop" && !video.loop) {
            video.loop = true;
        } else if (!sawStart && LooksLikeStart(part)) {
            const auto start = ParseStart(part);
            // ParseStart gives the same empty result for too many decimals and for too large a
            // number. The size is asked about first, so that a late start is not reported as a
            // badly written one.
            if (!start && StartIsTooLarge(part)) {
                return parser.Fail("video '" + argument + "': the start '" + part + "' is too late; at most " +
                                   std::to_string(kMaxStartSeconds) + " seconds");
            }
            if (!start) {
                return parser.Fail("video '" + argument + "': the start '" + part +
                                   "' is not seconds with at most three decimals, such as 12.5s");
            }
            video.startMilliseconds = *start;
            sawStart = true;
        } else if (!video.rect && LooksLikeRect(part)) {
            if (!ReadPlace(parser, argument, part, video)) return;
        } else {
            break;
        }
        // Removes the "@" as well, so the next search finds the one before it and the loop comes
        // to an end.
        video.path.erase(at);
    }
    // Reached by an empty argument and by one that consists only of parts, such as "@loop".
    if (video.path.empty()) return parser.Fail("a video argument has no file name");
    // Videos are kept in the order given, which is the order in which CheckWords numbers them and
    // makes labels from their names.
    parser.options().videos.push_back(video);
}

// Both the short and the long forms pass through here, so that no route to a setter misses the
// mark for --demo.
void Apply(Parser& parser, const OptionRule& option, const std::string& value) {
    if (option.rendersOnly) parser.sawRenderOption = true;
    option.set(parser, value);
}

// Handles "-x", "-xVALUE", "-x VALUE" and clusters of flags such as "-qv".
// Returns how many extra arguments were consumed.
size_t ParseShortCluster(Parser& parser, const std::vector<std::string>& arguments, size_t index) {
    const std::string& argument = arguments[index];
    // Flags are applied one after another until a letter takes a value, which ends the cluster. In
    // "-qs720x576" the q is a flag and the rest after s is its value; an equals sign there would
    // become part of the value.
    for (size_t at = 1; at < argument.size(); ++at) {
        const OptionRule* option = FindShort(argument[at]);
        if (option == nullptr) {
            parser.Fail(std::string("unknown option -") + argument[at]);
            return 0;
        }
        if (!option->takesValue) {
            Apply(parser, *option, "");
            continue;
        }
        if (at + 1 < argument.size()) {
            Apply(parser, *option, argument.substr(at + 1));
            return 0;
        }
        if (index + 1 >= arguments.size()) {
            parser.Fail(std::string("option -") + argument[at] + " needs a value");
            return 0;
        }
        // The next argument is taken as it stands, even if it begins with a dash, so "-o -v" names
        // a file "-v". Returning 1 makes the main loop skip it.
        Apply(parser, *option, arguments[index + 1]);
        return 1;
    }
    return 0;
}

// Returns the number of extra arguments used, like ParseShortCluster. Only the first equals sign
// splits, so "--title=a=b" gives the value "a=b".
size_t ParseLong(Parser& parser, const std::vector<std::string>& arguments, size_t index) {
    const std::string body = arguments[index].substr(2);
    const auto equals = body.find('=');
    // Without an equals sign the position is npos, and substr then takes the whole body as the
    // name.
    const std::string name = body.substr(0, equals);
    const OptionRule* option = FindLong(name);
    if (option == nullptr) {
        parser.Fail("unknown option --" + name);
        return 0;
    }
    if (!option->takesValue) {
        if (equals != std::string::npos) parser.Fail("option --" + name + " takes no value");
        else Apply(parser, *option, "");
        return 0;
    }
    // A sign with nothing after it passes an empty value to the setter and does not reach for the
    // next argument.
    if (equals != std::string::npos) {
        Apply(parser, *option, body.substr(equals + 1));
        return 0;
    }
    if (index + 1 >= arguments.size()) {
        parser.Fail("option --" + name + " needs a value");
        return 0;
    }
    Apply(parser, *option, arguments[index + 1]);
    return 1;
}

// Runs after the walk, when the videos and sawRenderOption are complete.
void CheckDemo(Parser& parser) {
    if (parser.sawRenderOption || !parser.options().videos.empty()) {
        parser.Fail("--demo makes its own pictures and clips; give it only a folder (and -q or -v)");
    }
}

// Works on the text alone. "Menu.VOB" gives ".vob", and a name that is only ".vob" gives ".vob"
// too. Names without a dot, "-" and the empty string give an empty result, which CheckRender
// relies on.
std::string LowerExtension(const std::string& path) {
    const auto dot = path.rfind('.');
    const auto slash = path.find_last_of("/\\");
    // A dot before the last separator belongs to a folder, so "out.d/menu" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// --dvd sets the size and the rate; the output must be a DVD program stream.
void ApplyDvdPreset(Parser& parser) {
    Options& options = parser.options();
    if (options.sizeGiven || options.fpsGiven) {
        return parser.Fail("--dvd sets the size and the frame rate itself; leave out -s and -r");
    }
    // Needs options.dvd to be set; CheckRender tests that before it calls.
    const bool pal = *options.dvd == DvdStandard::Pal;
    options.size = pal ? Size{720, 576} : Size{720, 480};
    options.fps = pal ? 25.0 : 29.97;
    const std::string extension = LowerExtension(options.output);
    // An empty output is accepted because --disc and --preview can do without one. With --format
    // dvd the container is already settled, so the extension is free.
    if (!options.output.empty() && extension != ".vob" && extension != ".dvd" && options.format != "dvd") {
        return parser.Fail("--dvd writes a DVD program stream: name the output FILE.vob or FILE.dvd, not '" +
                           options.output + "'");
    }
}

// A file's name without its folder and its extension, for
// --labels-from-names. A backslash separates folders on Windows only; on
// other systems it is a letter of the name.
std::string NameOfFile(const std::string& path) {
#ifdef _WIN32
    const auto slash = path.find_last_of("/\\");
#else
    const auto slash = path.rfind('/');
#endif
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    // The last dot starts the extension, so "a.tar.gz" becomes "a.tar". A dot in first place is
    // kept, since removing from there would leave no name.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return WithoutControls(name);
}

// Checks the words against the videos, the font file and each other, and fills in the labels taken
// from file names. It can run only once all videos are known.
void CheckWords(Parser& parser) {
    Options& options = parser.options();
    WordOptions& words = options.words;
    // Has to come before the names are added below, after which both sources would look the same
    // in the list.
    if (words.labelsFromNames && !words.labels.empty()) {
        return parser.Fail("--label and --labels-from-names exclude each other; give one of them");
    }
    // Fewer labels than videos is accepted, none at all included.
    if (words.labels.size() > options.videos.size()) {
        return parser.Fail(std::to_string(words.labels.size()) + " labels given for " +
                           std::to_string(options.videos.size()) + " videos; give at most one --label a video");
    }
    // A font family cannot be looked up here, so only a value that names a file is checked on
    // disk.
    if (!words.font.empty() && NamesFontFile(words.font)) {
        std::error_code error;
        // The overload with an error code does not throw for file system errors; a status that
        // cannot be read counts as not existing and gives the first message below.
        const auto status = std::filesystem::status(std::filesystem::u8path(words.font), error);
        if (!std::filesystem::exists(status)) return parser.Fail("--font '" + words.font + "': no such font file");
        if (std::filesystem::is_directory(status)) {
            return parser.Fail("--font '" + words.font + "' is a folder; give a font file in it");
        }
        if (!std::filesystem::is_regular_file(status)) {
            return parser.Fail("--font '" + words.font + "' is not a plain file; give a font file");
        }
    }
    if (words.labelsFromNames) {
        for (size_t index = 0; index < options.videos.size(); ++index) {
            const std::string name = NameOfFile(options.videos[index].path);
            // Typed labels were checked by their setter, but a file name may hold other bytes, so
            // the same demand is made here with advice that fits a file.
            if (!IsUtf8(name)) {
                return parser.Fail("--labels-from-names: the name of video " + std::to_string(index + 1) +
                                   " is not UTF-8; rename the file, or give the labels with --label");
            }
            words.labels.push_back(name);
        }
    }
    // Stands after the labels are made from names, so that those count as well.
    if (options.highlightLook != HighlightLook::Frame && !words.AnyLabel()) {
        return parser.Fail("--highlight text and both recolour the labels: give --label or --labels-from-names");
    }
}

// --disc makes the menu, its buttons and the titles itself, as a DVD.
void CheckDisc(Parser& parser) {
    Options& options = parser.options();
    // Joins both parts into one sentence, for example "--disc makes a whole disc: leave out
    // --preview". The empty-field tests below depend on the setters refusing empty values or on
    // empty meaning not given.
    const auto refuse = [&](const char* given, const char* why) {
        parser.Fail(std::string("--disc ") + why + ": leave out " + given);
    };
    if (!options.output.empty()) return refuse("-o", "writes the menu into its folder");
    if (!options.buttons.empty()) return refuse("--buttons", "makes the menu's buttons itself");
    if (!options.preview.empty()) return refuse("--preview", "makes a whole disc");
    if (!options.format.empty()) return refuse("--format", "writes DVD program streams");
    if (options.aspect) return refuse("--aspect", "makes a 4:3 menu");
    // Only a codec the user asked for is refused. When none was given, ChosenAudioCodec picks AC-3
    // for a disc.
    if (options.dvd == DvdStandard::Ntsc && options.audioCodec == AudioCodec::Mp2) {
        return parser.Fail("--audio-codec mp2: an NTSC DVD carries AC-3 sound; give ac3 or leave it out");
    }
    // Done last, so that an explicit standard wins. CheckRender applies the DVD preset after this,
    // so --disc without --dvd gets the PAL size and rate and refuses -s and -r too.
    if (!options.dvd) options.dvd = DvdStandard::Pal;
}

// The options that shape a disc mean nothing without one.
void CheckDiscOnly(Parser& parser) {
    const Options& options = parser.options();
    // With a disc there is nothing to check. Otherwise the first disc option found is reported,
    // each by its own name.
    if (!options.disc.empty()) return;
    const auto refuse = [&](const char* given) { parser.Fail(std::string(given) + " is for a disc: give --disc FOLDER"); };
    if (!options.iso.empty()) return refuse("--iso");
    if (!options.volume.empty()) return refuse("--volume");
    if (options.discSize) return refuse("--disc-size");
    if (options.chapterMinutes) return refuse("--chapters");
    if (options.playAll) return refuse("--play-all");
}

// Runs the checks for making a menu in a fixed order, general faults before those of single
// videos. The reference to the options is const, but CheckDisc, ApplyDvdPreset and CheckWords
// change the same object through the parser, and the lines after them read the new values.
void CheckRender(Parser& parser) {
    const Options& options = parser.options();
    if (options.background.empty()) return parser.Fail("no background picture: give one with -b FILE");
    CheckDiscOnly(parser);
    if (options.iso == "-") return parser.Fail("--iso writes the image beside its name: name the file, not '-'");
    if (!options.volume.empty() && options.iso.empty()) {
        return parser.Fail("--volume labels the disc's image: give --iso FILE too");
    }
    if (!options.disc.empty()) CheckDisc(parser);
    // The checks called above report through the parser and return nothing, so the error text is
    // what tells whether to go on.
    if (!parser.result.error.empty()) return;
    if (options.output.empty() && options.preview.empty() && options.disc.empty()) {
        return parser.Fail("no output file: give one with -o FILE");
    }
    // Must follow CheckDisc, which may have just chosen the standard.
    if (options.dvd) ApplyDvdPreset(parser);
    if (options.dvd && !options.format.empty() && options.format != "dvd") {
        return parser.Fail("--dvd writes a DVD program stream: --format can only be dvd with it, not '" +
                           options.format + "'");
    }
    // A format given by name makes the extension unnecessary. An output of "-" has no extension,
    // so it needs --format.
    if (options.format.empty() && !options.output.empty() && LowerExtension(options.output).empty()) {
        return parser.Fail("the output '" + options.output +
                           "' has no extension to tell the kind of file; give one with --format, such as --format mpeg");
    }
    if (options.silence && !options.audio.empty()) {
        return parser.Fail("--audio and --silence exclude each other; give one of them");
    }
    if (options.buttons == "-") {
        return parser.Fail("--buttons writes three files beside each other: name the XML file, FILE.xml, not '-'");
    }
    // Without --buttons the field is empty and so is its extension, which passes. A name with no
    // extension passes too; any extension other than .xml is refused.
    if (LowerExtension(options.buttons) != "" && LowerExtension(options.buttons) != ".xml") {
        return parser.Fail("--buttons wants the name of the XML file to write, FILE.xml, not '" + options.buttons + "'");
    }
    if (options.videos.empty()) return parser.Fail("no video: give at least one after the options");
    if (options.videos.size() > static_cast<size_t>(kMaxVideos)) {
        return parser.Fail(std::to_string(options.videos.size()) + " videos given; a menu holds at most 20");
    }
    CheckWords(parser);
    if (!parser.result.error.empty()) return;
    // A grid gives the videos their places, so only without one must each video bring its own.
    if (options.grid) return;
    for (const auto& video : options.videos) {
        if (!video.rect) {
            return parser.Fail("video '" + video.path + "' has no place: give FILE@LEFT,TOP,WIDTHxHEIGHT or --grid");
        }
    }
}

}  // namespace

// An aspect the user gave wins over the 4:3 of a DVD. An empty result means that neither option
// settles it.
std::optional<Ratio> OutputDisplayAspect(const Options& options) {
    if (options.aspect) return options.aspect;
    if (options.dvd) return Ratio{4, 3};
    return std::nullopt;
}

// A codec the user gave wins. Otherwise a PAL DVD file gets MP2, while NTSC, a whole disc and
// output without --dvd get AC-3. CheckDisc sets PAL for a disc by default, so the test for an
// empty disc is what keeps MP2 from being chosen there.
AudioCodec ChosenAudioCodec(const Options& options) {
    if (options.audioCodec) return *options.audioCodec;
    return options.dvd == DvdStandard::Pal && options.disc.empty() ? AudioCodec::Mp2 : AudioCodec::Ac3;
}

// On an error the options may be filled only in part, so a caller has to look at the command
// before it uses them.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    Parser parser;
    bool optionsEnded = false;
    // The error is tested before each argument, so nothing after the first fault is read. The
    // parse functions return how many further arguments they used, and the index moves past those.
    for (size_t index = 0; index < arguments.size() && parser.result.error.empty(); ++index) {
        const std::string& argument = arguments[index];
        // A lone "-" and an empty argument are shorter than two characters and count as videos, as
        // does everything after "--", so a file whose name begins with a dash can be given.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            AddVideo(parser, argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            // Returns at once and skips the later checks, so help works without a background or a
            // video. It must be an argument of its own: in "-qh" the h is looked up in the table
            // and is unknown.
            return CommandLine{Command::Help, {}, ""};
        } else if (argument == "-V" || argument == "--version") {
            return CommandLine{Command::Version, {}, ""};
        } else if (argument[1] == '-') {
            index += ParseLong(parser, arguments, index);
        } else {
            index += ParseShortCluster(parser, arguments, index);
        }
    }
    // The checks across options assume that every argument was read, so they are skipped after a
    // fault in the walk.
    if (parser.result.error.empty()) {
        if (!parser.options().demoDirectory.empty()) CheckDemo(parser);
        else CheckRender(parser);
    }
    CommandLine& result = parser.result;
    // An error overrides the choice between rendering and demo, whichever stage reported it.
    if (!result.error.empty()) result.command = Command::UsageError;
    else result.command = result.options.demoDirectory.empty() ? Command::Render : Command::Demo;
    return result;
}

}  // namespace tamomakemenu
