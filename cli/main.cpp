// tamomakemenu: renders a menu video from the command line through the
// TamoMakeMenu library.
#include <csignal>
#include <exception>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "base/device_name.h"
#include "cli/dvd/button_pictures.h"
#include "cli/dvd/delivery.h"
#include "cli/demo/demo.h"
#include "cli/disc/clip_length.h"
#include "cli/disc/disc_job.h"
#include "cli/disc/title.h"
#include "cli/exit_status.h"
#include "cli/run/command_line.h"
#include "cli/run/console_output.h"
#include "cli/run/interrupt.h"
#include "cli/run/ffmpeg_log_lines.h"
#include "cli/run/json_lines.h"
#include "cli/layout/video_shape_probe.h"
#include "cli/run/menu_job.h"
#include "cli/media/menu_reader.h"
#include "cli/options.h"
#include "cli/layout/placement.h"
#include "cli/run/output_checks.h"
#include "cli/dvd/sound_track.h"
#include "cli/run/staged_file.h"
#include "cli/run/terminal.h"
#include "cli/run/terminal_text.h"
#include "cli/run/run_folder.h"
#include "cli/run/resource_shortage.h"
#include "cli/run/fifo_reader_wait.h"
#include "cli/media/container_format.h"
#include "cli/usage.h"
#include "cli/words/menu_words.h"

namespace {

using namespace tamomakemenu;

// Where the tool's words go: plain lines on standard error, or with
// --progress json, JSON lines there, the words kept for the last line.
class Reporter {
public:
    explicit Reporter(bool json) : m_json(json), m_lines(std::cerr) {}
    bool Json() const { return m_json; }
    // For the plain lines, each starting "tamomakemenu: ", one line a
    // message, control characters in names escaped.
    std::ostream& Text() { return m_json ? static_cast<std::ostream&>(m_kept) : m_lines; }
    uint32_t* CodeSink() { return &m_code; }

    void Warning(const std::string& warning) {
        if (m_json) WriteLine(JsonWarningLine(warning));
        else m_lines << "tamomakemenu: warning: " << warning << std::endl;
    }
    int Usage(const std::string& problem) {
        if (m_json) {
            m_kept << "tamomakemenu: " << problem << "\n";
        } else {
            m_lines << "tamomakemenu: " << problem << std::endl;
            m_lines << "Try 'tamomakemenu --help' for more information." << std::endl;
        }
        return kExitUsage;
    }
    // The line for an interrupt in a wait that no stop request reaches
    // (interrupt.h): `words` say where it came.
    std::string StoppedLine(int signalNumber, const std::string& output, const std::string& words) const {
        if (!m_json) return "tamomakemenu: " + EscapedForTerminal(words) + "\n";
        // The handler's buffer holds a line of a limited length.
        return JsonOutcomeLineWithin(kLongestOpeningLine - 1, ExitStatusForSignal(signalNumber), output,
                                     std::nullopt, words) +
               "\n";
    }
    // An interrupt during such a wait ends the tool at once with that line,
    // removing the run's folders.
    OpeningPhase WaitingPhase(const std::string& output, const std::string& words, bool honourEarlier) const {
        return OpeningPhase(StoppedLine(SIGINT, output, words), StoppedLine(SIGTERM, output, words), honourEarlier);
    }
    // The exit status, after the last JSON line.
    int Finish(int status, const std::string& output) {
        if (!m_json) return status;
        const std::optional<uint32_t> code = m_code != 0 ? std::optional<uint32_t>(m_code) : std::nullopt;
        FlushFfmpegLog();
        WriteLine(JsonOutcomeLine(status, output, code, LastWords()));
        return status;
    }

private:
    static void WriteLine(const std::string& line) {
        const std::lock_guard<std::mutex> lock(JsonLinesLock());
        std::cerr << line << std::endl;
    }

