// One file the tool writes: made in the run's own folder beside it
// (run_folder.h) until it is complete, then renamed into place, so that a
// failure or a stop leaves the file that was there before byte for byte as
// it was, and two runs never write into one file. A name that leads through
// symbolic links is written where they point, the links kept. A name that is
// no regular file (a FIFO, a device, standard output as "-") is written
// directly, as there is nothing to keep and nothing to rename onto; where
// asked, it is still made apart first, in the run's folder among the
// system's temporary files, and copied in whole once complete.
#pragma once

#include <string>
#include <system_error>

#include "cli/run/direct_output.h"
#include "cli/run/run_folder.h"

namespace tamomakemenu {

// The file a name leads to: the name itself, or where its symbolic links
// point (the last one may point at nothing yet).
std::string FollowLinks(const std::string& name);

// `file` (a name without folder) with `suffix` added, or, where that would be
// longer than a file name may be, its start and a mark of the whole name
// before the suffix.
std::string NameWithSuffix(const std::string& file, const std::string& suffix);

// Whether a file of that name is written directly: it exists and is not a
// regular file, it is "-" (standard output), or it names a device (on Linux
// anything that exists below /dev or /proc, on Windows NUL, CON and their
// kin).
bool WrittenDirectly(const std::string& name);

// Standard output, as an output's name.
inline bool IsStandardOutput(const std::string& name) { return name == "-"; }

class StagedFile {
public:
    enum class WhenDirect { WrittenInPlace, MadeApart };

    // `name` as the user gave it; `inner` its name in the run's folder,
    // whose extension tells the library the container where it writes it.
    StagedFile(const std::string& name, std::string inner, WhenDirect whenDirect = WhenDirect::WrittenInPlace);
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    const std::string& Name() const { return m_name; }
    // The file the name leads to.
    const std::string& Target() const { return m_target; }
    bool Direct() const { return m_direct; }
    // For a file written directly: what its name led to when it was checked.
    const FileIdentity& Identity() const { return m_identity; }

    // After the checks: takes its place in the run's folder, beside the
    // target or among the system's temporary files. Throws std::system_error
    // when the folder cannot be made.
    void Prepare(RunFolders& folders);
    // Where the contents go now: the temporary once prepared, or the target
    // itself for a file written in place.
    const std::string& WritePath() const { return m_temporary.empty() ? m_target : m_temporary; }
    // The temporary file as the user would name it, for messages.
    std::string ShownTemporary() const;
    // `text` (a message) with the temporary's path as the user would name
    // it.
    std::string Shown(const std::string& text) const;
    // The run's folder it is made in, once prepared; null when it is
    // written in place.
    RunFolder* Folder() const { return m_folder; }

    // Creates the temporary file, empty: never through anything that is
    // there already.
    void Reserve(std::error_code& error);
    // Puts the complete temporary file in place of the target; for a file
    // made apart from a direct one, copies it there. The copy may wait for
    // a reader for ever (a FIFO): the caller makes that wait interruptible.
    void Commit(std::error_code& error);

private:
    std::string m_name;
    std::string m_target;
    std::string m_inner;
    bool m_direct;
    WhenDirect m_whenDirect;
    FileIdentity m_identity;
    RunFolder* m_folder = nullptr;
    std::string m_temporary;
};

// Copies the complete file `from` to `to`, a device, a FIFO or standard
// output ("-"), which must still be the file `identity` says (POSIX). Sets
// `error` when it cannot be opened or written, or is another file now.
void CopyToDirectOutput(const std::string& from, const std::string& to, const FileIdentity& identity,
                        std::error_code& error);

}  // namespace tamomakemenu
