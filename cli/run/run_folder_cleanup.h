// The run's folders as an interrupt that ends the process finds them: fixed
// slots that a signal handler (or on Windows the console handler) may walk,
// so that the process can remove what it made before it exits at once.
#pragma once

#include <string>

#include "cli/run/run_folder_native.h"

namespace tamomakemenu::run_folder_cleanup {

// Takes a slot for the folder; -1 when none is free (the folder is then
// only removed the ordinary way).
int AddFolder(const native_folder::Made& folder);
// A file name in the folder of `slot` to remove.
void AddFile(int slot, const std::string& name);
// The folder is gone: its slot is free again.
void Forget(int slot);

// Removes every file named and then the folders, the folders taken last
// first. Async-signal-safe on POSIX.
void RemoveAll();

}  // namespace tamomakemenu::run_folder_cleanup
