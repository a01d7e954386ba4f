// Containers by FFmpeg's short names, as --format gives them, for the
// library, which chooses the container from a file name's extension.
#pragma once

#include <string>

namespace tamomakemenu {

// The extension, dot included, by which a file name chooses the container
// FFmpeg calls `format` ("mpeg" gives ".mpg"); empty when FFmpeg writes no
// container of that name or no extension chooses it.
std::string ExtensionChoosing(const std::string& format);

// Whether the container an extension chooses writes files of its own beside
// the one named (a playlist's segments, numbered pictures): they would be
// made apart from the run's folder, or stay in it.
bool WritesFilesOfItsOwn(const std::string& extension);

}  // namespace tamomakemenu
