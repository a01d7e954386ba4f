#include "cli/run/terminal_text.h"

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

std::string EscapedForTerminal(const std::string& text) {
    std::string shown;
    for (size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const auto next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
        if (byte < 0x20 || byte == 0x7f) {
            shown += Escape(byte);
        } else if (byte == 0xc2 && next >= 0x80 && next <= 0x9f) {
            // U+0080 to U+009F, the C1 controls (CSI among them).
            shown += Escape(byte) + Escape(next);
            ++at;
        } else {
            shown += static_cast<char>(byte);
        }
    }
    return shown;
}

EscapedLines::EscapedLines(std::ostream& out)
    : std::ostream(nullptr), m_buffer(std::make_unique<EscapingBuffer>(out)) {
    rdbuf(m_buffer.get());
}

EscapedLines::~EscapedLines() { flush(); }

}  // namespace tamomakemenu
