// Reading the numbers of the command line: whole numbers, WxH pairs, frame
// rates and rectangles. Each parser takes the whole text or nothing.
#pragma once

#include <optional>
#include <string>

#include "cli/layout/rect.h"

namespace tamomakemenu {

// A decimal integer without sign or spaces that fits an int.
std::optional<int> ParseCount(const std::string& text);

// "WxH" (or "WXH"), two counts.
std::optional<Size> ParseSize(const std::string& text);

// "25", "29.97" or "30000/1001"; only values greater than 0.
std::optional<double> ParseRate(const std::string& text);

// "LEFT,TOP,WIDTHxHEIGHT", four counts.
std::optional<Rect> ParseRect(const std::string& text);

struct Colour {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Colour& other) const {
        return red == other.red && green == other.green && blue == other.blue;
    }
};

// "RRGGBB" or "#RRGGBB" in hexadecimal, or one of a few names (white,
// black, red, green, blue, yellow, cyan, magenta, orange, grey or gray) in
// any case.
std::optional<Colour> ParseColour(const std::string& text);
// The names ParseColour takes, for messages: "white, black, ...".
std::string ColourNames();

}  // namespace tamomakemenu
