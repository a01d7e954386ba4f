// How much a disc holds (--disc-size) and the titles' average video bit
// rate that fills it: chosen from the clips' lengths before any work, so
// that a disc too small is refused before anything is made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tamomakemenu {

// A single-layer and a dual-layer DVD-R, in bytes: their 2048-byte sectors.
constexpr int64_t kSingleLayerBytes = 2295104LL * 2048;
constexpr int64_t kDualLayerBytes = 4171712LL * 2048;

// "4.7G", "8.5G" or a whole number of bytes.
std::optional<int64_t> ParseDiscSize(const std::string& text);

// The titles' average video bit rate with --disc-size: at most this, the
// peak of 9 Mbit/s leaving the encoder room for its hard pictures, and at
// least that, below which a DVD's picture falls apart into blocks.
constexpr int64_t kHighestTitleBitRate = 8000000;
constexpr int64_t kLowestTitleBitRate = 2000000;

struct DiscContents {
    std::vector<double> titleSeconds;  // each clip's length
    int64_t soundBitRate = 0;          // each title's sound
    int64_t menuBytes = 0;             // the menu at most, with its sound
};

// What fills all but the margin: the authored files' own (IFO, BUP, the
// file system) and the program streams' packing (pack and packet headers,
// navigation packs, padding), which the bit rates do not count.
constexpr int64_t kFileSystemBytes = 2 * 1024 * 1024;
constexpr double kPackingShare = 0.04;
// The rate control's miss on an average, kept free as well.
constexpr double kRateMissShare = 0.03;

// The average video bit rate whose titles fit `bytes` with the menu;
// none when even the lowest does not.
std::optional<int64_t> TitleBitRateFor(int64_t bytes, const DiscContents& contents);

// What the lowest rate needs, in bytes, for the message of a disc too small.
int64_t BytesAtLowestRate(const DiscContents& contents);

// Bytes as a person reads them: "4.38 GiB", "3.1 MiB".
std::string ShownBytes(int64_t bytes);

}  // namespace tamomakemenu