    // The last message kept: from the last line that starts with the
    // program's name (a file name may hold line breaks) to the end.
    std::string LastWords() const {
        const std::string prefix = "tamomakemenu: ";
        std::string text = m_kept.str();
        while (!text.empty() && text.back() == '\n') text.pop_back();
        size_t start = text.rfind("\n" + prefix);
        start = start == std::string::npos ? 0 : start + 1;
        if (text.compare(start, prefix.size(), prefix) == 0) start += prefix.size();
        return text.substr(start);
    }

    bool m_json;
    EscapedLines m_lines;
    std::ostringstream m_kept;
    uint32_t m_code = 0;
};

// Whether the arguments ask for JSON lines, read before the parse so that
// even a usage error is reported that way.
bool JsonRequested(const std::vector<std::string>& arguments) {
    for (size_t index = 0; index < arguments.size(); ++index) {
        if (arguments[index] == "--") break;
        if (arguments[index] == "--progress=json") return true;
        if (arguments[index] == "--progress" && index + 1 < arguments.size() && arguments[index + 1] == "json") {
            return true;
        }
    }
    return false;
}

ProgressDisplay::Style StyleFor(const Options& options) {
    if (options.progress == ProgressFormat::Json) return ProgressDisplay::Style::Json;
    if (options.quiet) return ProgressDisplay::Style::Quiet;
    return StandardErrorIsTerminal() ? ProgressDisplay::Style::Bar : ProgressDisplay::Style::Lines;
}

// Every file the run reads.
std::vector<std::string> Inputs(const Options& options) {
    std::vector<std::string> inputs = {options.background};
    for (const auto& video : options.videos) inputs.push_back(video.path);
    if (!options.audio.empty()) inputs.push_back(options.audio);
    return inputs;
}

// Each video's display shape, for --fit keep; unknown when it cannot be
// read (the library then says why).
std::vector<std::optional<Ratio>> VideoAspects(const Options& options) {
    std::vector<std::optional<Ratio>> aspects;
    if (options.fit != Fit::Keep) return aspects;
    for (const auto& video : options.videos) aspects.push_back(ProbeDisplayAspect(video.path));
    return aspects;
}

MenuPlan PlanFor(const Options& options, const Placement& placement) {
    MenuPlan plan;
    plan.files = MenuFiles{options.background, {}, options.output};
    plan.rects = placement.rects;
    plan.size = options.size;
    plan.fps = options.fps;
    plan.seconds = options.seconds;
    plan.threads = options.threads.value_or(0);
    plan.sayWritten = options.partOfDisc.empty();
    for (const auto& video : options.videos) {
        plan.files.videos.push_back(video.path);
        plan.playback.push_back({video.startMilliseconds, video.loop});
    }
    // The stream says the shape the fit arithmetic used: --aspect, or 4:3
    // for a DVD preset.
    if (const auto aspect = OutputDisplayAspect(options)) {
        plan.aspectNumerator = static_cast<int>(aspect->num);
        plan.aspectDenominator = static_cast<int>(aspect->den);
    }
    return plan;
}

// Whether every file the run replaces may be written; false after saying
// which may not.
bool WritableNames(const std::vector<WrittenName>& written, Reporter& reporter) {
    const std::string readOnly = UnreplaceableName(written);
    if (readOnly.empty()) return true;
    reporter.Text() << "tamomakemenu: " << readOnly << std::endl;
    return false;
}

// The extension, dot included, that tells the library the container it
// writes: a DVD program stream, the one --format names, or the output's
// own; empty when --format names none that a file name chooses.
std::string RenderExtension(const Options& options) {
    if (options.dvd) return ".dvd";
    if (!options.format.empty()) return ExtensionChoosing(options.format);
    if (options.output.empty()) return ".mpg";
    // From the last dot of the last part, as the library reads it: ".mpg"
    // names an MPEG file too.
    const std::string name = FileNameOf(options.output);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot);
}

