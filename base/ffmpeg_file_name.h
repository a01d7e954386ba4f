// File names as FFmpeg takes them. Used by the library and by the tool.
#pragma once

#include <string>

namespace tamo {

// On Windows the names that programs pass are in the system's ANSI code page
// and FFmpeg reads UTF-8, so the name is converted (unchanged when it cannot
// be); elsewhere names are bytes and pass as they are.
std::string FfmpegFileName(const std::string& path);

}  // namespace tamo
