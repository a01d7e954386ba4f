// How --font is read: a font file or the name of a family.
#pragma once

#include <string>

namespace tamomakemenu {

// The family the words are drawn in when --font names none.
constexpr const char* kDefaultFontFamily = "DejaVu Sans";

// Whether --font's value names a file rather than a family: it has a folder
// in it, or the extension of a font file (.ttf, .otf, .ttc, .otc).
bool NamesFontFile(const std::string& font);

}  // namespace tamomakemenu
