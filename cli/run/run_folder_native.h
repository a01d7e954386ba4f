// What a run's folder needs of the operating system (run_folder_posix.cpp,
// run_folder_win32.cpp).
#pragma once

#include <string>
#include <system_error>

namespace tamomakemenu::native_folder {

// An open folder: its descriptor on POSIX, its handle on Windows.
using Handle = long long;
constexpr Handle kNoHandle = -1;

struct Made {
    std::string path;     // as made, for messages and removal
    std::string reached;  // how the run reaches it (on Linux through its descriptor)
    std::string name;     // its own name in its parent
    Handle handle = kNoHandle;
    // The folder it was made in, held open on POSIX, so that files are
    // moved out into that folder, and the folder removed from it, even if
    // someone renames a folder on its path meanwhile.
    Handle parent = kNoHandle;
};

// Makes `name` in `parent` ("" for the current folder) as a new folder only
// this user may enter, and opens it, checking that what was opened is the
// folder just made. Sets `error` (EEXIST when the name is taken) on failure,
// leaving nothing made.
Made MakePrivateFolder(const std::string& parent, const std::string& name, std::error_code& error);

// Creates `name` in the folder, empty, never through an existing file.
void CreateNewFile(const Made& folder, const std::string& name, std::error_code& error);

// Makes `name` in the folder a symbolic link to `target` (POSIX).
void CreateLink(const Made& folder, const std::string& name, const std::string& target, std::error_code& error);

// Renames the complete file `name` in the folder onto `target`, whose
// folder is the one the folder was made in, replacing a regular file of
// that name; never a folder.
void MoveOut(const Made& folder, const std::string& name, const std::string& target, std::error_code& error);

// Waits until no other run puts its files in place in the folder the run's
// folder was made in, and keeps them from it until Unlock; `key` names that
// folder for every run alike. Does nothing where it cannot be had.
Handle Lock(const Made& folder, const std::string& key);
void Unlock(Handle lock);

// Removes `name` from the folder, if it is there. Async-signal-safe on
// POSIX, as the next one: an interrupt that ends the process calls them.
void RemoveFile(Handle folder, const char* folderPath, const char* name);

// Closes the folder and removes it, if it is empty, and closes its parent.
void CloseAndRemove(Handle folder, Handle parent, const char* folderPath, const char* folderName);

// The process's identity, for the folder's name.
unsigned long ProcessNumber();

}  // namespace tamomakemenu::native_folder
