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

// The first of these names that the run could not put its file under, as
// one sentence for a failure; empty when there is none: an existing file
// the user may not write (made read-only to keep it), another user's file in
// a folder that keeps each user's files to them (sticky), or a name that
// leads through a symbolic link the system would not follow for this user
// (fs.protected_symlinks: another user's link in a sticky folder that
// others may write). Renaming a finished file onto the first would replace
// it all the same, the second would fail only once the menu is made, and
// the third would write where someone else chose; so the run must not start.
std::string UnreplaceableName(const std::vector<WrittenName>& written);

}  // namespace tamomakemenu
