#include "input/clip_graph.h"

#include <algorithm>

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/mathematics.h>
}

#include "input/file_url.h"

namespace tamo {

namespace {

const AVRational kMicroseconds{1, AV_TIME_BASE};

std::string FrameRateText(AVRational rate) {
    return std::to_string(rate.num) + "/" + std::to_string(rate.den);
}

// The movie source's own options; they are parsed once more as one filter's
// arguments, so the caller quotes the result again. The source is opened as
// every input is: the file protocol only, the name as it stands.
std::string MovieArguments(const SourceClip& clip) {
    // One decoding thread, as every input of the library has: left at 0 the
    // source decodes on a thread per core, however few threads the menu asked for.
    return "filename=" + QuoteFilterText(FileUrl(clip.path)) + ":streams=" + (clip.withAudio ? "dv+da" : "dv") +
           ":dec_threads=1:format_opts=" + QuoteFilterText("protocol_whitelist=file:pattern_type=none");
}

// The movie source ends its stream at the time stamp of its last picture, and
// fps shows no picture at or past the end, however it rounds it (eof_action):
// the last picture would never be shown, and a one-picture source would give
// none. setpts evaluates its expression for the end of the stream too, with no
// position in the file (POS) and a time stamp no later than the last picture's
// (PREV_INPTS); a picture meets both only with no position and a time stamp out
// of order. There the end is moved past the last picture by the mean spacing of
// the source's pictures, at least one clip picture, rounded up to a whole step
// of the source's time base, so that fps gives the last picture its time as it
// does the others. The frame rate the source declares is not used: it may be
// unknown (0/0) or far from its pictures' spacing.
std::string EndAfterLastPicture() {
    const std::string atEnd = "isnan(POS)*lte(PTS,PREV_INPTS)";
    const std::string meanSpacing = "if(gt(N,1),(PREV_INPTS-STARTPTS)/(N-1))";
    const std::string onePicture = FrameRateText(av_inv_q(kClipFrameRate)) + "/TB";
    return "setpts=expr=" + QuoteFilterText("if(" + atEnd + ",PREV_INPTS+ceil(max(" + meanSpacing + "," +
                                            onePicture + ")),PTS)");
}

std::string VideoChain(const SourceClip& clip) {
    std::string chain = EndAfterLastPicture() + ",fps=fps=" + FrameRateText(kClipFrameRate);
    if (clip.frameCount > 0) {
        chain += ",tpad=stop=-1:stop_mode=clone,trim=end_frame=" + std::to_string(clip.frameCount);
    }
    return chain;
}

}  // namespace

int64_t ClipFrameCount(int64_t sourceDuration) {
    const int64_t frames = av_rescale_q(sourceDuration, kMicroseconds, av_inv_q(kClipFrameRate));
    return std::max<int64_t>(frames, 1);
}

int64_t ClipDuration(int64_t frameCount) {
    return av_rescale_q(frameCount, av_inv_q(kClipFrameRate), kMicroseconds);
}

std::string QuoteFilterText(std::string_view text) {
    // Inside single quotes every character stands for itself; a single quote
    // is closed over, escaped and reopened.
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

std::string SourceClipGraph(const SourceClip& clip) {
    const std::string movie = "movie=" + QuoteFilterText(MovieArguments(clip));
    if (!clip.withAudio) return movie + "," + VideoChain(clip) + "[out0]";
    return movie + "[video][out1];[video]" + VideoChain(clip) + "[out0]";
}

std::string ErrorClipGraph() { return "color=c=black:s=320x240:r=25:d=10,format=pix_fmts=yuv420p[out0]"; }

}  // namespace tamo
