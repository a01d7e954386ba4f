// The words as an ASS script for libass: what a user typed becomes text that
// libass shows as typed, never its own commands.
#pragma once

#include <optional>
#include <string>

#include "cli/value_parsing.h"

namespace tamomakemenu {

// How one line of words looks.
struct TextStyle {
    std::string family;
    int size = 24;                  // pixels
    Colour colour{255, 255, 255};
    std::optional<Colour> outline;  // with a soft shadow; none: neither
};

// `text` as the text of an ASS event that libass draws exactly as typed:
// "{" and "}" as libass's "\{" and "\}", and a word joiner (U+2060, drawn as
// nothing) after each backslash, so that no "\N", "\n" or "\h" comes of it.
std::string EscapedForAss(const std::string& text);

// A script of one event holding `text` (already escaped) in `style`, its top
// left corner at `left`, `top` of a canvas of width x height pixels.
std::string AssScript(const std::string& text, const TextStyle& style, int left, int top, int width, int height);

}  // namespace tamomakemenu
