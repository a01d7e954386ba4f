// What a script's source offers to its clip, learnt by opening it with FFmpeg.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tamo {

struct SourceFacts {
    bool hasVideo = false;  // a video stream FFmpeg can decode, of a size within the pixel limit
    bool hasAudio = false;  // an audio stream FFmpeg can decode
    int64_t duration = 0;   // microseconds; 0 or less when unknown
};

// Opens the file at path as a "file:" URL with the file protocol only and
// gathers its stream information. Nothing when FFmpeg cannot read it as media.
std::optional<SourceFacts> ProbeSource(const std::string& path);

}  // namespace tamo