// The first frame only, rendered to a temporary menu in the run's folder and
// saved as a picture; the output name is not touched.
int Preview(const Options& options, MenuPlan plan, Reporter& reporter, const std::string& extension) {
    // A preview written directly ("-" among them) is made apart and copied.
    StagedFile picture(options.preview, "preview.png", StagedFile::WhenDirect::MadeApart);
    const std::vector<WrittenName> written = {{"the preview", options.preview, "choose another name for --preview"}};
    const std::string refused = RefusalToWrite(written, Inputs(options));
    if (!refused.empty()) return reporter.Usage(refused);
    if (!WritableNames(written, reporter)) return kExitFailure;
    RunFolders folders;
    std::string video;
    plan.prepareOutput = [&](std::ostream& report, std::string& renderPath) {
        try {
            picture.Prepare(folders);
            RunFolder& folder = *picture.Folder();
            video = folder.PathOf("preview-video" + extension);
        } catch (const std::system_error& error) {
            report << "tamomakemenu: preview '" << options.preview << "': " << CannotCreate(error.code()) << std::endl;
            return kExitFailure;
        }
        renderPath = video;
        return kExitSuccess;
    };

    plan.files.output = options.preview;
    // The shortest menu the library makes, stopped after its first frame.
    plan.seconds = 1;
    plan.firstFrameOnly = true;
    plan.finish = [&](std::ostream& report) {
        try {
            std::error_code error;
            {
                // A preview written directly may wait for its reader.
                const OpeningPhase waiting = reporter.WaitingPhase(
                    options.preview, "stopped while writing the preview; nothing was written", false);
                ReadMenuBack(video, 0, picture.WritePath());
                if (picture.Direct()) picture.Commit(error);
            }
            if (!picture.Direct()) picture.Commit(error);
            if (error) throw std::runtime_error("the picture cannot be put in place (" + error.message() + ")");
        } catch (const std::exception& error) {
            report << "tamomakemenu: preview '" << options.preview << "': " << picture.Shown(error.what()) << std::endl;
            return kExitFailure;
        }
        return kExitSuccess;
    };
    // One frame: no progress worth showing, only where the picture went.
    const int status = RunMenu(plan, ProgressDisplay::Style::Quiet, reporter.Text());
    if (status == kExitSuccess && !options.quiet) {
        reporter.Text() << "tamomakemenu: wrote the first frame to '" << options.preview << "'" << std::endl;
    }
    return status;
}

// Every name a render writes.
std::vector<WrittenName> WrittenNames(const Delivery& delivery, const std::optional<ButtonFiles>& buttons) {
    std::vector<WrittenName> written = delivery.Written();
    if (buttons) {
        const auto more = buttons->Written();
        written.insert(written.end(), more.begin(), more.end());
    }
    return written;
}

// Whether --audio names a file that gives sound; false after saying why,
// before anything is rendered.
bool SoundSourceUsable(const Options& options, Reporter& reporter) {
    if (options.audio.empty()) return true;
    const std::string problem = SoundTrack::SourceProblem(options.audio);
    if (problem.empty()) return true;
    reporter.Text() << "tamomakemenu: sound '" << options.audio << "': " << problem << std::endl;
    return false;
}

// Whether no input names a device (on Windows COM1, AUX.mp4, \\.\COM1):
// false after saying which does, in the words and with the code of the
// library's refusal. Nothing has opened an input yet, and nothing may: the
// shape of a video, the sound and the library's own open would all read the
// device, which may wait for ever.
bool InputsAreFiles(const Options& options, Reporter& reporter) {
    MenuFiles files{options.background, {}, options.output};
    for (const auto& video : options.videos) files.videos.push_back(video.path);
    const auto refuse = [&](uint32_t code, Step step, int videoNumber) {
        *reporter.CodeSink() = code;
        reporter.Text() << "tamomakemenu: " << DescribeFailure(code, step, videoNumber, files) << std::endl;
        return false;
    };
    // The codes of a background that does not open and a video that is not there.
    if (tamo::NamesDevice(files.background)) return refuse(0x00B6B001, Step::Background, 0);
    for (size_t index = 0; index < files.videos.size(); ++index) {
        if (tamo::NamesDevice(files.videos[index])) return refuse(0x00C2B002, Step::Video, static_cast<int>(index) + 1);
    }
    if (!options.audio.empty() && tamo::NamesDevice(options.audio)) {
        reporter.Text() << "tamomakemenu: sound '" << options.audio
                        << "': it names a device, not a file; sound is read from a file only" << std::endl;
        return false;
    }
    return true;
}

