// How long a clip plays, read from its file before any work.
#pragma once

#include <optional>
#include <string>

namespace tamomakemenu {

// The clip's length in seconds, as its file declares it (the longest of its
// streams); none when it does not open or declares none.
std::optional<double> ClipSeconds(const std::string& path);

}  // namespace tamomakemenu
