// UTF-16 and UTF-8, converted into each other exactly: the names of the
// wide calls on every system, and every name Windows gives or takes.
#pragma once

#include <optional>
#include <string>

namespace tamo::platform {

// The zero-terminated UTF-16 text as UTF-8; nothing when it holds a
// surrogate without its partner, which no UTF-8 text can stand for.
std::optional<std::string> Utf8FromUtf16(const char16_t* text);

// The UTF-8 text as UTF-16; nothing when its bytes are no valid UTF-8
// (a stray byte, an overlong form, a surrogate's code, past U+10FFFF).
std::optional<std::u16string> Utf16FromUtf8(const std::string& text);

}  // namespace tamo::platform
