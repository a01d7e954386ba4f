// How the rendered menu reaches its name. The library writes a temporary
// file beside the output (in the output's container, or a DVD program
// stream for a DVD menu); with sound, the sound is added into a second one;
// only a complete file is renamed to the output's name. A stop or a failure
// never leaves a half-written file under that name, and the file that was
// there before stays as it was. An output that is no regular file (a FIFO,
// a device) is written directly: by the library itself when nothing is
// added, otherwise from a temporary file in the system's folder for them.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/run/output_checks.h"
#include "cli/run/staged_file.h"

namespace tamomakemenu {

class Delivery {
public:
    explicit Delivery(const Options& options);
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;

    // Where the library writes the menu.
    const std::string& RenderPath() const;
    // The names this delivery writes, for the checks before rendering.
    std::vector<WrittenName> Written() const;
    // After the checks: the temporary files are the tool's own.
    void Claim();

    // After the library has closed its file: adds the sound, or copies a
    // DVD menu to an output written directly. Returns the exit status
    // (success, failure after a message on `report`, or the interrupted
    // status).
    int Complete(std::ostream& report);
    // Puts the complete menu in place; the exit status, as Complete's.
    int Commit(std::ostream& report);

private:
    const Options& m_options;
    StagedFile m_final;
    // The library's file when it is not the final one's temporary.
    std::optional<TemporaryFile> m_render;
};

}  // namespace tamomakemenu
