// Shows the progress of a render on standard error: a bar redrawn in place
// on a terminal, otherwise one line at each tenth, or nothing at all. A job
// of several phases (a disc: the menu, the titles, the authoring) shows one
// progress over the whole, each phase a stretch of it, named.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace tamomakemenu {

// "0:07", "12:34" or "1:02:03"; whole seconds, rounded down.
std::string FormatClock(double seconds);

// Time left, from the share done so far; nothing before the first percent.
std::optional<double> RemainingSeconds(int percent, double elapsedSeconds);

// The bar line without the leading carriage return; the phase, when
// named, after the percentage.
std::string FormatBar(int percent, double elapsedSeconds, const std::string& phase = "");

// The line for one tenth (10, 20, ... 100); the phase, when named, after
// the percentage.
std::string FormatTenth(int percent, double elapsedSeconds, const std::string& phase = "");

// A stretch of a longer job's progress: what is shown from here on is the
// share done of this phase, mapped onto [fromPercent, toPercent] of the
// whole, with the time since the job began.
struct ProgressPhase {
    std::string name;  // "menu", "titles", "authoring"
    int fromPercent = 0;
    int toPercent = 100;
    // When the job began; the phase's own callers count from their start.
    std::chrono::steady_clock::time_point jobStart;
};

class ProgressDisplay {
public:
    enum class Style { Quiet, Bar, Lines, Json };

    ProgressDisplay(Style style, std::ostream& out) : m_style(style), m_out(out) {}
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

    // For the JSON lines: how many frames the menu (or the phase) has at
    // most.
    void SetFrameCount(int64_t frames) { m_frames = frames; }

    // From here on, shows a phase of a longer job; its name goes into the
    // JSON lines as "phase" and after the bar's percentage.
    void SetPhase(const ProgressPhase& phase);

    // The library's percentage (clamped to 0..100) and the time since start;
    // within a phase, the phase's own share done.
    void Show(int percent, double elapsedSeconds);
    // A line of its own between the progress ("tamomakemenu: " before it),
    // the bar ended first; nothing in the quiet and JSON styles.
    void Say(const std::string& line);
    // A stop was asked for: the display says so and shows no more progress.
    void Stopping();
    // Ends the bar's line, so that what follows starts on a line of its own.
    void Finish();

    // Whether writing to the stream failed (a pipe whose reader has gone).
    bool WriteFailed() const { return m_out.fail(); }

    // The highest percentage shown so far.
    int LastPercent() const { return m_lastPercent; }

private:
    void ShowBar(int percent, double elapsedSeconds);
    void ShowTenths(int percent, double elapsedSeconds);
    void ShowJson(int percent, double elapsedSeconds, int phasePercent);

    Style m_style;
    std::ostream& m_out;
    int m_lastPercent = 0;
    int m_lastTenth = 0;
    bool m_stopped = false;
    bool m_barDrawn = false;
    int64_t m_frames = 0;
    int m_lastJsonPercent = -1;
    std::string m_lastJsonPhase;
    std::string m_lastBar;
    std::optional<ProgressPhase> m_phase;
};

}  // namespace tamomakemenu
