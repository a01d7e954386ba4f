// Recognises the one script form this library writes for sources it cannot
// give to FFmpeg directly: DirectShowSource("path",fps=29.97,convertfps=true)
// followed by one zero byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tamo {

// The source path a script names, or nothing when the script's bytes are not
// exactly that form: one line, the text and its terminating zero byte, a
// non-empty path without quotation marks, zero bytes or line ends.
std::optional<std::string> ScriptSourcePath(std::string_view scriptBytes);

}  // namespace tamo
