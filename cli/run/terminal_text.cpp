/*
 * Makes control characters in messages visible before they reach an output stream. EscapedLines is
 * an ordinary ostream whose buffer only gathers what is written; a flush escapes the gathered text
 * as one piece and passes it on, which lets a line break inside a message be told from the one
 * that ends it. The escaping goes byte by byte on Windows and by UTF-8 character elsewhere. The
 * target stream must outlive the EscapedLines, whose destructor still writes to it.
 */
#include "cli/run/terminal_text.h"

#include <cstdint>
#include <cstdio>

namespace tamomakemenu {

namespace {

std::string Escape(unsigned char byte) {
    switch (byte) {
        case '\a': return "\\a";
        case '\b': return "\\b";
        case '\t': return "\\t";
        case '\n': return "\\n";
        case '\v': return "\\v";
        case '\f': return "\\f";
        case '\r': return "\\r";
        default: {
            char text[5];
            std::snprintf(text, sizeof text, "\\x%02x", byte);
            return text;
        }
    }
}

class EscapingBuffer : public std::streambuf {
public:
    explicit EscapingBuffer(std::ostream& out) : m_out(out) {}

protected:
    // No put area is ever set, so each single character put arrives here. not_eof keeps a call
    // that carries eof from being read as a failure.
    int_type overflow(int_type character) override {
        if (!traits_type::eq_int_type(character, traits_type::eof())) m_pending += traits_type::to_char_type(character);
        return traits_type::not_eof(character);
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        m_pending.append(text, static_cast<size_t>(count));
        return count;
    }
    int sync() override {
        if (m_pending.empty()) return m_out.flush() ? 0 : -1;
        // Only the very last break is real: "a\nb\n" goes out as a, a spelled-out \n, b, then a
        // true line break.
        const bool endsLine = m_pending.back() == '\n';
        if (endsLine) m_pending.pop_back();
        m_out << EscapedForTerminal(m_pending);
        if (endsLine) m_out << '\n';
        m_pending.clear();
        return m_out.flush() ? 0 : -1;
    }

private:
    std::ostream& m_out;
    std::string m_pending;
};

}  // namespace

#ifdef _WIN32
// Names are in the ANSI code page there, whose bytes from 0x80 are letters.
std::string EscapedForTerminal(const std::string& text) {
    std::string shown;
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte < 0x20 || byte == 0x7f) shown += Escape(byte);
        else shown += character;
    }
    return shown;
}
#else
namespace {

// The length of the well-formed UTF-8 character at `at`, or 0.
size_t CharacterLength(const std::string& text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // 0x80 to 0xc1 begin no character. A lead above 0xf4 falls into the three-byte case here and
    // is refused on the next line.
    const size_t length = lead >= 0xf0 && lead <= 0xf4 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 && lead < 0xe0 ? 2 : 0;
    if (length == 0 || lead > 0xf4 || at + length > text.size()) return 0;
    for (size_t next = 1; next < length; ++next) {
        if ((static_cast<unsigned char>(text[at + next]) & 0xc0) != 0x80) return 0;
    }
    return length;
}

uint32_t CodePoint(const std::string& text, size_t at, size_t length) {
    static const unsigned char kLeadBits[] = {0, 0x7f, 0x1f, 0x0f, 0x07};
    // The mask is picked by length, 2 to 4 here: c2 9b gives (0x02 << 6) | 0x1b = 0x9b, which is
    // CSI.
    uint32_t point = static_cast<unsigned char>(text[at]) & kLeadBits[length];
    for (size_t next = 1; next < length; ++next) point = (point << 6) | (static_cast<unsigned char>(text[at + next]) & 0x3f);
    return point;
}

// C1 controls (CSI among them), and the marks that set or turn around the
// direction of the text near them, so that a name would read as another.
bool IsHiddenControl(uint32_t point) {
    return (point >= 0x80 && point <= 0x9f) || point == 0x200e || point == 0x200f ||
           (point >= 0x202a && point <= 0x202e) || (point >= 0x2066 && point <= 0x2069);
}

}  // namespace

std::string EscapedForTerminal(const std::string& text) {
    std::string shown;
    for (size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            shown += byte < 0x20 || byte == 0x7f ? Escape(byte) : std::string(1, text[at]);
            ++at;
            continue;
        }
        const size_t length = CharacterLength(text, at);
        if (length == 0) {
            // No part of a character: a terminal of 8-bit controls obeys
            // 0x80 to 0x9f (0x9b is CSI).
            shown += byte <= 0x9f ? Escape(byte) : std::string(1, text[at]);
            // One byte only, so that a whole character right after a broken one is still
            // recognised.
            ++at;
            continue;
        }
        // Escaped byte by byte: U+202E is shown as \xe2\x80\xae.
        const bool hidden = IsHiddenControl(CodePoint(text, at, length));
        for (size_t next = 0; next < length; ++next) {
            shown += hidden ? Escape(static_cast<unsigned char>(text[at + next])) : std::string(1, text[at + next]);
        }
        at += length;
    }
    return shown;
}
#endif

EscapedLines::EscapedLines(std::ostream& out)
    : std::ostream(nullptr), m_buffer(std::make_unique<EscapingBuffer>(out)) {
    // The base is built before m_buffer exists, so it starts with a null buffer and its badbit
    // set; this call attaches the buffer and clears that state.
    rdbuf(m_buffer.get());
}

// Writes out text that no std::endl followed. It has to happen here, while m_buffer still exists:
// members go before the ostream base.
EscapedLines::~EscapedLines() { flush(); }

}  // namespace tamomakemenu
