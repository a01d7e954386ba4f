// UTF-8 text as the words on a menu need it: checked, cut between
// characters, and cleaned of control characters.
#pragma once

#include <string>
#include <vector>

namespace tamomakemenu {

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing past U+10FFFF).
bool IsUtf8(const std::string& text);

// The byte offsets at which the characters of well-formed `text` start,
// followed by its size.
std::vector<size_t> CharacterStarts(const std::string& text);

// `text` with tabs, line breaks and other control characters as spaces.
std::string WithoutControls(const std::string& text);

// The lines of a title: split at each line break and at each "\n" typed as
// two characters ("\\n" stays the two characters "\n"); blank lines at
// the end are left out.
std::vector<std::string> TitleLines(const std::string& text);

}  // namespace tamomakemenu
