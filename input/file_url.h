// Every file the library opens is opened as a local file and nothing else.
#pragma once

#include <string>

#include "base/av_ptr.h"

namespace tamo {

// The URL of a local file for FFmpeg, for a name as the library holds it
// (base/host_file_name.h): the "file:" prefix keeps a name such as
// "v:1.mp4" from being read as a protocol name.
inline std::string FileUrl(const std::string& path) { return "file:" + path; }

// The protocol white list that holds an open to FFmpeg's file protocol, so
// that nothing a name holds can reach the network, a device or another
// protocol.
constexpr const char* kFileProtocolOnly = "file";

// False when the entry cannot be set: the open must not go ahead then.
[[nodiscard]] inline bool AllowFileProtocolOnly(Options& options) {
    return options.Set("protocol_whitelist", kFileProtocolOnly);
}

}  // namespace tamo
