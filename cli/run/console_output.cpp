#include "cli/run/console_output.h"

#ifdef _WIN32
#include <windows.h>

#include <iostream>
#include <optional>
#include <streambuf>
#include <string>
#endif

namespace tamomakemenu {

#ifdef _WIN32
namespace {

// The length of text's longest beginning that ends no UTF-8 sequence
// midway, so that a sequence split between two writes is shown whole.
size_t CompleteLength(const std::string& text) {
    size_t start = text.size();
    // The last sequence's lead byte, at most three continuation bytes back.
    for (size_t back = 0; back < 4 && start > 0; ++back) {
        const unsigned char byte = static_cast<unsigned char>(text[start - 1]);
        if ((byte & 0xC0) != 0x80) {
            const size_t lead = start - 1;
            const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            return text.size() - lead >= length ? text.size() : lead;
        }
        --start;
    }
    return text.size();
}

class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : m_console(console) {}

protected:
    int_type overflow(int_type character) override {
        if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
        m_pending += traits_type::to_char_type(character);
        if (character == '\n') WriteComplete();
        return character;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        m_pending.append(text, static_cast<size_t>(count));
        if (m_pending.find('\n') != std::string::npos) WriteComplete();
        return count;
    }
    int sync() override {
        WriteComplete();
        return 0;
    }

private:
    void WriteComplete() {
        const size_t length = CompleteLength(m_pending);
        if (length == 0) return;
        // Bytes that are no UTF-8 (none of the tool's own) show as U+FFFD.
        const int units = MultiByteToWideChar(CP_UTF8, 0, m_pending.data(), static_cast<int>(length), nullptr, 0);
        std::wstring wide(static_cast<size_t>(units > 0 ? units : 0), L'\0');
        if (units > 0) MultiByteToWideChar(CP_UTF8, 0, m_pending.data(), static_cast<int>(length), wide.data(), units);
        for (size_t done = 0; done < wide.size();) {
            const DWORD chunk = static_cast<DWORD>(wide.size() - done < 8192 ? wide.size() - done : 8192);
            DWORD written = 0;
            if (!WriteConsoleW(m_console, wide.data() + done, chunk, &written, nullptr) || written == 0) break;
            done += written;
        }
        m_pending.erase(0, length);
    }

    HANDLE m_console;
    std::string m_pending;
};

// A stream that writes to its console until the program ends, when it gets
// its own buffer back (something may write during the last clean-up).
class ConsoleStream {
public:
    ConsoleStream(HANDLE console, std::ostream& stream)
        : m_buffer(console), m_stream(stream), m_original(stream.rdbuf(&m_buffer)) {}
    ~ConsoleStream() {
        m_stream.flush();
        m_stream.rdbuf(m_original);
    }
    ConsoleStream(const ConsoleStream&) = delete;
    ConsoleStream& operator=(const ConsoleStream&) = delete;

private:
    ConsoleBuffer m_buffer;
    std::ostream& m_stream;
    std::streambuf* m_original;
};

void ShowOnConsole(DWORD which, std::ostream& stream, std::optional<ConsoleStream>& shown) {
    const HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !GetConsoleMode(handle, &mode)) return;
    stream.flush();
    shown.emplace(handle, stream);
}

}  // namespace

void ShowUnicodeOnConsoles() {
    static std::optional<ConsoleStream> output;
    static std::optional<ConsoleStream> errors;
    ShowOnConsole(STD_OUTPUT_HANDLE, std::cout, output);
    ShowOnConsole(STD_ERROR_HANDLE, std::cerr, errors);
}
#else
void ShowUnicodeOnConsoles() {}
#endif

}  // namespace tamomakemenu
