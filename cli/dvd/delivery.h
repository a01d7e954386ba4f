// How the rendered menu reaches its name. Straight from the library, as
// before, when nothing is added; otherwise the library writes a temporary
// file beside the output, the sound is added into a second one, and only a
// complete file is renamed to the output's name. A stop or a failure never
// leaves a half-written file under that name.
#pragma once

#include <ostream>
#include <string>

#include "cli/options.h"

namespace tamomakemenu {

class Delivery {
public:
    explicit Delivery(const Options& options);
    // Removes the temporary files that are left.
    ~Delivery();
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;

    // Where the library writes the menu.
    const std::string& RenderPath() const { return m_renderPath; }

    // After the library has closed its file: adds the sound and renames.
    // Returns the exit status (success, failure after a message on
    // `report`, or the interrupted status).
    int Finish(std::ostream& report);

private:
    const Options& m_options;
    std::string m_renderPath;
    std::string m_soundPath;  // the file with sound, before its rename
};

}  // namespace tamomakemenu
