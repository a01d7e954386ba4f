#include "cli/demo/demo.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "cli/demo/demo_patterns.h"
#include "cli/exit_status.h"
#include "cli/layout/grid.h"
#include "cli/media/media_writer.h"
#include "cli/run/menu_job.h"
#include "cli/media/menu_reader.h"
#include "cli/run/output_checks.h"
#include "cli/words/menu_words.h"
#include "cli/run/staged_file.h"

namespace tamomakemenu {

namespace {

// The texts below spell 720x576, 320x240 and 2x2 out as literals, so a change to these sizes or to
// the grid must be made there too.
constexpr Size kMenuSize{720, 576};
constexpr Grid kGrid{2, 2};
constexpr int kFps = 25;
constexpr int kMenuSeconds = 5;
constexpr Size kClipSize{320, 240};
// A little longer than the menu, so the length, not the clips, ends it.
constexpr int kClipFrames = (kMenuSeconds + 1) * kFps;
// Counted from 0: 5 * 25 / 2 gives 62 in integer division, the middle of the 125-frame menu, and
// is printed as frame 63.
constexpr int kShownFrame = kMenuSeconds * kFps / 2;

std::string InFolder(const std::string& folder, const std::string& name) {
    return (std::filesystem::path(folder) / name).string();
}

// Quotes a path for the shell when it holds anything unusual.
std::string ForShell(const std::string& text) {
    if (text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./-+") ==
        std::string::npos) {
        return text;
    }
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::vector<Rect> Cells() {
    const auto cells = GridLayout(kMenuSize, kGrid);
    if (!cells) throw std::logic_error("the demo's grid does not fit its picture");
    return *cells;
}

// The clips' shape, kept in their places.
constexpr Ratio kClipShape{kClipSize.width, kClipSize.height};

// The demo's words: a title over the grid and a label under each clip.
const char* const kTitle = "TamoMakeMenu demo";
const char* const kLabels[kPatternCount] = {"Colour bars", "Bouncing square", "Rings", "Chequers"};

// The demo as the tool's options would give it, for the words' layout.
Options DemoOptions() {
    Options options;
    options.size = kMenuSize;
    options.fps = kFps;
    options.grid = kGrid;
    options.margin = GridMargin(kMenuSize);
    options.words.titleLines = {kTitle};
    for (const char* label : kLabels) {
        options.words.labels.push_back(label);
        options.videos.push_back(VideoArgument{label, std::nullopt});
    }
    return options;
}

// The clips' places with the words laid out around them.
class DemoWords {
public:
    DemoWords()
        : m_options(DemoOptions()),
          m_words(m_options, Placement{Cells(), "", {}}, std::vector<std::optional<Ratio>>(kPatternCount, kClipShape)) {
        if (!m_words.Error().empty()) throw std::logic_error("the demo's words do not fit: " + m_words.Error());
    }
    const std::vector<Rect>& Places() const { return m_words.Layout().rects; }
    // Each clip with its label, which the background frames.
    std::vector<Rect> Framed() const { return m_words.ButtonAreas(); }
    MenuWords& Words() { return m_words; }

private:
    Options m_options;
    MenuWords m_words;
};

MenuFiles WriteInputs(const std::string& folder, const std::vector<Rect>& places, std::ostream& out) {
    MenuFiles files;
    files.background = InFolder(folder, "background.png");
    YuvImage background(kMenuSize.width, kMenuSize.height);
    PaintBackground(background, places, GridMargin(kMenuSize));
    WritePng(background, files.background);
    out << "demo: wrote " << files.background << " (720x576 picture)" << std::endl;

    for (int pattern = 0; pattern < kPatternCount; ++pattern) {
        const std::string clip = InFolder(folder, "clip" + std::to_string(pattern + 1) + ".mp4");
        WriteClip(clip, kClipSize.width, kClipSize.height, kFps, kClipFrames,
                  [pattern](YuvImage& image, int frame) { PaintPattern(image, pattern, frame, kClipFrames); });
        files.videos.push_back(clip);
        out << "demo: wrote " << clip << " (320x240, " << kClipFrames << " frames at " << kFps << " fps)"
            << std::endl;
    }
    files.output = InFolder(folder, "menu.mpg");
    return files;
}

std::string CommandLineFor(const MenuFiles& files) {
    std::string command = "tamomakemenu -b " + ForShell(files.background) + " -o " + ForShell(files.output) +
                          " -s 720x576 -r " + std::to_string(kFps) + " -t " + std::to_string(kMenuSeconds) +
                          " --grid 2x2 --margin " + std::to_string(GridMargin(kMenuSize)) + " --title " +
                          ForShell(kTitle);
    for (const char* label : kLabels) command += " --label " + ForShell(label);
    for (const auto& video : files.videos) command += " " + ForShell(video);
    return command;
}

int RenderAndShow(const MenuFiles& files, DemoWords& words, const std::string& folder, ProgressDisplay::Style style,
                  std::ostream& out, std::ostream& report) {
    MenuPlan plan;
    plan.files = files;
    plan.rects = words.Places();
    plan.size = kMenuSize;
    plan.fps = kFps;
    plan.seconds = kMenuSeconds;
    out << "demo: rendering " << files.output << " (720x576, " << kFps << " fps, " << kMenuSeconds
        << " s, the four clips in a 2x2 grid)" << std::endl;
    // Made beside its name and renamed into place when complete, as every
    // menu of the tool.
    StagedFile menu(files.output, "menu.mpg");
    RunFolders folders;
    menu.Prepare(folders);
    // The words are drawn into a copy of the background, as the tool does.
    plan.backgroundPath = menu.Folder()->PathOf("background-with-words.png");
    words.Words().WriteBackground(files.background, plan.backgroundPath);
    plan.renderPath = menu.WritePath();
    plan.finish = [&](std::ostream& failures) {
        std::error_code error;
        menu.Commit(error);
        if (!error) return kExitSuccess;
        failures << "tamomakemenu: demo menu '" << files.output << "' cannot be renamed into place (" << error.message()
                 << ")" << std::endl;
        return kExitFailure;
    };
    const int status = RunMenu(plan, style, report);
    if (status != kExitSuccess) return status;

    const std::string picture = InFolder(folder, "menu-frame.png");
    const MenuSummary summary = ReadMenuBack(files.output, kShownFrame, picture);
    out << "demo: wrote " << files.output << " (" << summary.frames << " frames of " << summary.width << "x"
        << summary.height << ")" << std::endl;
    out << "demo: wrote " << picture << " (frame " << kShownFrame + 1 << " of the menu)" << std::endl;
    out << "demo: the same menu by hand:\n  " << CommandLineFor(files) << std::endl;
    return kExitSuccess;
}

}  // namespace

// The first reason against writing the demo's files in the folder (a link
// of another user's planted where one goes, a file that may not be
// replaced); empty when there is none.
std::string RefusalInFolder(const std::string& folder) {
    std::vector<WrittenName> written;
    for (const char* name : {"background.png", "clip1.mp4", "clip2.mp4", "clip3.mp4", "clip4.mp4", "menu.mpg",
                             "menu-frame.png"}) {
        written.push_back({"the demo's file", InFolder(folder, name), ""});
    }
    return UnreplaceableName(written);
}

int RunDemo(const std::string& folder, ProgressDisplay::Style style, std::ostream& out, std::ostream& report) {
    try {
        std::filesystem::create_directories(folder);
        const std::string refused = RefusalInFolder(folder);
        if (!refused.empty()) throw std::runtime_error(refused);
        DemoWords words;
        const MenuFiles files = WriteInputs(folder, words.Framed(), out);
        return RenderAndShow(files, words, folder, style, out, report);
    } catch (const std::exception& error) {
        report << "tamomakemenu: demo in '" << folder << "': " << error.what() << std::endl;
        return kExitFailure;
    }
}

}  // namespace tamomakemenu
