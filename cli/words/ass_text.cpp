#include "cli/words/ass_text.h"

#include <algorithm>
#include <cstdio>

#include "cli/words/utf8_text.h"

namespace tamomakemenu {

namespace {

// An ASS colour, &HAABBGGRR with AA the transparency.
std::string AssColour(const Colour& colour, int transparency = 0) {
    char text[16];
    std::snprintf(text, sizeof text, "&H%02X%02X%02X%02X", transparency & 0xFF, colour.blue & 0xFF,
                  colour.green & 0xFF, colour.red & 0xFF);
    return text;
}

// A style's family may hold no comma: the style line is comma-separated.
std::string StyleFamily(const std::string& family) {
    std::string safe = WithoutControls(family);
    std::replace(safe.begin(), safe.end(), ',', ' ');
    return safe;
}

}  // namespace

std::string EscapedForAss(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '{' || c == '}') {
            escaped += '\\';
            escaped += c;
        } else if (c == '\\') {
            escaped += "\\\xE2\x81\xA0";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string AssScript(const std::string& text, const TextStyle& style, int left, int top, int width, int height) {
    // The outline grows with the words; the shadow lies a little below and
    // to the right, half transparent, softened with the outline. Encoding -1
    // has each line take its direction from its first strong letter, so
    // that right-to-left words run from the right.
    const double outline = style.outline ? std::max(1.0, style.size / 14.0) : 0.0;
    const double shadow = style.outline ? std::max(1.0, style.size / 16.0) : 0.0;
    const Colour outlineColour = style.outline.value_or(Colour{0, 0, 0});
    std::string script =
        "[Script Info]\nScriptType: v4.00+\nWrapStyle: 2\nScaledBorderAndShadow: yes\n"
        "PlayResX: " + std::to_string(width) + "\nPlayResY: " + std::to_string(height) + "\n\n"
        "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, "
        "Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, "
        "MarginL, MarginR, MarginV, Encoding\n";
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%.2f,%.2f", outline, shadow);
    script += "Style: Words," + StyleFamily(style.family) + "," + std::to_string(style.size) + "," +
              AssColour(style.colour) + "," + AssColour(style.colour) + "," + AssColour(outlineColour) + "," +
              AssColour(Colour{0, 0, 0}, 0x60) + ",0,0,0,0,100,100,0,0,1," + numbers + ",7,0,0,0,-1\n\n";
    script += "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
    script += "Dialogue: 0,0:00:00.00,9:00:00.00,Words,,0,0,0,,{\\pos(" + std::to_string(left) + "," +
              std::to_string(top) + ")" + (style.outline ? "\\blur1" : "") + "}" + text + "\n";
    return script;
}

}  // namespace tamomakemenu
