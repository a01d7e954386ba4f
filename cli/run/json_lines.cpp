#include "cli/run/json_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace tamomakemenu {

namespace {

// Keys in the order written, so that a person reads them as meant.
using Json = nlohmann::ordered_json;

// The length of the well-formed UTF-8 sequence at `at` (no overlong form,
// no surrogate, nothing past U+10FFFF), or 0.
size_t Utf8SequenceAt(const std::string& text, size_t at) {
    const auto byte = [&](size_t offset) { return static_cast<unsigned char>(text[at + offset]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    unsigned low = 0x80, high = 0xBF;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    else return 0;
    if (at + length > text.size()) return 0;
    for (size_t offset = 1; offset < length; ++offset) {
        const unsigned continuation = byte(offset);
        if (continuation < (offset == 1 ? low : 0x80) || continuation > (offset == 1 ? high : 0xBF)) return 0;
    }
    return length;
}

std::string Dump(const Json& object) {
    // ASCII only: \u escapes for everything else, whatever the console's code page.
    return object.dump(-1, ' ', true);
}

double Rounded(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

}  // namespace

std::string AsUtf8(const std::string& text) {
    std::string converted;
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8SequenceAt(text, at);
        if (length > 0) {
            converted.append(text, at, length);
            at += length;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[at++]);
        converted += static_cast<char>(0xC0 | (byte >> 6));
        converted += static_cast<char>(0x80 | (byte & 0x3F));
    }
    return converted;
}

std::string JsonProgressLine(int percent, int64_t frame, int64_t frames, double elapsedSeconds,
                             std::optional<double> remainingSeconds, const std::string& phase) {
    Json line;
    if (!phase.empty()) line["phase"] = phase;
    line["percent"] = percent;
    line["frame"] = frame;
    line["frames"] = frames;
    line["elapsed_s"] = Rounded(elapsedSeconds);
    line["eta_s"] = remainingSeconds ? Json(Rounded(*remainingSeconds)) : Json(nullptr);
    return Dump(line);
}

std::string JsonWarningLine(const std::string& warning) { return Dump(Json{{"warning", AsUtf8(warning)}}); }

std::string JsonOutcomeLine(int status, const std::string& output, std::optional<uint32_t> code,
                            const std::string& message) {
    Json line = {{"status", status}, {"output", AsUtf8(output)}};
    if (status != 0) {
        char hex[16];
        if (code) std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(*code));
        line["code"] = code ? Json(hex) : Json(nullptr);
        line["message"] = AsUtf8(message);
    }
    return Dump(line);
}

std::string Utf8Prefix(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t end = maxBytes;
    // Back to the start of the sequence the cut falls in.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

namespace {

// The text without its last `count` characters (code points of UTF-8).
std::string WithoutLastCharacters(const std::string& utf8, size_t count) {
    size_t end = utf8.size();
    while (count > 0 && end > 0) {
        --end;
        while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
        --count;
    }
    return utf8.substr(0, end);
}

}  // namespace

std::string JsonOutcomeLineWithin(size_t maxBytes, int status, const std::string& output,
                                  std::optional<uint32_t> code, const std::string& message) {
    std::string outputText = AsUtf8(output);
    std::string messageText = AsUtf8(message);
    std::string line = JsonOutcomeLine(status, outputText, code, messageText);
    // Each character costs at most six bytes (a \u escape), or twelve for a
    // pair: dropping a twelfth of the excess, and at least one, converges.
    while (line.size() > maxBytes) {
        const size_t drop = std::max<size_t>(1, (line.size() - maxBytes) / 12);
        if (!outputText.empty()) outputText = WithoutLastCharacters(outputText, drop);
        else if (!messageText.empty()) messageText = WithoutLastCharacters(messageText, drop);
        else break;
        line = JsonOutcomeLine(status, outputText, code, messageText);
    }
    return line;
}

std::string JsonFfmpegLine(const std::string& text, const std::string& level) {
    return Dump(Json{{"ffmpeg", AsUtf8(text)}, {"level", level}});
}

std::mutex& JsonLinesLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace tamomakemenu
