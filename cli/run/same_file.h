// Files by name: whether two names lead to the same file, so that the
// output never overwrites an input while it is being read, and putting a
// finished file in place of another.
#pragma once

#include <string>
#include <system_error>

#include "cli/run/run_folder.h"

namespace tamomakemenu {

// Whether two names lead to the same existing file.
bool IsSameFile(const std::string& first, const std::string& second);

// Renames `from`, in the run's `folder`, to `to`, replacing a regular file
// of that name. Where the system refuses to replace (as Windows may, for a
// file another program holds open), the old file is first moved aside, to
// the run folder's name with "-replaced", and back again if the new one
// still cannot take its name; a folder is never moved.
void ReplaceFile(const std::string& from, const std::string& to, RunFolder& folder, std::error_code& error);

}  // namespace tamomakemenu
