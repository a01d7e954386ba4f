// The image of a disc (--iso FILE): its VIDEO_TS and AUDIO_TS in ISO 9660
// with the UDF bridge DVD players read, made by genisoimage from the
// complete disc folder, built under a name of the run's own beside FILE
// (run_folder.h) and renamed onto FILE only when complete.
#pragma once

#include <string>
#include <system_error>

#include "cli/disc/programs.h"
#include "cli/run/run_folder.h"

namespace tamomakemenu {

class DiscImage {
public:
    DiscImage(const std::string& file, const std::string& label);
    DiscImage(const DiscImage&) = delete;
    DiscImage& operator=(const DiscImage&) = delete;

    const std::string& Name() const { return m_name; }
    // Why FILE cannot take the image of a disc in `folder` (inside the
    // disc's folder, not a plain file), in words naming it; empty when it
    // can.
    std::string Problem(const std::string& folder) const;
    // Makes the run's folder beside FILE. Throws std::system_error when it
    // cannot.
    void Prepare(RunFolders& folders);
    // genisoimage's run that makes the image of the disc in `disc` (as the
    // run reaches it), leaving out what only authoring needs; `log` takes
    // its messages. Throws std::system_error when the image's file cannot
    // be made.
    ProgramRun Making(const std::string& program, const std::string& disc, const std::string& log);
    // The image's size in bytes once made; -1 when it cannot be read.
    long long Bytes();
    // Puts the complete image in place; on failure FILE stays as it was.
    void Commit(std::error_code& error);

private:
    std::string m_name;
    std::string m_label;
    RunFolder* m_run = nullptr;
};

}  // namespace tamomakemenu
