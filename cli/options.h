// The command line of tamomakemenu, read into Options without side effects.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/layout/fit.h"
#include "cli/layout/rect.h"
#include "cli/value_parsing.h"

namespace tamomakemenu {

constexpr int kMaxVideos = 20;
// More threads than this gain nothing with at most twenty videos.
constexpr int kMaxThreads = 64;

struct VideoArgument {
    std::string path;
    std::optional<Rect> rect;  // none: placed by the grid
    int startMilliseconds = 0;  // "@12.5s": its first picture is the one at that time
    bool loop = false;          // "@loop": it begins again at its start when it ends
};


struct Grid {
    int columns = 0;
    int rows = 0;
};

// How a video fills its place: its own shape kept, or stretched to the place.
enum class Fit { Keep, Stretch };

// The DVD presets: picture size, frame rate and the DVD program stream.
enum class DvdStandard { Pal, Ntsc };

enum class AudioCodec { Mp2, Ac3 };

// How progress and the outcome are reported on standard error.
enum class ProgressFormat { Text, Json };

// What a selected button shows: its outline, its label recoloured, or both.
enum class HighlightLook { Frame, Text, Both };

// The words drawn on the menu: a title and a label under each video.
struct WordOptions {
    std::vector<std::string> titleLines;  // --title, split into its lines
    std::vector<std::string> labels;      // --label, video 1 first
    bool labelsFromNames = false;         // --labels-from-names
    std::string font;                     // --font FAMILY|FILE; empty: the default
    Colour colour{255, 255, 255};         // --text-color
    std::optional<int> size;              // --text-size; none: from the picture's height
    std::optional<int> titleSize;         // --title-size; none: a step above the labels'
    std::optional<Colour> outline = Colour{0, 0, 0};  // --outline; none: no outline and no shadow

    // Whether there is anything to draw (spaces alone are nothing): without,
    // the menu is as it always was.
    bool Any() const { return AnyLabel() || std::any_of(titleLines.begin(), titleLines.end(), Visible); }
    bool AnyLabel() const { return std::any_of(labels.begin(), labels.end(), Visible); }
    static bool Visible(const std::string& text) { return text.find_first_not_of(' ') != std::string::npos; }
};

struct Options {
    std::string background;
    std::string output;
    Size size{720, 576};
    double fps = 25.0;
    int seconds = 20;
    std::optional<Grid> grid;
    std::optional<Ratio> aspect;  // --aspect; none: the output carries no aspect of its own
    std::vector<VideoArgument> videos;  // video 1 first
    bool quiet = false;
    bool verbose = false;
    std::string demoDirectory;
    Fit fit = Fit::Keep;
    std::optional<DvdStandard> dvd;
    std::optional<int> margin;         // --margin: edges and gaps of the grid
    std::string audio;                 // --audio FILE
    bool silence = false;              // --silence
    std::optional<AudioCodec> audioCodec;
    std::string buttons;               // --buttons FILE.xml
    Colour highlight{255, 255, 0};     // --highlight-color HIGHLIGHT[,SELECT]
    Colour select{255, 64, 64};
    HighlightLook highlightLook = HighlightLook::Frame;  // --highlight
    WordOptions words;
    std::string preview;               // --preview FILE.png
    std::string disc;                  // --disc FOLDER: the menu, its titles and the DVD's VIDEO_TS
    std::string iso;                   // --iso FILE: the disc's image too
    std::string volume;                // --volume NAME: the image's label, as volume_label.h makes it
    std::optional<int64_t> discSize;   // --disc-size: the bytes the disc holds
    std::optional<double> chapterMinutes;  // --chapters MINUTES
    bool playAll = false;              // --play-all: the disc first plays every title, then shows the menu
    ProgressFormat progress = ProgressFormat::Text;
    std::optional<int> threads;        // -j/--threads; none: every usable processor
    std::string format;                // -f/--format: the container, FFmpeg's short name
    std::string partOfDisc;            // the menu of a --disc: the disc's FOLDER, which it reports
    bool sizeGiven = false;            // -s or -r given, which --dvd sets itself
    bool fpsGiven = false;

    bool WantsSound() const { return silence || !audio.empty(); }
};

// The display shape of the output picture: --aspect when given, otherwise
// 4:3 for the DVD presets and square pixels for the rest.
std::optional<Ratio> OutputDisplayAspect(const Options& options);

// --audio-codec, or by default MP2 for a PAL DVD menu and AC-3 otherwise
// (a disc's titles and menu among them).
AudioCodec ChosenAudioCodec(const Options& options);

enum class Command { Render, Demo, Help, Version, UsageError };

struct CommandLine {
    Command command = Command::UsageError;
    Options options;
    std::string error;  // for UsageError: what is wrong, in one sentence
};

// Reads the arguments after the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace tamomakemenu
