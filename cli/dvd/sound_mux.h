// Writes the final menu from the library's video packets and an encoded
// sound track: the video is copied, never encoded again, and the file keeps
// the 2048-byte packs and a mux rate that holds both streams.
#pragma once

#include <functional>
#include <string>

#include "cli/options.h"

namespace tamomakemenu {

struct SoundMuxJob {
    std::string videoPath;    // the menu the library rendered
    std::string outputName;     // the final name, for messages
    std::string containerName;  // a name whose extension picks the container
    std::string writePath;      // where the file is written
    std::string soundSource;  // empty: a silent track
    AudioCodec codec = AudioCodec::Ac3;
};

// Throws std::runtime_error with a one-line message (naming the file it
// concerns) on failure, or when stopRequested() turns true.
void MuxWithSound(const SoundMuxJob& job, const std::function<bool()>& stopRequested);

}  // namespace tamomakemenu