// What the finishing of a render waits on, in the words of an interrupt
// that comes meanwhile.
std::string FinishingWords(const Options& options, bool direct) {
    if (direct) return "stopped while writing the menu to the output; it may hold a part of it";
    if (options.WantsSound()) return "stopped while adding the sound; nothing was written";
    return "stopped while writing the menu's files; nothing was written";
}

// The background with the words drawn on it, made in a folder of the run's
// own; empty, so that the library reads the background itself and says what
// is wrong, when the picture cannot be read.
std::string BackgroundWithWords(const Options& options, MenuWords& words, RunFolders& folders, Reporter& reporter) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::u8path(options.background), error)) return "";
    try {
        RunFolder& folder = folders.InSystemTemporaries();
        const std::string path = folder.PathOf("background-with-words.png");
        words.WriteBackground(options.background, path);
        return path;
    } catch (const std::exception& failure) {
        reporter.Warning("background '" + options.background + "': the words cannot be drawn on it (" +
                         failure.what() + "); the menu is made without them");
    }
    return "";
}

int Render(const Options& options, Reporter& reporter, ProgressDisplay* sharedDisplay = nullptr);

// --disc: the menu as Render makes it, then the titles and the authoring.
int Disc(const Options& options, Reporter& reporter) {
    const std::string missing = MissingPrograms(options);
    if (!missing.empty()) {
        reporter.Text() << "tamomakemenu: " << missing << std::endl;
        return kExitFailure;
    }
    if (!InputsAreFiles(options, reporter)) return kExitFailure;
    if (!options.iso.empty()) {
        const std::vector<WrittenName> written = {{"the disc's image", options.iso, "choose another name for --iso"}};
        const std::string refused = RefusalToWrite(written, Inputs(options));
        if (!refused.empty()) return reporter.Usage(refused);
        if (!WritableNames(written, reporter)) return kExitFailure;
    }
    DiscHooks hooks;
    {
        // A video that waits for ever (a FIFO) ends the wait at Ctrl-C.
        const InterruptGuard interrupts;
        const OpeningPhase opening =
            reporter.WaitingPhase(options.disc, "stopped while opening the inputs; nothing was written", true);
        for (const auto& video : options.videos) hooks.clipSeconds.push_back(ClipSeconds(video.path).value_or(0));
    }
    // One progress over the whole disc, the menu's as its first phase.
    ProgressDisplay display(StyleFor(options), std::cerr);
    hooks.display = &display;
    hooks.makeMenu = [&](const Options& menu, ProgressDisplay* shared) { return Render(menu, reporter, shared); };
    hooks.warn = [&](const std::string& warning) {
        display.Finish();
        reporter.Warning(warning);
    };
    const int status = MakeDisc(options, hooks, reporter.Text());
    display.Finish();
    if (status == kExitSuccess && !options.quiet) {
        reporter.Text() << "tamomakemenu: wrote the disc to '" << options.disc << "'"
                        << (options.iso.empty() ? "" : " and its image to '" + options.iso + "'") << std::endl;
    }
    return status;
}

