/*
 * Decodes UTF-8 by hand through one helper that gives a character's byte length, or 0 when it is
 * malformed. The check stops at the first 0, while the cutting steps over it. Cleaning and title
 * splitting compare single bytes instead, which cannot hit part of a longer character because
 * those bytes are all 0x80 or more.
 */
#include "cli/words/utf8_text.h"

namespace tamomakemenu {

namespace {

// The length of the well-formed character at `at`, or 0.
size_t CharacterLength(const std::string& text, size_t at) {
    const auto byte = [&](size_t index) { return static_cast<unsigned char>(text[index]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned long value = 0;
    // 0xC0 and 0xC1 could only start overlong forms, so two-byte characters need no overlong test
    // below.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, value = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, value = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, value = lead & 0x07;
    else return 0;
    if (at + length > text.size()) return 0;
    for (size_t index = 1; index < length; ++index) {
        if ((byte(at + index) & 0xC0) != 0x80) return 0;
        // E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        value = value << 6 | (byte(at + index) & 0x3F);
    }
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (overlong || surrogate || value > 0x10FFFF) return 0;
    return length;
}

}  // namespace

bool IsUtf8(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const size_t length = CharacterLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::vector<size_t> CharacterStarts(const std::string& text) {
    std::vector<size_t> starts;
    for (size_t at = 0; at < text.size();) {
        starts.push_back(at);
        const size_t length = CharacterLength(text, at);
        // A malformed byte counts as one character, so the loop still advances.
        at += length == 0 ? 1 : length;
    }
    // Empty text gives {0}, so the list always has a last element.
    starts.push_back(text.size());
    return starts;
}

std::string WithoutControls(const std::string& text) {
    std::string clean = text;
    for (char& c : clean) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = ' ';
    }
    return clean;
}

std::vector<std::string> TitleLines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\n' || (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')) {
            if (text[at] == '\r') ++at;
            lines.emplace_back();
        } else if (text.compare(at, 3, "\\\\n") == 0) {
            lines.back() += "\\n";
            // With the loop's own step this passes all three characters; otherwise the second
            // backslash and the n would read as a break.
            at += 2;
        } else if (text.compare(at, 2, "\\n") == 0) {
            lines.emplace_back();
            ++at;
        } else {
            lines.back() += text[at];
        }
    }
    // Must follow the splitting, which needs the line feeds, and precede the trimming, so that a
    // last line of tabs counts as blank.
    for (auto& line : lines) line = WithoutControls(line);
    while (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos) lines.pop_back();
    return lines;
}

}  // namespace tamomakemenu
