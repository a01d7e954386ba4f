// Whether two names lead to the same existing file, so that the output
// never overwrites one of the inputs while it is being read.
#pragma once

#include <string>

namespace tamomakemenu {

bool IsSameFile(const std::string& first, const std::string& second);

}  // namespace tamomakemenu
