// What a message shows of a name: every control a terminal would obey, and
// every mark that sets the direction of the text around it, as the \x
// escapes of its bytes; any other character as it is.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/run/terminal_text.h"

namespace {

using tamomakemenu::EscapedForTerminal;

// The UTF-8 bytes of a code point below U+10000.
std::string Utf8(uint32_t point) {
    std::string bytes;
    if (point < 0x80) {
        bytes += static_cast<char>(point);
    } else if (point < 0x800) {
        bytes += static_cast<char>(0xc0 | (point >> 6));
        bytes += static_cast<char>(0x80 | (point & 0x3f));
    } else {
        bytes += static_cast<char>(0xe0 | (point >> 12));
        bytes += static_cast<char>(0x80 | ((point >> 6) & 0x3f));
        bytes += static_cast<char>(0x80 | (point & 0x3f));
    }
    return bytes;
}

std::string HexEscapes(const std::string& bytes) {
    std::string escaped;
    for (const char byte : bytes) {
        char text[5];
        std::snprintf(text, sizeof text, "\\x%02x", static_cast<unsigned char>(byte));
        escaped += text;
    }
    return escaped;
}

TEST(ToolTerminalText, ControlsAndDirectionMarksOfUtf8AreEscapedTheRestKept) {
    std::vector<uint32_t> escaped = {0x200e, 0x200f, 0x202a, 0x202b, 0x202c, 0x202d, 0x202e,
                                     0x2066, 0x2067, 0x2068, 0x2069};
    for (uint32_t c1 = 0x80; c1 <= 0x9f; ++c1) escaped.push_back(c1);
    for (const uint32_t point : escaped) {
        const std::string character = Utf8(point);
        EXPECT_EQ(EscapedForTerminal("a" + character + "b"), "a" + HexEscapes(character) + "b")
            << std::hex << "U+" << point;
    }
    // Their neighbours are letters, spaces and joiners a name may hold.
    for (const uint32_t point : {0xa0u, 0xe9u, 0x05d0u, 0x200du, 0x2010u, 0x202fu, 0x2065u}) {
        const std::string character = Utf8(point);
        EXPECT_EQ(EscapedForTerminal("a" + character + "b"), "a" + character + "b") << std::hex << "U+" << point;
    }
}

}  // namespace
