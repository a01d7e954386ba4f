// The extension of a path: its lower-cased text from the last "." to the end.
#pragma once

#include <optional>
#include <string>

namespace tamo {

// The lower-cased path from its last "." on; none when the path has no "."
// or its only "." is its first character. A "." in a folder name counts when
// the file name has none ("D:\Menu.rm\intro" gives ".rm\intro").
std::optional<std::string> ExtensionText(const std::string& path);

// Whether the extension text holds the fragment anywhere (".rm" matches ".rmvb").
inline bool ExtensionHas(const std::string& extension, const char* fragment) {
    return extension.find(fragment) != std::string::npos;
}

}  // namespace tamo
