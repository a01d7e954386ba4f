/*
 * Opens the clip and turns its declared duration, counted in AV_TIME_BASE units, into seconds; an
 * unset, zero or negative duration gives none.
 */
#include "cli/disc/clip_length.h"

#include "cli/media/local_media_file.h"

namespace tamomakemenu {

std::optional<double> ClipSeconds(const std::string& path) {
    const tamo::InputFormatPtr input = OpenMediaFile(path);
    if (input == nullptr || input->duration == AV_NOPTS_VALUE || input->duration <= 0) return std::nullopt;
    return static_cast<double>(input->duration) / AV_TIME_BASE;
}

}  // namespace tamomakemenu
