/*
 * Fits a disc's titles to its capacity by arithmetic alone. A size given as text becomes bytes,
 * and those bytes with the contents give an average video bit rate, or none. The size needed at
 * the lowest rate comes from the same equation solved the other way, so a change to the margins
 * must reach both directions.
 */
#include "cli/disc/disc_size.h"

#include <cmath>
#include <algorithm>
#include <cstdio>


namespace tamomakemenu {

namespace {

double TotalSeconds(const DiscContents& contents) {
    double seconds = 0;
    for (const double title : contents.titleSeconds) seconds += title;
    return seconds;
}

// The bytes the titles and the menu take with this video bit rate.
double BytesAt(int64_t videoBitRate, const DiscContents& contents) {
    const double streams = TotalSeconds(contents) * static_cast<double>(videoBitRate + contents.soundBitRate) / 8;
    return streams * (1 + kPackingShare + kRateMissShare) + static_cast<double>(contents.menuBytes) +
           static_cast<double>(kFileSystemBytes);
}

}  // namespace

std::optional<int64_t> ParseDiscSize(const std::string& text) {
    if (text == "4.7G" || text == "4.7g") return kSingleLayerBytes;
    if (text == "8.5G" || text == "8.5g") return kDualLayerBytes;
    // At most 18 digits keep the value within int64_t, so std::stoll cannot throw; a sign, space
    // or fraction fails the digit test.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int64_t bytes = std::stoll(text);
    if (bytes <= 0) return std::nullopt;
    return bytes;
}

std::optional<int64_t> TitleBitRateFor(int64_t bytes, const DiscContents& contents) {
    const double seconds = TotalSeconds(contents);
    const double room = static_cast<double>(bytes - contents.menuBytes - kFileSystemBytes);
    // No length to divide by: the highest rate stands if the menu and file system fit.
    if (seconds <= 0) return room >= 0 ? std::optional<int64_t>(kHighestTitleBitRate) : std::nullopt;
    // What the titles' streams may take, less their packing and the miss.
    const double streamBytes = room / (1 + kPackingShare + kRateMissShare);
    // With 4.7G, 7200 seconds, sound at 192000 and no menu, this is about 4686791, rounded below
    // to 4686000.
    const double videoBitRate = streamBytes * 8 / seconds - static_cast<double>(contents.soundBitRate);
    // Negative room ends here too. The limit is itself whole kbit/s, so the rounding cannot go
    // below it.
    if (videoBitRate < static_cast<double>(kLowestTitleBitRate)) return std::nullopt;
    // Whole kbit/s, rounded down: never more than fits.
    const int64_t chosen = static_cast<int64_t>(std::floor(videoBitRate / 1000)) * 1000;
    return std::min(chosen, kHighestTitleBitRate);
}

int64_t BytesAtLowestRate(const DiscContents& contents) {
    return static_cast<int64_t>(std::ceil(BytesAt(kLowestTitleBitRate, contents)));
}

std::string ShownBytes(int64_t bytes) {
    char text[32];
    const double value = static_cast<double>(bytes);
    if (value >= 1024.0 * 1024 * 1024) std::snprintf(text, sizeof text, "%.2f GiB", value / (1024.0 * 1024 * 1024));
    else if (value >= 1024.0 * 1024) std::snprintf(text, sizeof text, "%.1f MiB", value / (1024.0 * 1024));
    else std::snprintf(text, sizeof text, "%lld bytes", static_cast<long long>(bytes));
    return text;
}

}  // namespace tamomakemenu
