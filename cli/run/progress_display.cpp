/*
 * Turns a percentage and an elapsed time into text for the style chosen at construction. Show maps
 * a phase's share onto the whole job, keeps the result from falling, and passes it to the bar,
 * tenths or JSON writer, each of which remembers what it last wrote so as not to repeat it. Say
 * and Stopping end a drawn bar through Finish before they write, and once Stopping has run, Show
 * and Say write nothing more.
 */
#include "cli/run/progress_display.h"

#include <algorithm>
#include <cmath>

#include "cli/run/json_lines.h"

namespace tamomakemenu {

namespace {

constexpr int kBarCells = 30;
constexpr const char* kPrefix = "tamomakemenu: ";

std::string TwoDigits(long long value) { return (value < 10 ? "0" : "") + std::to_string(value); }

}  // namespace

// Zero, negative and NaN input all give "0:00", as none of them passes the comparison. 3723
// seconds give "1:02:03".
std::string FormatClock(double seconds) {
    const long long whole = seconds > 0 ? static_cast<long long>(std::floor(seconds)) : 0;
    const long long hours = whole / 3600;
    const long long minutes = whole / 60 % 60;
    const std::string tail = TwoDigits(whole % 60);
    if (hours > 0) return std::to_string(hours) + ":" + TwoDigits(minutes) + ":" + tail;
    return std::to_string(minutes) + ":" + tail;
}

// Assumes a steady pace: 25% after 10 seconds leaves 10 * 75 / 25 = 30 seconds. The first check
// also prevents a division by zero.
std::optional<double> RemainingSeconds(int percent, double elapsedSeconds) {
    if (percent <= 0) return std::nullopt;
    if (percent >= 100) return 0.0;
    return elapsedSeconds * (100 - percent) / percent;
}

// Needs a percent within 0..100, since a negative cell count would make an impossible string
// length; Show clamps before it gets here. 50% fills 15 of the 30 cells.
std::string FormatBar(int percent, double elapsedSeconds, const std::string& phase) {
    const int filled = percent * kBarCells / 100;
    std::string line = "[" + std::string(filled, '#') + std::string(kBarCells - filled, '-') + "] ";
    const std::string number = std::to_string(percent);
    // Pads the number to three places so that the text after it stays put from 0 to 100.
    line += std::string(3 - std::min<size_t>(3, number.size()), ' ') + number + "%  ";
    if (!phase.empty()) line += phase + "  ";
    line += FormatClock(elapsedSeconds) + " elapsed";
    const auto left = RemainingSeconds(percent, elapsedSeconds);
    line += left ? "  " + FormatClock(*left) + " left" : "  estimating";
    return line;
}

std::string FormatTenth(int percent, double elapsedSeconds, const std::string& phase) {
    std::string line = std::to_string(percent) + "% done, " + (phase.empty() ? "" : phase + ", ") +
                       FormatClock(elapsedSeconds) + " elapsed";
    const auto left = RemainingSeconds(percent, elapsedSeconds);
    if (left && percent < 100) line += ", about " + FormatClock(*left) + " left";
    return line;
}

void ProgressDisplay::SetPhase(const ProgressPhase& phase) {
    m_phase = phase;
    // The frame count belongs to the phase, so SetFrameCount has to follow this call, not precede
    // it.
    m_frames = 0;
}

void ProgressDisplay::Show(int percent, double elapsedSeconds) {
    if (m_stopped) return;
    const int phasePercent = std::clamp(percent, 0, 100);
    percent = phasePercent;
    if (m_phase) {
        // In a phase from 20 to 80, a share of 50 shows as 20 + 60 * 50 / 100 = 50.
        percent = m_phase->fromPercent + (m_phase->toPercent - m_phase->fromPercent) * phasePercent / 100;
        elapsedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_phase->jobStart).count();
    }
    // A lower value than one already shown is replaced by the higher, so progress never runs
    // backwards.
    m_lastPercent = std::max(m_lastPercent, percent);
    if (m_style == Style::Bar) ShowBar(m_lastPercent, elapsedSeconds);
    else if (m_style == Style::Lines) ShowTenths(m_lastPercent, elapsedSeconds);
    else if (m_style == Style::Json) ShowJson(m_lastPercent, elapsedSeconds, phasePercent);
}

void ProgressDisplay::Say(const std::string& line) {
    if (m_stopped || m_style == Style::Quiet || m_style == Style::Json) return;
    Finish();
    m_out << kPrefix << line << std::endl;
}

void ProgressDisplay::ShowJson(int percent, double elapsedSeconds, int phasePercent) {
    const std::string phase = m_phase ? m_phase->name : "";
    // A new phase gets its line even at the same percentage.
    if (percent == m_lastJsonPercent && phase == m_lastJsonPhase) return;
    m_lastJsonPercent = percent;
    m_lastJsonPhase = phase;
    // The library tells only the share done; the frame follows from it (in
    // a phase, from the phase's share).
    const int share = m_phase ? phasePercent : percent;
    // Below 100% the frame stays short of the total: 50% of 500 frames gives 499 * 50 / 100 = 249.
    // An unset count gives 0.
    const int64_t frame = share >= 100 ? m_frames : std::max<int64_t>(0, m_frames - 1) * share / 100;
    const std::string line = JsonProgressLine(percent, frame, m_frames, elapsedSeconds,
                                              RemainingSeconds(percent, elapsedSeconds), phase);
    const std::lock_guard<std::mutex> lock(JsonLinesLock());
    m_out << line << std::endl;
}

void ProgressDisplay::ShowBar(int percent, double elapsedSeconds) {
    const std::string bar = FormatBar(percent, elapsedSeconds, m_phase ? m_phase->name : "");
    // The text includes the clock, so an unchanged percentage is still redrawn when a second
    // passes.
    if (bar == m_lastBar) return;
    // Trailing blanks wipe what a longer earlier line left behind.
    const size_t wipe = m_lastBar.size() > bar.size() ? m_lastBar.size() - bar.size() : 0;
    m_out << '\r' << bar << std::string(wipe, ' ') << std::flush;
    m_lastBar = bar;
    m_barDrawn = true;
}

void ProgressDisplay::ShowTenths(int percent, double elapsedSeconds) {
    // Every tenth passed gets its line, even when one poll skips several.
    while (m_lastTenth < percent / 10) {
        // A jump from 8% to 34% writes the lines for 10, 20 and 30, all with the same elapsed
        // time.
        ++m_lastTenth;
        m_out << kPrefix << FormatTenth(m_lastTenth * 10, elapsedSeconds, m_phase ? m_phase->name : "") << '\n';
    }
    m_out << std::flush;
}

void ProgressDisplay::Stopping() {
    if (m_stopped || m_style == Style::Quiet || m_style == Style::Json) {
        m_stopped = true;
        return;
    }
    Finish();
    m_stopped = true;
    m_out << kPrefix << "stopping at " << m_lastPercent << "%; finishing a shorter menu (Ctrl-C again to quit at once)"
          << std::endl;
}

void ProgressDisplay::Finish() {
    if (m_barDrawn) m_out << '\n' << std::flush;
    m_barDrawn = false;
    // Forgetting the old text lets an identical bar be drawn again on the new line.
    m_lastBar.clear();
}

}  // namespace tamomakemenu
