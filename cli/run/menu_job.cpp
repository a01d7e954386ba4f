#include "cli/run/menu_job.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <system_error>
#include <thread>

#include "api/TamoMakeMenu.h"
#include "cli/exit_status.h"
#include "cli/file_path.h"
#include "cli/run/interrupt.h"
#include "cli/run/library_names.h"
#include "cli/media/menu_reader.h"
#include "cli/options.h"
#include "cli/run/processors.h"
#include "cli/run/resource_shortage.h"
#include "cli/run/thread_budget.h"

namespace tamomakemenu {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(100);

// Owns one menu maker of the library; Close finishes the output file.
class MenuHandle {
public:
    MenuHandle() : m_handle(TamoMakeMenu_Open()) {}
    ~MenuHandle() { Close(); }
    MenuHandle(const MenuHandle&) = delete;
    MenuHandle& operator=(const MenuHandle&) = delete;

    TAMO_HANDLE Get() const { return m_handle; }
    void Close() {
        if (m_handle != nullptr) TamoMakeMenu_Close(m_handle);
        m_handle = nullptr;
    }

private:
    TAMO_HANDLE m_handle;
};

struct RenderResult {
    int made = 0;         // TamoMakeMenu_Make's result
    int signal = 0;       // the signal that stopped it, or 0
    int lastPercent = 0;  // progress seen before the stop
};

void ReportFailure(std::ostream& report, TAMO_HANDLE handle, Step step, int videoNumber, const MenuPlan& plan) {
    const uint32_t code = TamoMakeMenu_GetLastError(handle);
    if (plan.failureCode != nullptr) *plan.failureCode = code;
    report << "tamomakemenu: " << DescribeFailure(code, step, videoNumber, plan.files) << ResourceShortage() << std::endl;
}

// Whether the library may read the file through a script it writes: its
// name's text from the last "." holds ".rm" (".rmvb" too) or ".pmp", in any
// case. An interrupt meanwhile lets the open return, so that closing the
// inputs removes the scripts (interrupt.h).
bool MayBeReadThroughScript(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = path.substr(dot);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension.find(".rm") != std::string::npos || extension.find(".pmp") != std::string::npos;
}

enum class Configured { Ready, Failed, Interrupted };

// Everything before Make; Failed after reporting the call that failed,
// Interrupted when an interrupt came while an input was opened. `renderPath`
// gets where the library writes.
Configured Configure(TAMO_HANDLE handle, const MenuPlan& plan, std::ostream& report, std::string& renderPath) {
    // The frame size must be known before the background is decoded.
    TamoMakeMenu_SetFrameSize(handle, plan.size.width, plan.size.height);
    const std::string& backgroundPath = plan.backgroundPath.empty() ? plan.files.background : plan.backgroundPath;
    if (MayBeReadThroughScript(backgroundPath)) LetOpensFinishOnInterrupt();
    const int32_t background = SetBackgroundNamed(handle, backgroundPath);
    if (InterruptedWhileOpening()) return Configured::Interrupted;
    if (background == 0) {
        ReportFailure(report, handle, Step::Background, 0, plan);
        return Configured::Failed;
    }
    for (size_t index = 0; index < plan.files.videos.size(); ++index) {
        const int position = static_cast<int>(index) + 1;
        int32_t number = 0;
        if (MayBeReadThroughScript(plan.files.videos[index])) LetOpensFinishOnInterrupt();
        const int32_t added = AddVideoNamed(handle, plan.files.videos[index], &number);
        if (InterruptedWhileOpening()) return Configured::Interrupted;
        if (added == 0) {
            ReportFailure(report, handle, Step::Video, position, plan);
            return Configured::Failed;
        }
        const Rect& rect = plan.rects[index];
        // The library takes the row (top) before the column (left).
        if (TamoMakeMenu_SetVideoPos(handle, number, rect.top, rect.left, rect.width, rect.height) == 0) {
            ReportFailure(report, handle, Step::Video, position, plan);
            return Configured::Failed;
        }
        // Interface 1.1, called only when asked for.
        const Playback playback = index < plan.playback.size() ? plan.playback[index] : Playback{};
        if ((playback.startMilliseconds != 0 &&
             TamoMakeMenu_SetVideoStart(handle, number, playback.startMilliseconds) == 0) ||
            (playback.loop && TamoMakeMenu_SetVideoLoop(handle, number, 1) == 0)) {
            ReportFailure(report, handle, Step::Video, position, plan);
            return Configured::Failed;
        }
    }
    if (plan.aspectNumerator != 0 &&
        TamoMakeMenu_SetAspectRatio(handle, plan.aspectNumerator, plan.aspectDenominator) == 0) {
        ReportFailure(report, handle, Step::Make, 0, plan);
        return Configured::Failed;
    }
    // Through the library's own setting, which wins over a TAMOMAKEMENU_THREADS
    // of the user's environment.
    const int threads = std::min(plan.threads > 0 ? plan.threads
                                                  : DefaultThreadCount(UsableProcessors(), plan.size.width,
                                                                       plan.size.height),
                                 kMaxThreads);
    if (TamoMakeMenu_SetThreads(handle, threads) == 0) {
        ReportFailure(report, handle, Step::Make, 0, plan);
        return Configured::Failed;
    }
    TamoMakeMenu_SetFrameRate(handle, static_cast<float>(plan.fps));
    TamoMakeMenu_SetCutTime(handle, 0, plan.seconds);
    renderPath = plan.renderPath.empty() ? plan.files.output : plan.renderPath;
    if (plan.prepareOutput && plan.prepareOutput(report, renderPath) != kExitSuccess) return Configured::Failed;
    if (SetOutputNamed(handle, renderPath) == 0) {
        ReportFailure(report, handle, Step::Make, 0, plan);
        return Configured::Failed;
    }
    return Configured::Ready;
}

// ⌊length × rate⌋ + 1, the rate as the library holds it (a float); more
// than an int holds for the longest menus at the highest rates.
int64_t FramesAtMost(const MenuPlan& plan) {
    return static_cast<int64_t>(std::floor(plan.seconds * static_cast<double>(static_cast<float>(plan.fps)))) + 1;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs Make on a worker thread; this thread shows progress and passes a
// Ctrl-C on as a stop request, the only calls allowed meanwhile.
// A preview stops as soon as its first frame is made, and looks often.
RenderResult Render(TAMO_HANDLE handle, ProgressDisplay& display, bool firstFrameOnly) {
    std::packaged_task<int()> make([handle] { return TamoMakeMenu_Make(handle); });
    std::future<int> made = make.get_future();
    std::thread worker;
    {
        SignalsBlocked blocked;
        // Throws std::system_error when the system gives no thread.
        worker = std::thread(std::move(make));
    }
    const auto start = std::chrono::steady_clock::now();
    const auto interval = firstFrameOnly ? kPollInterval / 50 : kPollInterval;
    RenderResult result;
    bool stopAsked = false;
    while (made.wait_for(interval) != std::future_status::ready) {
        if (result.signal == 0 && PendingInterrupt() != 0) {
            result.signal = PendingInterrupt();
            TamoMakeMenu_Stop(handle);
            display.Stopping();
            continue;
        }
        const int percent = TamoMakeMenu_GetProgress(handle);
        if (firstFrameOnly && percent > 0 && !stopAsked) {
            TamoMakeMenu_Stop(handle);
            stopAsked = true;
        }
        display.Show(percent, SecondsSince(start));
        // Nobody reads standard error any more (a closed pipe): a failed
        // write, which ends the run as any other.
        if (display.WriteFailed() && !stopAsked) {
            TamoMakeMenu_Stop(handle);
            stopAsked = true;
        }
    }
    worker.join();
    display.Show(TamoMakeMenu_GetProgress(handle), SecondsSince(start));
    display.Finish();
    result.made = made.get();
    result.lastPercent = display.LastPercent();
    return result;
}

bool IsRegularFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(FilePath(path), error);
}

// The library finished a file without a frame (video 1 gave no picture, or
// the stop came before the first frame). That is no menu: the file goes and
// the reason is said.
int EndWithoutFrame(const MenuPlan& plan, const std::string& renderPath, int signal, std::ostream& report) {
    std::error_code ignored;
    std::filesystem::remove(FilePath(renderPath), ignored);
    OutputFinished();
    if (signal != 0) {
        report << "tamomakemenu: stopped before the first frame; nothing was written" << std::endl;
        return ExitStatusForSignal(signal);
    }
    const std::string video = plan.files.videos.empty() ? "" : " '" + plan.files.videos.front() + "'";
    report << "tamomakemenu: video 1" << video
           << ": it gave no picture, so the menu would have no frame; nothing was written" << std::endl;
    return kExitFailure;
}

// The share of the menu's length the file holds, in whole percent; the
// polled one when the file cannot be counted (a FIFO, raw video).
int WrittenPercent(const MenuPlan& plan, const std::string& renderPath, int polled) {
    const double length = plan.seconds * static_cast<double>(static_cast<float>(plan.fps));
    const int64_t frames = IsRegularFile(renderPath) ? CountVideoFrames(renderPath) : -1;
    if (frames < 0 || length <= 0) return polled;
    return static_cast<int>(std::min(100.0, std::floor(frames * 100.0 / length)));
}

}  // namespace

