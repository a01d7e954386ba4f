// The font the words are drawn in, from --font: a file, whose family is read
// from it, or a family, matched among the installed fonts.
#pragma once

#include <string>
#include <vector>

namespace tamomakemenu {

struct FontChoice {
    std::string family;          // the family the style names
    std::string file;            // a font file to load, or empty
    std::vector<char> fileData;  // its bytes, when there is one
    std::string warning;         // a family not installed, and what is used instead
    std::string error;           // the font cannot be used: a usage error
};

// `requested` is --font's value, or empty for the default family. A name
// without a folder or a font's extension that names a font file in the
// current folder is that file. On Windows the default is the DejaVu Sans
// file shipped beside the program.
FontChoice ChooseFont(const std::string& requested);

}  // namespace tamomakemenu
