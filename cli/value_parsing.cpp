/*
 * Turns option text into numbers, sizes, rates, rectangles and colours, or into nothing when a
 * part does not fit. Characters are checked before strtoll, strtod or strtol sees them, as those
 * skip leading spaces and stop quietly at the first character they cannot use. Compound forms are
 * split at their separators and the pieces handed to simpler parsers: ParseRect relies on
 * ParseSize, and that on ParseCount. One refused piece refuses the whole.
 */
#include "cli/value_parsing.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace tamomakemenu {

namespace {

bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Splits at the first separator; nothing when it is missing.
std::optional<std::pair<std::string, std::string>> SplitAt(const std::string& text, const std::string& separators) {
    const auto at = text.find_first_of(separators);
    if (at == std::string::npos) return std::nullopt;
    // The second part may hold the separator again: 1x2x3 gives 1 and 2x3, which ParseCount then
    // refuses.
    return std::make_pair(text.substr(0, at), text.substr(at + 1));
}

std::optional<double> ParseDecimal(const std::string& text) {
    // strtod alone would take signs, spaces, hexadecimal and "inf".
    bool seenPoint = false;
    bool seenDigit = false;
    for (char c : text) {
        if (c == '.' && !seenPoint) seenPoint = true;
        else if (c >= '0' && c <= '9') seenDigit = true;
        else return std::nullopt;
    }
    // "5." and ".5" pass, a lone "." does not.
    if (!seenDigit) return std::nullopt;
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace

std::optional<int> ParseCount(const std::string& text) {
    // Ten digits are enough for 2147483647 and cannot overflow a long long. Leading zeros count
    // too: 00000000025 has eleven characters and is refused.
    if (!AllDigits(text) || text.size() > 10) return std::nullopt;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno != 0 || value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<Size> ParseSize(const std::string& text) {
    const auto parts = SplitAt(text, "xX");
    if (!parts) return std::nullopt;
    const auto width = ParseCount(parts->first);
    const auto height = ParseCount(parts->second);
    if (!width || !height) return std::nullopt;
    return Size{*width, *height};
}

std::optional<double> ParseRate(const std::string& text) {
    std::optional<double> rate;
    // With a slash both sides must be whole numbers: 30000/1001 gives about 29.97, 29.97/1
    // nothing, and 25/0 leaves the rate empty.
    if (const auto parts = SplitAt(text, "/")) {
        const auto numerator = ParseCount(parts->first);
        const auto denominator = ParseCount(parts->second);
        if (numerator && denominator && *denominator > 0) {
            rate = static_cast<double>(*numerator) / *denominator;
        }
    } else {
        rate = ParseDecimal(text);
    }
    // Refuses 0 and 0/1001, and a row of digits so long that strtod returns infinity.
    if (!rate || !(*rate > 0.0) || !std::isfinite(*rate)) return std::nullopt;
    return rate;
}

std::optional<Rect> ParseRect(const std::string& text) {
    const auto left = SplitAt(text, ",");
    if (!left) return std::nullopt;
    // 40,60,400x300 is first cut into 40 and 60,400x300, then into 60 and 400x300.
    const auto top = SplitAt(left->second, ",");
    if (!top) return std::nullopt;
    const auto leftValue = ParseCount(left->first);
    const auto topValue = ParseCount(top->first);
    const auto size = ParseSize(top->second);
    if (!leftValue || !topValue || !size) return std::nullopt;
    return Rect{*leftValue, *topValue, size->width, size->height};
}

namespace {

struct NamedColour {
    const char* name;
    Colour colour;
};

constexpr NamedColour kColourNames[] = {
    {"white", {255, 255, 255}}, {"black", {0, 0, 0}},       {"red", {255, 0, 0}},        {"green", {0, 255, 0}},
    {"blue", {0, 0, 255}},      {"yellow", {255, 255, 0}},  {"cyan", {0, 255, 255}},     {"magenta", {255, 0, 255}},
    {"orange", {255, 165, 0}},  {"grey", {128, 128, 128}},  {"gray", {128, 128, 128}},
};

// Lowers only the text, so the names in the table must be in small letters. The final length test
// refuses "reds" for "red".
bool SameLetters(const std::string& text, const char* name) {
    size_t at = 0;
    for (; name[at] != '\0'; ++at) {
        if (at >= text.size() || std::tolower(static_cast<unsigned char>(text[at])) != name[at]) return false;
    }
    return at == text.size();
}

}  // namespace

std::string ColourNames() {
    std::string names;
    for (const auto& named : kColourNames) names += std::string(names.empty() ? "" : ", ") + named.name;
    return names;
}

std::optional<Colour> ParseColour(const std::string& text) {
    for (const auto& named : kColourNames) {
        if (SameLetters(text, named.name)) return named.colour;
    }
    // Names were tried with the # still there, so #red is no colour; #fff fails for its length.
    const std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return std::nullopt;
    }
    // Two digits a channel: ffa500 gives 255, 165, 0, the same as orange.
    const auto byteAt = [&hex](size_t at) { return static_cast<int>(std::strtol(hex.substr(at, 2).c_str(), nullptr, 16)); };
    return Colour{byteAt(0), byteAt(2), byteAt(4)};
}

}  // namespace tamomakemenu
