// Media fixtures for the input tests, made at test time, and the script
// folder of a test.
#pragma once

#include <cstdint>
#include <string>

#include "support/test_support.h"

namespace tamo::test {

// An AMV file of the portable players' form, written by FFmpeg's AMV muxer:
// 160x120 at 15 pictures per second with mono AMV ADPCM sound.
bool MakeAmv(const std::string& path, int seconds);

// Writes the four header bytes of an AMV file's length (offsets 84 to 87:
// seconds, minutes, hours low, hours high).
void PatchAmvLength(const std::string& path, uint8_t seconds, uint8_t minutes, uint8_t hoursLow,
                    uint8_t hoursHigh);

// An AVI file whose video stream is declared but has no packets left: its
// video chunks are turned into JUNK chunks. Audio packets stay.
bool MakeAviWithoutVideoPackets(const std::string& path);

// An AVI file with a good video stream and an audio stream of a codec that
// FFmpeg does not know.
bool MakeAviWithUnknownAudio(const std::string& path);

// Points the script files of this test at a folder of its own.
class ScopedScriptFolder {
public:
    explicit ScopedScriptFolder(const std::string& folder);
    ~ScopedScriptFolder();
    ScopedScriptFolder(const ScopedScriptFolder&) = delete;
    ScopedScriptFolder& operator=(const ScopedScriptFolder&) = delete;
};

}  // namespace tamo::test
