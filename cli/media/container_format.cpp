/*
 * Asks FFmpeg's muxer lookup by short name and by a made-up file name, "menu" plus the extension,
 * which need not exist.
 */
#include "cli/media/container_format.h"

#include <cstring>
#include <sstream>

extern "C" {
#include <libavformat/avformat.h>
}

namespace tamomakemenu {

std::string ExtensionChoosing(const std::string& format) {
    const AVOutputFormat* container = av_guess_format(format.c_str(), nullptr, nullptr);
    // The lookup ignores case, so the exact comparison turns "MP4" away.
    if (container == nullptr || container->extensions == nullptr || format != container->name) return "";
    std::istringstream extensions(container->extensions);
    std::string extension;
    while (std::getline(extensions, extension, ',')) {
        // Several muxers can share an extension, so it counts only if it leads back to this
        // container.
        const std::string name = "menu." + extension;
        if (av_guess_format(nullptr, name.c_str(), nullptr) == container) return "." + extension;
    }
    return "";
}

bool WritesFilesOfItsOwn(const std::string& extension) {
    const std::string name = "menu" + extension;
    const AVOutputFormat* container = av_guess_format(nullptr, name.c_str(), nullptr);
    return container != nullptr && (container->flags & AVFMT_NOFILE) != 0;
}

}  // namespace tamomakemenu
