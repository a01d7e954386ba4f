// AviSynth script files: a one-line script that loads an input through
// DirectShowSource, written as tmp.avs, tmp1.avs, ... in the host
// executable's folder, or where that folder cannot take one, in the
// library's own folder under the user's temporary folder, so that the
// script can be opened in place of the input.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "input/held_script.h"

namespace tamo {

enum class ScriptWrite {
    Written,
    // The input path holds a double quote, a line break or another control
    // character, which would change what the script does; nothing is written.
    UnsafePath,
    // No script name could be created, or writing the script failed.
    NotWritten,
};

// Called for each script name that could not be created, with the system's
// error number of the failed creation and the name.
using ScriptNameFailure = std::function<void(int systemError, const std::string& scriptPath)>;

// Writes the script for inputPath under the first name that can be created
// and gives that name in scriptPath. Each name's old file is removed first,
// unless a live input of this process or another holds it: then the name
// cannot be created, and the next is tried. A name is only ever created as a
// new file, so a link in its place is never followed. A folder where a free
// name cannot be created, or the script not written, is left for the next
// folder. The script stays held in held, which first lets go of any script
// it held before, and is removed when held lets go of it: the script's input
// keeps it for its life.
ScriptWrite WriteScriptFile(const std::string& inputPath, const ScriptNameFailure& onNameFailure,
                            std::string& scriptPath, HeldScript& held);

// WriteScriptFile with the trace "GetScriptPath....err=%d strInputPathNew=%s"
// for each name that could not be created.
ScriptWrite GetScriptPath(const std::string& inputPath, std::string& scriptPath, HeldScript& held);

// Taken around writing a script and opening it, so that no other handle's
// script comes between the two.
std::unique_lock<std::mutex> LockScriptWriting();

// The text that goes into the script for an input path (without the zero
// byte): the name as a narrow call gives it (base/host_file_name.h), or, on
// Windows for a name the ANSI code page cannot hold, kUtf8ScriptMark and the
// name in UTF-8.
std::string ScriptText(const std::string& inputPath);
// UTF-8's byte-order mark.
constexpr const char* kUtf8ScriptMark = "\xEF\xBB\xBF";

// Whether a path can go into a script unchanged.
bool IsPathSafeForScript(const std::string& inputPath);

// The folder scripts go to first: the host executable's, unless a test
// chose another.
std::string ScriptFolder();
void SetScriptFolderForTesting(const std::string& folder);

// Removes the library's own script folder when no script is left in it, as
// no writer of this process is about to put one there.
void RemoveOwnFolderIfEmpty(const std::string& folder) noexcept;

}  // namespace tamo
