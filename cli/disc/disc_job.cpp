/*
 * Makes a whole DVD in phases that build on one another: the menu, the titles, the buttons and
 * dvdauthor's authoring, the optional image, then the size check and the renames into place.
 * MakeDisc sets up a DiscBuild, whose Run checks the plan before anything is made and turns a
 * phase's exception into one reported line and an exit status. The phases share m_folder for
 * paths, m_titleSeconds for clip lengths and m_videoBitRate, which PlanSize sets and FitToMenu may
 * raise before the titles are encoded. Only the final Commit puts anything under the user's names.
 */
#include "cli/disc/disc_job.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

#include "cli/disc/authoring_xml.h"
#include "cli/disc/chapters.h"
#include "cli/disc/clip_length.h"
#include "cli/disc/disc_folder.h"
#include "cli/disc/disc_image.h"
#include "cli/disc/disc_progress.h"
#include "cli/disc/disc_size.h"
#include "cli/disc/programs.h"
#include "cli/disc/title.h"
#include "cli/disc/title_runner.h"
#include "cli/disc/volume_label.h"
#include "cli/dvd/buttons.h"
#include "cli/dvd/sound_track.h"
#include "cli/exit_status.h"
#include "cli/file_path.h"
#include "cli/run/interrupt.h"
#include "cli/run/processors.h"
#include "cli/run/resource_shortage.h"
#include "cli/run/thread_budget.h"

namespace tamomakemenu {

namespace {

struct Program {
    const char* name;
    const char* package;  // Debian's
};

constexpr Program kSpumux{"spumux", "dvdauthor"};
constexpr Program kDvdauthor{"dvdauthor", "dvdauthor"};
constexpr Program kGenisoimage{"genisoimage", "genisoimage"};

// The menu's video at its peak, which bounds its size before it is made.
constexpr int64_t kMenuPeakBitRate = 9000000;

// Thrown when a phase fails; its message is the line to report.
class DiscFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// %g keeps six significant digits and drops trailing zeros, so 5.0 shows as "5" and 0.050 as
// "0.05", much as the option is typed.
std::string Shown(double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", number);
    return text;
}

// Numbers count from one and are padded to two digits: index 0 gives title-01.vob, index 9
// title-10.vob, index 99 title-100.vob. MakeTitles uses the name both for the file written and for
// the XML, so the two agree.
std::string TitleFile(size_t index) {
    const std::string number = std::to_string(index + 1);
    return "title-" + std::string(number.size() < 2 ? "0" : "") + number + ".vob";
}

std::string VideoName(const Options& options, size_t index) {
    return "video " + std::to_string(index + 1) + " '" + options.videos[index].path + "'";
}

// The lines of a program's log that start with `mark` ("WARN", "ERR").
std::vector<std::string> LinesMarked(const std::string& log, const std::string& mark) {
    std::vector<std::string> lines;
    std::ifstream in(FilePath(log), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // Binary mode keeps the carriage return of a Windows line ending, which would otherwise
        // end up in the reported message.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, mark.size(), mark) == 0) lines.push_back(line);
    }
    return lines;
}

// How the titles share the threads: as many at once as there are threads
// (one thread each on a single core), the threads left over split among
// them.
struct TitleThreads {
    int atOnce = 1;
    int each = 1;
};

TitleThreads TitleThreadsFor(const Options& options, const TitleFormat& format, size_t titles) {
    const int threads = options.threads.value_or(
        DefaultThreadCount(UsableProcessors(), format.picture.width, format.picture.height));
    TitleThreads plan;
    plan.atOnce = std::max(1, std::min(threads, static_cast<int>(titles)));
    // Whole division, at least one each: 8 threads for 3 titles run 3 at once with 2 each, and 2
    // threads for 5 titles run 2 at once with 1 each.
    plan.each = std::max(1, threads / plan.atOnce);
    return plan;
}

// Holds one run's state. Member order matters: m_titleSeconds must be ready before m_progress,
// whose phases are weighed by it, and m_folders is declared before m_folder and m_image because
// they keep pointers to what it hands out, so it has to be destroyed after them.
class DiscBuild {
public:
    // Clip lengths from the caller are used only when there is one for each video; otherwise every
    // clip is opened and read here. options.dvd must be set, as it is dereferenced at once. Both
    // arguments are kept by reference and must outlive the object.
    DiscBuild(const Options& options, const DiscHooks& hooks)
        : m_options(options),
          m_hooks(hooks),
          m_format(TitleFormatFor(*options.dvd)),
          m_folder(options.disc),
          m_image(options.iso, options.volume.empty() ? DefaultVolumeLabel(options.disc) : options.volume),
          m_titleSeconds(hooks.clipSeconds.size() == options.videos.size() ? hooks.clipSeconds : ClipLengths(options)),
          m_progress(hooks.display, Phases()) {}
    int Run(std::ostream& report);

private:
    // An unreadable length becomes 0, which keeps the list in step with the videos. PlanSize
    // refuses a 0, PlanChapters passes over it, and the clip adds nothing to the weight of the
    // titles phase.
    static std::vector<double> ClipLengths(const Options& options) {
        std::vector<double> seconds;
        for (const auto& video : options.videos) seconds.push_back(ClipSeconds(video.path).value_or(0));
        return seconds;
    }
    double TitleSeconds() const {
        double total = 0;
        for (const double seconds : m_titleSeconds) total += seconds;
        return total;
    }
    // The phase names are the ones later handed to m_progress.Begin, so a new name has to be given
    // in both places.
    std::vector<DiscPhase> Phases() const {
        std::vector<DiscPhase> phases = {{"menu", MenuWeight(m_options.seconds, m_options.videos.size())},
                                         {"titles", TitleSeconds()},
                                         {"authoring", AuthoringWeight(TitleSeconds())}};
        // The image copies the disc once more, as the authoring does.
        if (!m_options.iso.empty()) phases.push_back({"image", AuthoringWeight(TitleSeconds())});
        return phases;
    }
    void Progress(const std::string& line) { m_progress.Say(line); }
    bool Stopped() const { return PendingInterrupt() != 0; }
    std::string PlanSize();
    std::string PlanChapters() const;
    void FitToMenu();
    void MakeTitles(std::vector<AuthoredTitle>& titles);
    void MakeImage();
    void CheckFits();
    void Commit();
    int MakeMenu();
    void Author(const Program& program, const ProgramRun& run, const std::string& what);
    void WriteXml(const std::vector<AuthoredTitle>& titles);
    std::string WriteSpumuxXml();

