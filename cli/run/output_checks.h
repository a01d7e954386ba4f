// The checks on every name the tool will write, made before anything is
// rendered: none may be an input, a folder, or another of those names.
#pragma once

#include <string>
#include <vector>

namespace tamomakemenu {

struct WrittenName {
    std::string what;  // such as "the output" or "the buttons' XML"
    std::string path;
    std::string hint;  // what to do instead, such as "choose another output name"
};

// The first reason against writing these names, as one sentence for a usage
// error; empty when there is none.
std::string RefusalToWrite(const std::vector<WrittenName>& written, const std::vector<std::string>& inputs);

// The first of these names that leads to an existing file the user may not
// write (made read-only to keep it), as one sentence for a failure; empty
// when there is none. Renaming a finished file onto it would replace it all
// the same, so the run must not start.
std::string ReadOnlyName(const std::vector<WrittenName>& written);

}  // namespace tamomakemenu
