#include "cli/dvd/delivery.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "cli/exit_status.h"
#include "cli/run/interrupt.h"
#include "cli/run/same_file.h"
#include "cli/dvd/sound_mux.h"

namespace tamomakemenu {

namespace {

std::string Extension(const std::string& path) { return std::filesystem::path(path).extension().string(); }

void RemoveQuietly(const std::string& path) {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove(path, ignored);
}

bool NeedsTemporaryFile(const Options& options) { return options.dvd || options.WantsSound(); }

}  // namespace

Delivery::Delivery(const Options& options) : m_options(options), m_renderPath(options.output) {
    if (!NeedsTemporaryFile(options)) return;
    // The library picks the container by the name: a DVD menu is rendered as
    // a DVD program stream whatever the output's own extension.
    const std::string renderExtension = options.dvd ? ".dvd" : Extension(options.output);
    m_renderPath = options.output + ".partial-video" + renderExtension;
    if (options.WantsSound()) m_soundPath = options.output + ".partial";
}

Delivery::~Delivery() {
    if (m_renderPath != m_options.output) RemoveQuietly(m_renderPath);
    RemoveQuietly(m_soundPath);
}

int Delivery::Finish(std::ostream& report) {
    if (m_renderPath == m_options.output) return kExitSuccess;
    std::string complete = m_renderPath;
    if (m_options.WantsSound()) {
        // A stop during the render has already been honoured; a first one
        // now abandons the sound and the output.
        const int earlierSignal = PendingInterrupt();
        const auto stopRequested = [earlierSignal] { return earlierSignal == 0 && PendingInterrupt() != 0; };
        const SoundMuxJob job{m_renderPath,    m_options.output, m_soundPath, m_options.dvd.has_value(),
                              m_options.audio, ChosenAudioCodec(m_options)};
        try {
            MuxWithSound(job, stopRequested);
        } catch (const std::runtime_error& error) {
            if (stopRequested()) {
                report << "tamomakemenu: stopped while adding the sound; nothing was written" << std::endl;
                return ExitStatusForSignal(PendingInterrupt());
            }
            report << "tamomakemenu: " << error.what() << std::endl;
            return kExitFailure;
        }
        complete = m_soundPath;
    }
    std::error_code error;
    ReplaceFile(complete, m_options.output, error);
    if (error) {
        report << "tamomakemenu: output file '" << m_options.output << "': the finished menu cannot be renamed to it ("
               << error.message() << ")" << std::endl;
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace tamomakemenu
