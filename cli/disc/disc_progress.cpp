#include "cli/disc/disc_progress.h"

#include <cmath>

namespace tamomakemenu {

DiscProgress::DiscProgress(ProgressDisplay* display, std::vector<DiscPhase> phases)
    : m_display(display), m_phases(std::move(phases)), m_start(std::chrono::steady_clock::now()) {}

ProgressDisplay* DiscProgress::Begin(const std::string& phase, int64_t frames) {
    if (m_display == nullptr) return nullptr;
    double total = 0, before = 0;
    double weight = 0;
    for (const DiscPhase& each : m_phases) {
        if (each.name == phase) before = total, weight = each.weight;
        total += each.weight;
    }
    const auto at = [&](double work) {
        return total > 0 ? static_cast<int>(std::floor(work * 100.0 / total)) : 0;
    };
    // The last phase ends at 100 whatever the rounding.
    const bool last = !m_phases.empty() && m_phases.back().name == phase;
    m_display->SetPhase(ProgressPhase{phase, at(before), last ? 100 : at(before + weight), m_start});
    m_display->SetFrameCount(frames);
    m_display->Show(0, 0);
    return m_display;
}

void DiscProgress::Show(int percent) {
    if (m_display != nullptr) m_display->Show(percent, 0);
}

void DiscProgress::Say(const std::string& line) {
    if (m_display != nullptr) m_display->Say(line);
}

// Both from a disc of four one-minute 640x480 clips on four processors
// (bench/disc_bench.py): its 20-second menu took as long as about 60
// seconds of titles made four at once, spumux and dvdauthor a quarter to a
// half of the titles' time; on one thread the titles take four times as
// long, the rest about the same.
double MenuWeight(double seconds, size_t videos) { return seconds * (1.0 + 0.5 * static_cast<double>(videos)); }

double AuthoringWeight(double titleSeconds) { return 0.5 + 0.2 * titleSeconds; }

}  // namespace tamomakemenu
