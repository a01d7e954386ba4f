// The lines of --progress json: one JSON object a line, for a program that
// reads the tool's standard error. Every text, file names included, is
// escaped by the JSON library; a byte that is not part of well-formed
// UTF-8 is read as Latin-1, so that every byte keeps a character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tamomakemenu {

// {"percent":..,"frame":..,"frames":..,"elapsed_s":..,"eta_s":..}; eta_s
// is null while unknown.
std::string JsonProgressLine(int percent, int frame, int frames, double elapsedSeconds,
                             std::optional<double> remainingSeconds);

// {"warning":"..."}
std::string JsonWarningLine(const std::string& warning);

// The last line: {"status":..,"output":".."}, and on failure "code" (the
// library's, as 0x%08X, or null) and "message".
std::string JsonOutcomeLine(int status, const std::string& output, std::optional<uint32_t> code,
                            const std::string& message);

// The text as UTF-8: its well-formed UTF-8 sequences as they are, every
// other byte read as Latin-1.
std::string AsUtf8(const std::string& text);

}  // namespace tamomakemenu
