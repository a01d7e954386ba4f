// Whether two names lead to the same file, so that the output never
// overwrites an input while it is being read.
#pragma once

#include <string>

namespace tamomakemenu {

// Whether two names lead to the same existing file.
bool IsSameFile(const std::string& first, const std::string& second);

}  // namespace tamomakemenu
