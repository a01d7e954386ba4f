#include "cli/disc/chapters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tamomakemenu {

namespace {

// The last second of a title starts no chapter.
constexpr double kLeastLastChapterSeconds = 1.0;

// Counted in milliseconds, so that steps of a fraction add up exactly.
long long StepMilliseconds(double minutes) { return std::llround(minutes * 60000); }

// Where the last chapter may start, in milliseconds.
long long EndMilliseconds(double seconds) { return std::llround((seconds - kLeastLastChapterSeconds) * 1000); }

}  // namespace

std::optional<double> ParseChapterMinutes(const std::string& text) {
    const auto point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string decimals = point == std::string::npos ? "" : text.substr(point + 1);
    const bool digits = text.find_first_not_of("0123456789.") == std::string::npos;
    if (!digits || whole.size() > 3 || decimals.size() > 3 || decimals.find('.') != std::string::npos ||
        (whole.empty() && decimals.empty()) || (point != std::string::npos && decimals.empty())) {
        return std::nullopt;
    }
    const double minutes = std::stod("0" + text);
    if (minutes < kFewestChapterMinutes - 1e-9 || minutes > kMostChapterMinutes) return std::nullopt;
    return minutes;
}

long long ChapterCount(double seconds, double minutes) {
    const long long end = EndMilliseconds(seconds);
    const long long step = StepMilliseconds(minutes);
    return end <= 0 ? 1 : (end + step - 1) / step;
}

double FewestMinutesFor(double seconds) {
    // A step of `end / 99` milliseconds, in whole thousandths of a minute.
    const long long end = EndMilliseconds(seconds);
    const long long thousandths = (end + kMostChapters * 60 - 1) / (kMostChapters * 60);
    return std::max(static_cast<double>(thousandths) / 1000, kFewestChapterMinutes);
}

std::string ChapterTimes(double seconds, double minutes) {
    std::string times = "0";
    const long long step = StepMilliseconds(minutes);
    const long long end = EndMilliseconds(seconds);
    int marks = 1;
    for (long long at = step; at < end && marks < kMostChapters; at += step, ++marks) {
        char mark[32];
        std::snprintf(mark, sizeof mark, ",%lld:%02lld:%02lld.%03lld", at / 3600000, at / 60000 % 60, at / 1000 % 60,
                      at % 1000);
        times += mark;
    }
    return times;
}

}  // namespace tamomakemenu