int RunMenu(const MenuPlan& plan, ProgressDisplay::Style style, std::ostream& report) {
    InterruptGuard interrupts;
    MenuHandle menu;
    if (menu.Get() == nullptr) {
        report << "tamomakemenu: the menu maker cannot be created: the computer ran out of memory" << std::endl;
        return kExitFailure;
    }
    std::string renderPath;
    switch (Configure(menu.Get(), plan, report, renderPath)) {
        case Configured::Ready: break;
        case Configured::Failed: return kExitFailure;
        case Configured::Interrupted:
            // Closing the inputs removes their scripts; then the process ends
            // as the interrupt would have ended it.
            menu.Close();
            AbandonOpening();
    }
    // The library may write from here on: an interrupt is a stop request.
    EndOpeningPhase();
    if (PendingInterrupt() != 0) {
        report << "tamomakemenu: stopped before rendering; nothing was written" << std::endl;
        return ExitStatusForSignal(PendingInterrupt());
    }

    ProgressDisplay display(style, plan.progressOut != nullptr ? *plan.progressOut : report);
    if (plan.beforeMake) {
        const int ready = plan.beforeMake(report);
        if (ready != kExitSuccess) return ready;
    }
    display.SetFrameCount(FramesAtMost(plan));
    RenderResult result;
    try {
        result = Render(menu.Get(), display, plan.firstFrameOnly);
    } catch (const std::system_error& error) {
        report << "tamomakemenu: the render thread cannot be started (" << error.what() << ")" << ResourceShortage()
               << "; nothing was written" << std::endl;
        return kExitFailure;
    }
    if (display.WriteFailed()) {
        // The menu is not put in place: its temporary file goes.
        OutputFinished();
        return kExitFailure;
    }
    if (result.made == 0) {
        ReportFailure(report, menu.Get(), Step::Make, 0, plan);
        return kExitFailure;
    }
    menu.Close();
    if (IsRegularFile(renderPath) && !HoldsAFrame(renderPath)) {
        return EndWithoutFrame(plan, renderPath, result.signal, report);
    }
    // What was written, on the library's scale (frames against the cut
    // time's length): the last progress polled lags behind the stop.
    const int stoppedAt = result.signal != 0 ? WrittenPercent(plan, renderPath, result.lastPercent) : 100;
    // The sound and the rename belong to the output's finishing.
    const int finished = plan.finish ? plan.finish(report) : kExitSuccess;
    OutputFinished();
    if (finished != kExitSuccess) return finished;
    if (result.signal != 0) {
        report << "tamomakemenu: stopped at " << stoppedAt << "%; '" << plan.files.output
               << "' holds a valid menu, shorter than asked" << std::endl;
        return ExitStatusForSignal(result.signal);
    }
    if (style != ProgressDisplay::Style::Quiet && plan.sayWritten) {
        report << "tamomakemenu: wrote '" << plan.files.output << "'" << std::endl;
    }
    return kExitSuccess;
}

}  // namespace tamomakemenu
