// File names as the library holds them, from the moment a host gives them.
// On Windows a name is held as UTF-8 text, which FFmpeg reads and which the
// platform layer gives the system's wide calls; the narrow calls' names, in
// the system's ANSI code page, are converted as they come in. Elsewhere a
// name is bytes, held as given (UTF-8 from the wide calls). Used by the
// library and by the tool.
#pragma once

#include <optional>
#include <string>

namespace tamo {

// The name a narrow call gave, as held: on Windows its bytes read in the
// ANSI code page, as UTF-8 (unchanged when they are not valid there, as
// FFmpeg got such a name before); elsewhere unchanged.
std::string NameFromNarrowCall(const char* bytes);

// The zero-terminated UTF-16 name a wide call gave, as UTF-8; nothing when
// it holds a surrogate without its partner, which no file name FFmpeg
// opens can hold.
std::optional<std::string> NameFromWideCall(const char16_t* name);

// A held name as the wide calls take it, UTF-16; nothing for bytes that are
// no UTF-8 (on Windows, a narrow call's name its code page could not read).
std::optional<std::u16string> WideCallForm(const std::string& name);

// A held name as a narrow call gives it: on Windows in the ANSI code page,
// nothing when that cannot hold it exactly (a name not valid as UTF-8 is
// one a narrow call gave unconverted, and stays as it is); elsewhere as it
// is.
std::optional<std::string> NarrowCallForm(const std::string& name);

}  // namespace tamo
