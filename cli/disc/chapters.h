// Chapters in a disc's titles (--chapters MINUTES): a mark at the start and
// every MINUTES after it, as dvdauthor's chapters="..." lists them.
#pragma once

#include <optional>
#include <string>

namespace tamomakemenu {

// --chapters takes 0.05 to 600 minutes: a chapter no shorter than three
// seconds (five groups of pictures) and none longer than ten hours.
constexpr double kFewestChapterMinutes = 0.05;
constexpr double kMostChapterMinutes = 600;

// A DVD title holds at most this many chapters.
constexpr int kMostChapters = 99;

// "5", "0.5", "2.25": minutes with at most three decimals, in the range.
std::optional<double> ParseChapterMinutes(const std::string& text);

// The chapters of a title of `seconds` with a chapter every `minutes`:
// "0,0:03.000,0:06.000", no mark in its last second (a chapter of nothing),
// and no more than a title holds.
std::string ChapterTimes(double seconds, double minutes);

// How many chapters ChapterTimes would mark were there no limit.
long long ChapterCount(double seconds, double minutes);

// The fewest minutes, in thousandths, that give a title of `seconds` no
// more chapters than it holds.
double FewestMinutesFor(double seconds);

}  // namespace tamomakemenu
