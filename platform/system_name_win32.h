// Names as Windows' wide calls take them, and back: the library holds its
// names as UTF-8 text on Windows.
#pragma once

#include <string>

namespace tamo::platform {

// The name for a wide call: its UTF-8 text as UTF-16, or, for bytes that
// are no valid UTF-8, those bytes read in the ANSI code page, as the
// narrow calls read them. A name too long for a folder's (MAX_PATH - 12
// characters or more) is made absolute and given the "\\?\" form, in
// which the system takes it whatever its length.
std::wstring SystemName(const char* name);

// A name the system gave, as UTF-8; empty when it holds a lone surrogate.
std::string NameFromSystem(const wchar_t* name, size_t length);

}  // namespace tamo::platform
