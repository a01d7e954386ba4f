/*
 * Runs ffmpeg, moves whole files in and out of strings byte for byte, checks the order of text
 * pieces, and switches the trace on for a scope through the test registry.
 */
#include "support/test_support.h"

#include <fstream>
#include <iterator>

#include "base/debug_trace.h"

namespace tamo::test {

bool Ffmpeg(const std::string& arguments) {
    return RunCommand("ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments) == 0;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

::testing::AssertionResult AppearInOrder(const std::string& text, const std::vector<std::string>& pieces) {
    size_t from = 0;
    for (const std::string& piece : pieces) {
        const size_t at = text.find(piece, from);
        if (at == std::string::npos) {
            return ::testing::AssertionFailure() << "missing or out of order: " << piece << "\nin:\n" << text;
        }
        // Searching on from the end of the match means a piece listed twice must occur twice.
        from = at + piece.size();
    }
    return ::testing::AssertionSuccess();
}

TraceOn::TraceOn() {
    ResetDebugSwitchForTesting();
    // The explicit length keeps the zero bytes; without it the string would end after the first
    // byte.
    m_registry.SetWind(std::string("\x01\x00\x00\x00", 4));
}

TraceOn::~TraceOn() { ResetDebugSwitchForTesting(); }

}  // namespace tamo::test
