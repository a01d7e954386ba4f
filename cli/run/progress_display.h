// Shows the progress of a render on standard error: a bar redrawn in place
// on a terminal, otherwise one line at each tenth, or nothing at all.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace tamomakemenu {

// "0:07", "12:34" or "1:02:03"; whole seconds, rounded down.
std::string FormatClock(double seconds);

// Time left, from the share done so far; nothing before the first percent.
std::optional<double> RemainingSeconds(int percent, double elapsedSeconds);

// The bar line without the leading carriage return.
std::string FormatBar(int percent, double elapsedSeconds);

// The line for one tenth (10, 20, ... 100).
std::string FormatTenth(int percent, double elapsedSeconds);

class ProgressDisplay {
public:
    enum class Style { Quiet, Bar, Lines, Json };

    ProgressDisplay(Style style, std::ostream& out) : m_style(style), m_out(out) {}
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

    // For the JSON lines: how many frames the menu has at most.
    void SetFrameCount(int64_t frames) { m_frames = frames; }

    // The library's percentage (clamped to 0..100) and the time since start.
    void Show(int percent, double elapsedSeconds);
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
    void ShowJson(int percent, double elapsedSeconds);

    Style m_style;
    std::ostream& m_out;
    int m_lastPercent = 0;
    int m_lastTenth = 0;
    bool m_stopped = false;
    bool m_barDrawn = false;
    int64_t m_frames = 0;
    int m_lastJsonPercent = -1;
    std::string m_lastBar;
};

}  // namespace tamomakemenu
