// Recognises the one script form this library writes for sources it cannot
// give to FFmpeg directly: DirectShowSource("path",fps=29.97,convertfps=true)
// followed by one zero byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tamo {

// The source path a script names, or nothing when the script's bytes are not
// exactly what the script writer (script_file.h) gives for a non-empty path
// it accepts: the one line of text and its terminating zero byte.
std::optional<std::string> ScriptSourcePath(std::string_view scriptBytes);

}  // namespace tamo
