// One file the tool writes: under a temporary name beside it until it is
// complete, then renamed into place, so that a failure or a stop leaves the
// file that was there before byte for byte as it was. A name that leads
// through symbolic links is written where they point, the links kept. A name
// that is no regular file (a FIFO, a device, standard output) is written
// directly, as there is nothing to keep and nothing to rename onto.
#pragma once

#include <string>
#include <system_error>

namespace tamomakemenu {

// The file a name leads to: the name itself, or where its symbolic links
// point (the last one may point at nothing yet).
std::string FollowLinks(const std::string& name);

// The name of a temporary file beside the file `name` leads to: that file's
// name with `suffix` added, or, where that would be longer than a file
// name may be, its start and a mark of the whole name before the suffix.
std::string TemporaryBeside(const std::string& name, const std::string& suffix);

// Whether a file of that name is written directly: it exists and is not a
// regular file, or it names a device (on Linux anything that exists below
// /dev or /proc, on Windows NUL, CON and their kin).
bool WrittenDirectly(const std::string& name);

class StagedFile {
public:
    // `name` as the user gave it; `temporary` where it is written until it
    // is complete (ignored for a name that is written directly).
    StagedFile(const std::string& name, const std::string& temporary);
    // Removes the temporary file once claimed, unless it was renamed into
    // place.
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    const std::string& Name() const { return m_name; }
    // The file the name leads to.
    const std::string& Target() const { return m_target; }
    bool Direct() const { return m_temporary.empty(); }
    // Empty when written directly.
    const std::string& Temporary() const { return m_temporary; }
    // Where the contents go now.
    const std::string& WritePath() const { return Direct() ? m_target : m_temporary; }

    // Makes the temporary name the tool's own, to be removed at the end:
    // only after the checks found it is no input.
    void Claim() { m_claimed = true; }
    // Claims and creates the temporary file, empty, which proves its folder
    // writable.
    void Reserve(std::error_code& error);
    // Puts the complete temporary file in place of the target.
    void Commit(std::error_code& error);

private:
    std::string m_name;
    std::string m_target;
    std::string m_temporary;
    bool m_claimed = false;
    bool m_committed = false;
};

// A file the tool makes for its own use and removes again once claimed,
// whatever happens.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : m_path(std::move(path)) {}
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& Path() const { return m_path; }
    void Claim() { m_claimed = true; }

private:
    std::string m_path;
    bool m_claimed = false;
};

// A unique name for a temporary file in the system's folder for them,
// ending in `suffix`.
std::string SystemTemporaryName(const std::string& suffix);

}  // namespace tamomakemenu