    const Options& m_options;
    const DiscHooks& m_hooks;
    TitleFormat m_format;
    RunFolders m_folders;
    DiscFolder m_folder;
    DiscImage m_image;
    int64_t m_videoBitRate = kTitleBitRate;
    DiscContents m_contents;  // with --disc-size
    std::vector<double> m_titleSeconds;
    DiscProgress m_progress;
};

// With --disc-size, the titles' average video bit rate that fills the disc,
// from the clips' declared lengths (probed once, with the progress's); a message when none fits.
std::string DiscBuild::PlanSize() {
    if (!m_options.discSize) return "";
    // This is m_contents itself, filled in here and kept for FitToMenu, which changes only the
    // menu's bytes and asks for a rate again.
    DiscContents& contents = m_contents;
    contents.soundBitRate = SoundBitRate(ChosenAudioCodec(m_options));
    for (size_t index = 0; index < m_options.videos.size(); ++index) {
        const double seconds = m_titleSeconds[index];
        if (seconds <= 0) return VideoName(m_options, index) + ": its length cannot be read, which --disc-size needs";
        contents.titleSeconds.push_back(seconds);
    }
    const double menuSeconds = m_options.seconds;
    // The menu is not made yet, so its room is reckoned at the peak: 30 seconds of video take 30 *
    // 9000000 / 8 = 33750000 bytes, before the sound and the packing share are added.
    contents.menuBytes = static_cast<int64_t>(menuSeconds * static_cast<double>(kMenuPeakBitRate + contents.soundBitRate) /
                                              8 * (1 + kPackingShare));
    const auto rate = TitleBitRateFor(*m_options.discSize, contents);
    if (!rate) {
        return "--disc-size " + std::to_string(*m_options.discSize) + " (" + ShownBytes(*m_options.discSize) +
               ") is too small: the titles at the lowest bit rate, " + std::to_string(kLowestTitleBitRate / 1000) +
               " kbit/s, and the menu need " + ShownBytes(BytesAtLowestRate(contents)) +
               "; give a larger size, or fewer or shorter videos";
    }
    m_videoBitRate = *rate;
    return "";
}

// With --chapters, whether each title holds its chapters, from the clips'
// declared lengths; a message when one does not.
std::string DiscBuild::PlanChapters() const {
    if (!m_options.chapterMinutes) return "";
    const double minutes = *m_options.chapterMinutes;
    for (size_t index = 0; index < m_options.videos.size(); ++index) {
        const double seconds = m_titleSeconds[index];
        // A length that could not be read is let through, as there is nothing to count. With a
        // mark at the start and at each interval, a two-hour title marked every minute has 120
        // chapters and is refused; every two minutes gives 60, which passes.
        if (seconds <= 0 || ChapterCount(seconds, minutes) <= kMostChapters) continue;
        return "--chapters " + Shown(minutes) + ": " + VideoName(m_options, index) + " would have " +
               std::to_string(ChapterCount(seconds, minutes)) + " chapters, more than the " +
               std::to_string(kMostChapters) + " a DVD title holds; give --chapters " +
               Shown(FewestMinutesFor(seconds)) + " or more";
    }
    return "";
}

// With --disc-size, once the menu is made: the titles take the room its
// peak rate kept for it and it did not use.
void DiscBuild::FitToMenu() {
    if (!m_options.discSize) return;
    std::error_code error;
    const auto menuBytes = std::filesystem::file_size(FilePath(m_folder.Scratch("menu-without-buttons.vob")), error);
    if (!error) {
        // Its buttons' subpictures come with it.
        m_contents.menuBytes = static_cast<int64_t>(static_cast<double>(menuBytes) * (1 + kPackingShare));
        const auto rate = TitleBitRateFor(*m_options.discSize, m_contents);
        // The rate only goes up: a menu larger than reckoned does not lower it, and CheckFits
        // still measures the finished disc.
        if (rate && *rate > m_videoBitRate) m_videoBitRate = *rate;
    }
    Progress("the titles' video at " + std::to_string(m_videoBitRate / 1000) + " kbit/s on average, to fit " +
             ShownBytes(*m_options.discSize));
}

void DiscBuild::MakeTitles(std::vector<AuthoredTitle>& titles) {
    const TitleThreads threads = TitleThreadsFor(m_options, m_format, m_options.videos.size());
    std::vector<TitleWork> work;
    for (size_t index = 0; index < m_options.videos.size(); ++index) {
        const std::string& clip = m_options.videos[index].path;
        TitleWork title;
        TitleJob& job = title.job;
        job.clipPath = clip;
        job.clipName = VideoName(m_options, index);
        // videoPath is scratch outside the disc, deleted at the end of this method; writePath lies
        // in the disc's folder under the name that dvdauthor.xml gets.
        job.videoPath = m_folder.Scratch("title-video-" + std::to_string(index + 1) + ".dvd");
        job.writePath = m_folder.Reached("authoring/" + TitleFile(index));
        job.format = m_format;
        job.shape = TitleShapeOf(clip, m_format);
        job.codec = ChosenAudioCodec(m_options);
        job.threads = threads.each;
        job.videoBitRate = m_videoBitRate;
        title.seconds = m_titleSeconds[index];
        // Rounded up so that a partial frame counts: 10.01 seconds at 25 frames a second is
        // 250.25, so 251 are expected. An unreadable length gives 0.
        title.expectedFrames = static_cast<int64_t>(std::ceil(title.seconds * m_format.rate.Value()));
        work.push_back(title);
        // This path is relative to the disc's folder, where dvdauthor runs, unlike writePath; the
        // titles stay in the order of the command line.
        titles.push_back({"authoring/" + TitleFile(index), job.shape.displayAspect,
                          m_options.chapterMinutes ? ChapterTimes(title.seconds, *m_options.chapterMinutes) : ""});
    }
    int64_t frames = 0;
    for (const TitleWork& title : work) frames += title.expectedFrames;
    m_progress.Begin("titles", frames);
    const auto started = [&](size_t index) {
        Progress("making title " + std::to_string(index + 1) + " of " + std::to_string(work.size()) + " from '" +
                 work[index].job.clipPath + "'");
    };
    const auto removeScratch = [&] {
        for (const TitleWork& title : work) {
            std::error_code ignored;
            std::filesystem::remove(FilePath(title.job.videoPath), ignored);
        }
    };
    // The scratch videos are dropped as soon as this phase ends, on failure as well, so that they
    // take no disk space while the disc is authored.
    try {
        tamomakemenu::MakeTitles(work, threads.atOnce, started, [&](int percent) { m_progress.Show(percent); });
    } catch (...) {
        removeScratch();
        throw;
    }
    removeScratch();
}

// The menu is made by the caller's hook from a changed copy of the options: no disc of its own,
// the disc's name in partOfDisc, and its outputs led into the run's folder. The hook's exit status
// is passed back for Run to return.
int DiscBuild::MakeMenu() {
    Options menu = m_options;
    menu.disc.clear();
    menu.partOfDisc = m_options.disc;
    // In the run's folder, outside the disc: the files the menu's run makes
    // beside them go with it even when an interrupt ends the process at
    // once, as one may while the menu's inputs are opened.
    menu.output = m_folder.ScratchShown("menu-without-buttons.vob");
    menu.buttons = m_folder.ScratchShown("buttons.xml");
    for (const char* picture : {"buttons-highlight.png", "buttons-select.png"}) m_folder.Scratch(picture);
    // A menu without sound of its own gets a silent track, as players like.
    if (!menu.WantsSound()) menu.silence = true;
    return m_hooks.makeMenu(menu, m_progress.Begin("menu"));
}

// Shared by spumux and dvdauthor; `what` is a phrase that reads after "while". The order counts:
// an interrupt is reported as such before the status is looked at, and warnings are passed on even
// when the program succeeded.
void DiscBuild::Author(const Program& program, const ProgramRun& run, const std::string& what) {
    const int status = RunProgram(run);
    if (Stopped()) throw DiscFailure("stopped while " + what + "; nothing was written");
    for (const std::string& line : LinesMarked(run.log, "WARN")) m_hooks.warn(std::string(program.name) + ": " + line);
    if (status == 0) return;
    const std::vector<std::string> errors = LinesMarked(run.log, "ERR");
    // dvdauthor ends on a full disk without a word of its own.
    const std::string why = errors.empty() ? " (the disk may be full)" : ": " + errors.back();
    // Of several ERR lines the last is quoted. A negative status is not an exit status, so it is
    // left out of the message.
    throw DiscFailure(std::string(program.name) + " failed while " + what +
                      (status < 0 ? "" : " (exit status " + std::to_string(status) + ")") + why +
                      "; nothing was written");
}

void DiscBuild::WriteXml(const std::vector<AuthoredTitle>& titles) {
    std::ofstream xml(FilePath(m_folder.Reached("dvdauthor.xml")), std::ios::binary | std::ios::trunc);
    xml << DvdauthorXml("authoring/menu.vob", *m_options.dvd, titles, m_options.playAll);
    // Closing flushes what is still buffered, so a full disk shows in the stream's state before
    // dvdauthor is started.
    xml.close();
    if (!xml) throw DiscFailure("the disc's dvdauthor.xml cannot be written (the disk may be full)");
}

// The buttons' XML names its pictures as the menu was told them, through
// the user's folder; spumux's copy names them in its own folder.
std::string DiscBuild::WriteSpumuxXml() {
    std::ifstream in(FilePath(m_folder.Scratch("buttons.xml")), std::ios::binary);
    std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) throw DiscFailure("the menu's buttons cannot be read back");
    const ButtonPictures told = PicturesBeside(m_folder.ScratchShown("buttons.xml"));
    const ButtonPictures own = PicturesBeside("buttons.xml");
    for (const auto& [from, to] : {std::pair{told.highlight, own.highlight}, std::pair{told.select, own.select}}) {
        // The quotes make the whole attribute value match, not a piece of a longer path. The name
        // is escaped before the search because it stands escaped in the XML, so a folder with an
        // ampersand in its name is still found.
        const std::string quoted = "\"" + EscapedForXml(from) + "\"";
        const std::string replacement = "\"" + EscapedForXml(to) + "\"";
        // Searching on after the replacement keeps the loop finite even when the old and new names
        // are the same.
        for (size_t at = xml.find(quoted); at != std::string::npos; at = xml.find(quoted, at + replacement.size())) {
            xml.replace(at, quoted.size(), replacement);
        }
    }
    const std::string path = m_folder.Scratch("spumux.xml");
    std::ofstream out(FilePath(path), std::ios::binary | std::ios::trunc);
    out << xml;
    out.close();
    if (!out) throw DiscFailure("the buttons' XML for spumux cannot be written (the disk may be full)");
    return path;
}

void DiscBuild::MakeImage() {
    if (m_options.iso.empty()) return;
    m_progress.Begin("image");
    Progress("making the disc's image");
    ProgramRun run;
    try {
        // Reached("") is the disc's folder itself, in which genisoimage runs. Making creates the
        // image's file before the program starts, and a failure there is reported under --iso
        // rather than as the program's.
        run = m_image.Making(FindOnPath(kGenisoimage.name), m_folder.Reached(""), m_folder.Scratch("genisoimage.log"));
    } catch (const std::system_error& error) {
        throw DiscFailure("--iso '" + m_image.Name() + "': " + CannotCreate(error.code()) + "; nothing was written");
    }
    const int status = RunProgram(run);
    if (Stopped()) throw DiscFailure("stopped while making the disc's image; nothing was written");
    if (status == 0) return;
    throw DiscFailure("genisoimage failed while making the disc's image" +
                      (status < 0 ? std::string() : " (exit status " + std::to_string(status) + ")") +
                      " (the disk may be full); nothing was written");
}

// The disc as authored must hold what --disc-size says: its image, or the
// files of its VIDEO_TS.
void DiscBuild::CheckFits() {
    // The bit rate is an average worked out from declared lengths, so the real bytes are measured
    // too. This has to come after MakeImage, whose file it may read, and before Commit, while the
    // old disc is still in place.
    if (!m_options.discSize) return;
    long long bytes = 0;
    if (!m_options.iso.empty()) {
        bytes = m_image.Bytes();
    } else {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(FilePath(m_folder.Reached("VIDEO_TS")), error)) {
            bytes += static_cast<long long>(entry.file_size(error));
        }
    }
    if (bytes <= *m_options.discSize) return;
    throw DiscFailure("the disc came out at " + ShownBytes(bytes) + ", more than --disc-size's " +
                      ShownBytes(*m_options.discSize) + "; nothing was written: give a larger size");
}

