// Full names on Windows: a name made whole against the current folder, and
// its long form ("\\?\", "\\?\UNC\"), which the wide calls take past
// MAX_PATH.
#pragma once

#include <string>

namespace tamomakemenu {

std::wstring FullPathName(const std::wstring& name);
std::wstring LongPathForm(const std::wstring& name);
// The name without the long form's prefix, as a current folder is given.
std::wstring WithoutLongPrefix(const std::wstring& name);

}  // namespace tamomakemenu
