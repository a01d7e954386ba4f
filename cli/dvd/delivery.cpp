#include "cli/dvd/delivery.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "cli/exit_status.h"
#include "cli/run/interrupt.h"
#include "cli/dvd/sound_mux.h"

namespace tamomakemenu {

namespace {

std::string Extension(const std::string& path) { return std::filesystem::path(path).extension().string(); }

// The library picks the container by the name: a DVD menu is rendered as a
// DVD program stream whatever the output's own extension.
std::string RenderExtension(const Options& options) { return options.dvd ? ".dvd" : Extension(options.output); }

// What the final name's temporary holds: the muxed file with sound, or the
// library's own file.
std::string FinalTemporary(const Options& options) {
    return TemporaryBeside(options.output,
                           options.WantsSound() ? ".partial" : ".partial-video" + RenderExtension(options));
}

bool RendersApart(const Options& options, bool direct) { return options.WantsSound() || (options.dvd && direct); }

// The library's file when it is not the final one's temporary: beside the
// output, or in the system's folder when the output is a device or a FIFO.
std::optional<std::string> SeparateRenderPath(const Options& options, bool direct) {
    if (!RendersApart(options, direct)) return std::nullopt;
    const std::string suffix = ".partial-video" + RenderExtension(options);
    return direct ? SystemTemporaryName(suffix) : TemporaryBeside(options.output, suffix);
}

// Copies a complete file to an output that is written directly.
void CopyInto(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!in || !out) throw std::runtime_error("output file '" + to + "': the file cannot be opened for writing");
    out << in.rdbuf();
    out.flush();
    if (!out) throw std::runtime_error("output file '" + to + "': the file cannot be written (the disk may be full)");
}

}  // namespace

Delivery::Delivery(const Options& options) : m_options(options), m_final(options.output, FinalTemporary(options)) {
    if (const auto separate = SeparateRenderPath(options, m_final.Direct())) m_render.emplace(*separate);
}

const std::string& Delivery::RenderPath() const { return m_render ? m_render->Path() : m_final.WritePath(); }

std::vector<WrittenName> Delivery::Written() const {
    const std::string hint = "choose another output name";
    std::vector<WrittenName> written = {{"the output", m_options.output, hint}};
    if (!m_final.Direct()) written.push_back({"the temporary file", m_final.Temporary(), hint});
    if (m_render && !m_final.Direct()) written.push_back({"the temporary file", m_render->Path(), hint});
    return written;
}

void Delivery::Claim() {
    m_final.Claim();
    if (m_render) m_render->Claim();
}

int Delivery::Complete(std::ostream& report) {
    if (!m_render) return kExitSuccess;
    // A stop during the render has already been honoured; a first one now
    // abandons the sound and the output.
    const int earlierSignal = PendingInterrupt();
    const auto stopRequested = [earlierSignal] { return earlierSignal == 0 && PendingInterrupt() != 0; };
    try {
        if (m_options.WantsSound()) {
            const SoundMuxJob job{m_render->Path(),  m_options.output, m_final.WritePath(), m_options.dvd.has_value(),
                                  m_options.audio,   ChosenAudioCodec(m_options)};
            MuxWithSound(job, stopRequested);
        } else {
            CopyInto(m_render->Path(), m_final.WritePath());
        }
    } catch (const std::runtime_error& error) {
        if (stopRequested()) {
            report << "tamomakemenu: stopped while adding the sound; nothing was written" << std::endl;
            return ExitStatusForSignal(PendingInterrupt());
        }
        report << "tamomakemenu: " << error.what() << std::endl;
        return kExitFailure;
    }
    return kExitSuccess;
}

int Delivery::Commit(std::ostream& report) {
    std::error_code error;
    m_final.Commit(error);
    if (error) {
        report << "tamomakemenu: output file '" << m_options.output << "': the finished menu cannot be renamed to it ("
               << error.message() << ")" << std::endl;
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace tamomakemenu