void DiscBuild::Commit() {
    std::error_code error;
    // The folder goes first. If the image then cannot be renamed, the new disc is already in
    // place, which is why the second message says where it is.
    m_folder.Commit(error);
    if (error) {
        throw DiscFailure("the finished disc cannot be renamed to '" + m_folder.Name() + "' (" + error.message() +
                          "); the folder there stays as it was");
    }
    if (m_options.iso.empty()) return;
    m_image.Commit(error);
    if (error) {
        throw DiscFailure("the disc is in '" + m_folder.Name() + "', but its image cannot be renamed to '" +
                          m_image.Name() + "' (" + error.message() + "); the file there stays as it was");
    }
}

// The checks before Prepare only read, so a refused command line leaves nothing on the disk. Later
// failures leave through a return or the catch, and m_folder's destructor removes an unfinished
// disc.
int DiscBuild::Run(std::ostream& report) {
    std::string problem = m_folder.Problem();
    if (!problem.empty()) problem = "--disc " + problem;
    if (problem.empty() && !m_options.iso.empty()) problem = m_image.Problem(m_folder.Name());
    if (problem.empty()) problem = PlanChapters();
    if (problem.empty()) problem = PlanSize();
    if (!problem.empty()) {
        report << "tamomakemenu: " << problem << std::endl;
        return kExitFailure;
    }
    try {
        m_folder.Prepare(m_folders);
    } catch (const std::system_error& error) {
        report << "tamomakemenu: --disc '" << m_folder.Name() << "': " << CannotCreate(error.code()) << std::endl;
        return kExitFailure;
    }
    if (!m_options.iso.empty()) {
        try {
            m_image.Prepare(m_folders);
        } catch (const std::system_error& error) {
            report << "tamomakemenu: --iso '" << m_image.Name() << "': " << CannotCreate(error.code()) << std::endl;
            return kExitFailure;
        }
    }
    try {
        // The menu first: what is wrong with the command line shows before
        // the long work on the titles.
        Progress("making the menu");
        const int menuStatus = MakeMenu();
        if (menuStatus != kExitSuccess) {
            if (Stopped()) report << "tamomakemenu: stopped while making the disc's menu; nothing was written" << std::endl;
            return menuStatus;
        }
        FitToMenu();
        m_folder.Begin();
        std::vector<AuthoredTitle> titles;
        MakeTitles(titles);
        m_progress.Begin("authoring");
        Progress("authoring the disc");
        const std::string authoring = m_folder.Reached("authoring");
        // The programs open their files through the C runtime's narrow names,
        // which on Windows hold only the system's code page: they run in the
        // run's folders and are given relative names of ASCII alone.
        const std::string spumuxXml = WriteSpumuxXml();
        // spumux reads the menu on its standard input and writes it with its buttons to
        // authoring/menu.vob, the name WriteXml gives dvdauthor.
        Author(kSpumux,
               ProgramRun{FindOnPath(kSpumux.name), {"-m", "dvd", FileNameOf(spumuxXml)}, FolderOf(spumuxXml),
                          m_folder.Scratch("menu-without-buttons.vob"), authoring + "/menu.vob",
                          m_folder.Scratch("spumux.log")},
               "adding the buttons to the menu");
        WriteXml(titles);
        m_progress.Show(25);
        // Runs in the disc's folder, so that the relative authoring/ names in the XML lead to the
        // menu and the titles made above.
        Author(kDvdauthor,
               ProgramRun{FindOnPath(kDvdauthor.name), {"-x", "dvdauthor.xml"}, m_folder.Reached(""), "", "",
                          m_folder.Scratch("dvdauthor.log")},
               "authoring the disc");
        MakeImage();
        CheckFits();
        Commit();
        m_progress.Show(100);
    } catch (const std::runtime_error& failure) {
        if (Stopped()) {
            report << "tamomakemenu: stopped while making the disc; nothing was written" << std::endl;
            return ExitStatusForSignal(PendingInterrupt());
        }
        report << "tamomakemenu: " << failure.what() << std::endl;
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace

// An empty answer means that nothing is missing. With spumux and dvdauthor both absent outside
// Windows it reads: --disc needs spumux and dvdauthor, which are not on PATH: install the Debian
// package dvdauthor. Their shared package is named once.
std::string MissingPrograms(const Options& options) {
    std::vector<std::string> names;
    std::vector<std::string> packages;
    for (const Program& program : {kSpumux, kDvdauthor, kGenisoimage}) {
        if (std::string(program.name) == kGenisoimage.name && options.iso.empty()) continue;
        if (!FindOnPath(program.name).empty()) continue;
        names.push_back(program.name);
        if (std::find(packages.begin(), packages.end(), program.package) == packages.end()) {
            packages.push_back(program.package);
        }
    }
    if (names.empty()) return "";
    const auto joined = [](const std::vector<std::string>& words, const char* ending) {
        std::string text;
        for (size_t index = 0; index < words.size(); ++index) {
            text += (index == 0 ? "" : index + 1 == words.size() ? " and " : ", ") + words[index] + ending;
        }
        return text;
    };
    const std::string verb = names.size() == 1 ? ", which is" : ", which are";
#ifdef _WIN32
    // The package holds them beside tamomakemenu.exe.
    return "--disc needs " + joined(names, ".exe") + verb +
           " neither beside tamomakemenu.exe nor on PATH: reinstall the tamomakemenu package, whose bin folder holds " +
           (names.size() == 1 ? "it" : "them");
#else
    return "--disc needs " + joined(names, "") + verb + " not on PATH: install the Debian package" +
           (packages.size() == 1 ? " " : "s ") + joined(packages, "");
#endif
}

int MakeDisc(const Options& options, const DiscHooks& hooks, std::ostream& report) {
    // Declared before `build` so that it is destroyed after it: the guard is still in place while
    // an unfinished disc is being removed.
    const InterruptGuard interrupts;
    DiscBuild build(options, hooks);
    return build.Run(report);
}

}  // namespace tamomakemenu
