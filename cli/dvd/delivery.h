// How the rendered menu reaches its name. The library writes it in the run's
// folder beside the output (in the output's container, or a DVD program
// stream for a DVD menu, or the container --format names); with sound, the
// sound is added into a second file there; only a complete file is renamed
// to the output's name. A stop or a failure never leaves a half-written file
// under that name, and the file that was there before stays as it was. An
// output that is no regular file (a FIFO, a device, standard output) is
// written directly: by the library itself when nothing is added and its name
// tells the container, otherwise copied from a complete file made apart in
// the run's folder among the system's temporary files.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/run/output_checks.h"
#include "cli/run/run_folder.h"
#include "cli/run/staged_file.h"

namespace tamomakemenu {

class Delivery {
public:
    // `renderExtension`: the extension, dot included, that tells the
    // library the container it writes.
    Delivery(const Options& options, const std::string& renderExtension);
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;

    // The names this delivery writes, for the checks before rendering.
    std::vector<WrittenName> Written() const;
    // After the checks: makes the run's folder. Returns the exit status,
    // after a message on `report` when the folder cannot be made.
    int Prepare(RunFolders& folders, std::ostream& report);
    // Where the library writes the menu, once prepared.
    const std::string& RenderPath() const;
    // Whether the output is written directly (no rename at the end).
    bool Direct() const { return m_final.Direct(); }
    // For an output written directly: what its name led to when checked.
    const FileIdentity& OutputIdentity() const { return m_final.Identity(); }

    // After the library has closed its file: adds the sound and, for an
    // output written directly, copies the complete menu there. Either may
    // wait for ever on a FIFO: the caller makes that wait interruptible.
    // Returns the exit status (success, failure after a message on `report`,
    // or the interrupted status).
    int Complete(std::ostream& report);
    // Puts the complete menu in place; the exit status, as Complete's.
    int Commit(std::ostream& report);

private:
    const Options& m_options;
    std::string m_renderExtension;
    StagedFile m_final;
    // The library's file when it is not the final one's temporary.
    std::optional<std::string> m_render;
};

}  // namespace tamomakemenu