int Render(const Options& options, Reporter& reporter, ProgressDisplay* sharedDisplay) {
    if (!options.disc.empty()) return Disc(options, reporter);
    // Until the render starts, the first Ctrl-C ends the tool at once.
    InterruptGuard interrupts;
    // A disc's menu is made in its run's folder: an interrupt names the disc.
    const std::string& output = !options.partOfDisc.empty() ? options.partOfDisc
                                : options.preview.empty()   ? options.output
                                                            : options.preview;
    const OpeningPhase opening =
        reporter.WaitingPhase(output, "stopped while opening the inputs; nothing was written", true);
    const std::string extension = RenderExtension(options);
    if (extension.empty()) {
        return reporter.Usage("--format " + options.format +
                              ": no container of that name that a file name chooses; try mpeg, dvd, mp4, avi or matroska");
    }
    if (WritesFilesOfItsOwn(extension)) {
        return reporter.Usage("the output '" + output + "' names a kind of file (" + extension.substr(1) +
                              ") made of files of its own beside it; the tool writes one file: choose another");
    }
    if (!InputsAreFiles(options, reporter)) return kExitFailure;
    const std::vector<std::optional<Ratio>> aspects = VideoAspects(options);
    Placement placement = PlaceVideos(options, aspects);
    if (!placement.error.empty()) return reporter.Usage(placement.error);
    std::optional<MenuWords> words;
    if (options.words.Any()) {
        words.emplace(options, placement, aspects);
        if (!words->Error().empty()) return reporter.Usage(words->Error());
        // The words move the grid's places: the warnings name where the
        // videos are.
        placement.rects = words->Layout().rects;
        placement.warnings = TitleSafeWarnings(options, placement.rects);
    }
    for (const auto& warning : placement.warnings) reporter.Warning(warning);
    if (words) {
        for (const auto& warning : words->Warnings()) reporter.Warning(warning);
    }

    MenuPlan plan = PlanFor(options, placement);
    // Holds the background with the words until the run ends.
    RunFolders wordsFolders;
    if (words) plan.backgroundPath = BackgroundWithWords(options, *words, wordsFolders, reporter);
    plan.failureCode = reporter.CodeSink();
    plan.progressOut = &std::cerr;
    plan.sharedDisplay = sharedDisplay;
    if (!options.preview.empty()) return Preview(options, plan, reporter, extension);

    Delivery delivery(options, extension);
    std::optional<ButtonFiles> buttons;
    if (!options.buttons.empty()) buttons.emplace(options);
    const std::vector<WrittenName> written = WrittenNames(delivery, buttons);
    const std::string refused = RefusalToWrite(written, Inputs(options));
    if (!refused.empty()) return reporter.Usage(refused);
    if (!WritableNames(written, reporter)) return kExitFailure;
    if (!SoundSourceUsable(options, reporter)) return kExitFailure;

    // Made once the inputs are open, gone before the run ends, whatever
    // happens.
    RunFolders folders;
    std::optional<FifoReaderWait> reader;
    std::optional<OpeningPhase> writingIntoFifo;
    // The library writes into a FIFO itself: the tool waits for its reader
    // first, where an interrupt ends the wait, and gives the library a name
    // that leads to the FIFO it opened; an interrupt during the render then
    // ends the tool at once, as a stalled reader would keep the library's
    // write from returning.
    const auto writeIntoFifo = [&](std::string& renderPath, std::ostream& report) {
        std::error_code error;
        {
            const OpeningPhase waiting = reporter.WaitingPhase(
                output, "stopped while waiting for a reader of the output; nothing was written", true);
            reader.emplace(options.output, delivery.OutputIdentity(), error);
        }
        const std::string link = "menu" + extension;
        if (!error) {
            RunFolder& folder = folders.InSystemTemporaries();
            folder.CreateLink(link, reader->Reached(), error);
            renderPath = folder.PathOf(link);
        }
        if (error) {
            report << "tamomakemenu: output file '" << options.output << "': "
                   << (error == std::errc::cross_device_link ? std::string("it is another file than when it was checked")
                                                             : "it cannot be opened (" + error.message() + ")")
                   << "; nothing was written" << std::endl;
            return kExitFailure;
        }
        return kExitSuccess;
    };
    plan.prepareOutput = [&](std::ostream& report, std::string& renderPath) {
        if (delivery.Prepare(folders, report) != kExitSuccess) return kExitFailure;
        if (buttons && buttons->Prepare(folders, report) != kExitSuccess) return kExitFailure;
        renderPath = delivery.RenderPath();
        if (renderPath == options.output && IsFifo(options.output)) return writeIntoFifo(renderPath, report);
        return kExitSuccess;
    };
    plan.beforeMake = [&](std::ostream& report) {
        if (reader) {
            const std::string words = "stopped while writing into the output's FIFO; its reader got a part of the menu";
            writingIntoFifo.emplace(reporter.StoppedLine(SIGINT, output, words),
                                    reporter.StoppedLine(SIGTERM, output, words), true);
        }
        return buttons ? buttons->Reserve(report) : kExitSuccess;
    };
    plan.finish = [&](std::ostream& report) {
        int status = kExitSuccess;
        {
            // Sound from a FIFO, or an output or buttons written directly,
            // may wait for ever: an interrupt then ends the tool at once.
            const OpeningPhase waiting = reporter.WaitingPhase(output, FinishingWords(options, delivery.Direct()), false);
            status = delivery.Complete(report);
            // The buttons go with a menu that exists, complete or stopped,
            // and are put in place before it.
            if (status == kExitSuccess && buttons) {
                status = words ? buttons->Write(words->ButtonAreas(), report, &*words)
                               : buttons->Write(placement.rects, report);
            }
        }
        // The menu and its buttons arrive together, never mixed with
        // another run's on the same names.
        std::optional<RunFolders::CommitLock> together;
        if (buttons) together.emplace(folders);
        if (status == kExitSuccess && buttons) status = buttons->Commit(report);
        if (status == kExitSuccess && !delivery.Direct()) status = delivery.Commit(report);
        return status;
    };
    return RunMenu(plan, StyleFor(options), reporter.Text());
}

