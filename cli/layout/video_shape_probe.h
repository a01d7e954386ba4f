// The display shape of a video file, read with FFmpeg, for fitting it into
// its rectangle.
#pragma once

#include <optional>
#include <string>

#include "cli/layout/fit.h"

namespace tamomakemenu {

// The display shape of the file's main video stream (its width, height and
// sample aspect ratio as FFmpeg reports them); nothing when unknown.
std::optional<Ratio> ProbeDisplayAspect(const std::string& path);

}  // namespace tamomakemenu
