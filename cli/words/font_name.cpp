/*
 * Tells a font file from a family by the spelling of the value alone, without looking at the disk.
 */
#include "cli/words/font_name.h"

#include <algorithm>
#include <cctype>

namespace tamomakemenu {

bool NamesFontFile(const std::string& font) {
    if (font.find_first_of("/\\") != std::string::npos) return true;
    const auto dot = font.rfind('.');
    if (dot == std::string::npos) return false;
    // "Sans.TTF" gives "ttf", a file; "Sans 2.0" gives "0", a family.
    std::string extension = font.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "ttf" || extension == "otf" || extension == "ttc" || extension == "otc";
}

}  // namespace tamomakemenu
