/*
 * Carries the menu from the file the library renders to the output's name, adding a sound track on
 * the way when one is wanted. Prepare must come first, as it settles what RenderPath returns;
 * Complete follows the render and does the muxing. Commit is then the caller's to call, except for
 * a direct output, which Complete commits itself.
 */
#include "cli/dvd/delivery.h"

#include <stdexcept>
#include <system_error>

#include "cli/exit_status.h"
#include "cli/run/interrupt.h"
#include "cli/run/resource_shortage.h"
#include "cli/dvd/sound_mux.h"

namespace tamomakemenu {

namespace {

// Whether the library can write straight into a direct output: nothing is
// added and the output's own name tells the container.
bool WrittenInPlace(const Options& options) { return !options.WantsSound() && !options.dvd && options.format.empty(); }

}  // namespace

// With sound, two files lie in the same folder, the render as "menu" and the muxed one as
// "menu-with-sound", so the names must differ.
Delivery::Delivery(const Options& options, const std::string& renderExtension)
    : m_options(options),
      m_renderExtension(renderExtension),
      m_final(options.output, (options.WantsSound() ? "menu-with-sound" : "menu") + renderExtension,
              WrittenInPlace(options) ? StagedFile::WhenDirect::WrittenInPlace : StagedFile::WhenDirect::MadeApart) {}

std::vector<WrittenName> Delivery::Written() const {
    return {{"the output", m_options.output, "choose another output name"}};
}

int Delivery::Prepare(RunFolders& folders, std::ostream& report) {
    try {
        m_final.Prepare(folders);
        // Left empty without sound, which makes RenderPath fall back to the final file's own path
        // and Complete skip the muxing.
        if (m_options.WantsSound()) m_render = m_final.Folder()->PathOf("menu" + m_renderExtension);
    } catch (const std::system_error& error) {
        report << "tamomakemenu: output file '" << m_options.output << "': " << CannotCreate(error.code()) << std::endl;
        return kExitFailure;
    }
    return kExitSuccess;
}

const std::string& Delivery::RenderPath() const { return m_render ? *m_render : m_final.WritePath(); }

int Delivery::Complete(std::ostream& report) {
    // A stop during the render has already been honoured; a first one now
    // abandons the sound and the output.
    const int earlierSignal = PendingInterrupt();
    // When a signal was already pending on entry this stays false for the whole call, so the menu
    // is still completed.
    const auto stopRequested = [earlierSignal] { return earlierSignal == 0 && PendingInterrupt() != 0; };
    if (m_render) {
        try {
            const SoundMuxJob job{*m_render,       m_options.output, "menu" + m_renderExtension, m_final.WritePath(),
                                  m_options.audio, ChosenAudioCodec(m_options)};
            MuxWithSound(job, stopRequested);
        } catch (const std::runtime_error& error) {
            // MuxWithSound throws the same type for a stop and for a failure, so the question is
            // asked again to tell them apart.
            if (stopRequested()) {
                report << "tamomakemenu: stopped while adding the sound; nothing was written" << std::endl;
                return ExitStatusForSignal(PendingInterrupt());
            }
            report << "tamomakemenu: " << m_final.Shown(error.what()) << std::endl;
            return kExitFailure;
        }
    }
    return Direct() ? Commit(report) : kExitSuccess;
}

int Delivery::Commit(std::ostream& report) {
    std::error_code error;
    m_final.Commit(error);
    if (!error) return kExitSuccess;
    if (Direct()) {
        report << "tamomakemenu: output file '" << m_options.output << "': the menu cannot be written to it ("
               << error.message() << ")" << std::endl;
    } else {
        report << "tamomakemenu: output file '" << m_options.output << "': the finished menu cannot be renamed to it ("
               << error.message() << ")" << std::endl;
    }
    return kExitFailure;
}

}  // namespace tamomakemenu