int Run(const std::vector<std::string>& arguments) {
    const CommandLine commandLine = ParseCommandLine(arguments);
    Reporter reporter(JsonRequested(arguments));
    switch (commandLine.command) {
        // Standard output holds the text; a program reading the JSON lines
        // still gets its last one.
        case Command::Help: PrintHelp(std::cout); return reporter.Finish(kExitSuccess, "");
        case Command::Version: PrintVersion(std::cout); return reporter.Finish(kExitSuccess, "");
        case Command::UsageError: return reporter.Finish(reporter.Usage(commandLine.error), commandLine.options.output);
        case Command::Demo:
        case Command::Render: break;
    }
    const Options& options = commandLine.options;
    // FFmpeg's own messages would bury the tool's; --verbose lets them through.
    av_log_set_level(options.verbose ? AV_LOG_INFO : AV_LOG_QUIET);
    if (reporter.Json()) LogFfmpegAsJsonLines();
    if (commandLine.command == Command::Demo) {
        EscapedLines report(std::cerr);
        return RunDemo(options.demoDirectory, StyleFor(options), std::cout, report);
    }
    const std::string& output =
        !options.disc.empty() ? options.disc : options.preview.empty() ? options.output : options.preview;
    int status = kExitFailure;
    try {
        status = Render(options, reporter);
    } catch (const std::bad_alloc&) {
        reporter.Text() << "tamomakemenu: the computer ran out of memory" << ResourceShortage() << std::endl;
    } catch (const std::exception& error) {
        // A thread the system would not give, and the like: one line like
        // any other failure (and with --progress json, the last one).
        reporter.Text() << "tamomakemenu: " << error.what() << ResourceShortage() << std::endl;
    }
    return reporter.Finish(status, output);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef SIGPIPE
    // A standard error whose reader has gone is a failed write, not the end.
    std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
    // A file past the size limit (ulimit -f) is a failed write, as a full
    // disk is: the old file stays and the temporaries go.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    ShowUnicodeOnConsoles();
    try {
        const std::optional<std::vector<std::string>> arguments = CommandLineArguments(argc, argv);
        if (!arguments) {
            std::cerr << "tamomakemenu: an argument holds a lone UTF-16 surrogate, which no file name can hold"
                      << std::endl;
            return kExitUsage;
        }
        return Run(*arguments);
    } catch (const std::exception& error) {
        std::cerr << "tamomakemenu: " << error.what() << std::endl;
        return kExitFailure;
    }
}
