/*
 * Makes one disc title in two steps. The clip's pictures are first encoded into the scratch file
 * at `videoPath`, then that file is muxed with the clip's sound into `writePath`. Both steps get
 * the same `stopRequested`, and a failure in either leaves as an exception.
 */
#include "cli/disc/title.h"

#include <stdexcept>

#include "cli/disc/title_video.h"
#include "cli/dvd/sound_mux.h"
#include "cli/dvd/sound_track.h"
#include "cli/layout/video_shape_probe.h"
#include "cli/media/local_media_file.h"

namespace tamomakemenu {

namespace {

// A clip that cannot be opened counts as having no sound; MakeTitle asks only after the encode has
// opened the same clip.
bool HoldsSound(const std::string& path) {
    const tamo::InputFormatPtr input = OpenMediaFile(path);
    if (input == nullptr) return false;
    for (unsigned index = 0; index < input->nb_streams; ++index) {
        if (input->streams[index]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) return true;
    }
    return false;
}

}  // namespace

TitleShape TitleShapeOf(const std::string& clipPath, const TitleFormat& format) {
    return ShapeTitle(format.picture, ProbeDisplayAspect(clipPath));
}

int64_t MakeTitle(const TitleJob& job, const std::function<bool()>& stopRequested) {
    const TitleVideoJob video{job.clipPath,  job.clipName, job.videoPath,        job.format,
                              job.shape, job.threads,  job.videoBitRate};
    const int64_t frames = EncodeTitleVideo(video, stopRequested);
    // A clip whose sound is there but unusable says why, rather than
    // making a silent title unasked.
    const std::string sound = HoldsSound(job.clipPath) ? job.clipPath : "";
    // An empty path skips the check and goes on to the mux as it is.
    if (!sound.empty()) {
        const std::string problem = SoundTrack::SourceProblem(sound);
        if (!problem.empty()) throw std::runtime_error(job.clipName + ": its sound: " + problem);
    }
    const SoundMuxJob mux{job.videoPath, job.clipName + "'s title", "title.dvd", job.writePath, sound, job.codec};
    MuxWithSound(mux, stopRequested);
    return frames;
}

}  // namespace tamomakemenu
