// The lines of --progress json: one JSON object a line, for a program that
// reads the tool's standard error. Every text, file names included, is
// escaped by the JSON library; a byte that is not part of well-formed
// UTF-8 is read as Latin-1, so that every byte keeps a character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace tamomakemenu {

// {"percent":..,"frame":..,"frames":..,"elapsed_s":..,"eta_s":..}; eta_s
// is null while unknown. A job of phases puts {"phase":"..."} first.
std::string JsonProgressLine(int percent, int64_t frame, int64_t frames, double elapsedSeconds,
                             std::optional<double> remainingSeconds, const std::string& phase = "");

// {"warning":"..."}
std::string JsonWarningLine(const std::string& warning);

// The last line: {"status":..,"output":".."}, and on failure "code" (the
// library's, as 0x%08X, or null) and "message".
std::string JsonOutcomeLine(int status, const std::string& output, std::optional<uint32_t> code,
                            const std::string& message);

// The last line, like JsonOutcomeLine, at most `maxBytes` long: a longer
// output name, then message, loses characters from its end (never a part
// of one), so that the line stays whole JSON.
std::string JsonOutcomeLineWithin(size_t maxBytes, int status, const std::string& output,
                                  std::optional<uint32_t> code, const std::string& message);

// {"ffmpeg":"...","level":"..."}: a line FFmpeg itself logged.
std::string JsonFfmpegLine(const std::string& text, const std::string& level);

// The lock every writer of JSON lines holds, so that lines from the render's
// threads (FFmpeg's log) and from the polling thread never mix.
std::mutex& JsonLinesLock();

// The longest start of `text` that ends on a whole UTF-8 sequence and
// takes at most maxBytes.
std::string Utf8Prefix(const std::string& text, size_t maxBytes);

// The text as UTF-8: its well-formed UTF-8 sequences as they are, every
// other byte read as Latin-1.
std::string AsUtf8(const std::string& text);

}  // namespace tamomakemenu
