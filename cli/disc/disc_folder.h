// The folder a disc is written to (VIDEO_TS, the XML it was authored from
// and what that XML names), built under a name of the run's own beside it
// (run_folder.h) and put in place only when complete. A folder that was
// there is replaced as a whole, and only by a complete disc: it is renamed
// into the run's folder, the new disc renamed onto its name, and only then is
// the old one removed. A crash between the two renames leaves no folder of
// the name, and the old disc whole in NAME.partial-PID-RANDOM/replaced.
#pragma once

#include <string>
#include <system_error>

#include "cli/run/run_folder.h"

namespace tamomakemenu {

class DiscFolder {
public:
    explicit DiscFolder(const std::string& folder);
    // Removes what is left of the disc being built, and of the old one.
    ~DiscFolder();
    DiscFolder(const DiscFolder&) = delete;
    DiscFolder& operator=(const DiscFolder&) = delete;

    const std::string& Name() const { return m_name; }
    // Why the folder named cannot take a disc (a file, a link, a folder
    // that holds something other than a disc), in words naming it; empty
    // when it can.
    std::string Problem() const;
    // Makes the run's folder beside it. Throws std::system_error when it
    // cannot.
    void Prepare(RunFolders& folders);
    // Makes the disc's folders in the run's folder. Throws
    // std::system_error (or std::filesystem::filesystem_error) when it cannot.
    void Begin();
    // A path in the disc being built, as the run reaches it and as the user
    // would name it.
    std::string Reached(const std::string& relative) const;
    std::string Shown(const std::string& relative) const;
    // A scratch file of the run's, outside the disc, removed with the run's
    // folder: as the run reaches it, and as the user would name it.
    std::string Scratch(const std::string& name);
    std::string ScratchShown(const std::string& name);
    // Puts the complete disc in place; on failure the folder that was there
    // stays as it was.
    void Commit(std::error_code& error);

private:
    std::string m_name;
    RunFolder* m_run = nullptr;
    std::string m_disc;      // the disc being built, as the run reaches it
    std::string m_replaced;  // where the old disc waits for its removal
    bool m_committed = false;
};

}  // namespace tamomakemenu
