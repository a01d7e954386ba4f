#include "menu/frame_rate.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" {
#include <libavutil/parseutils.h>
}

namespace tamo {

int ParseMenuFrameRate(float fps, AVRational* rate) {
    char text[64];
    std::snprintf(text, sizeof text, "%2.3f", static_cast<double>(fps));
    *rate = AVRational{0, 0};
    return av_parse_video_rate(rate, text);
}

bool NearestListedRate(AVRational rate, const AVRational* list, AVRational* chosen) {
    if (list == nullptr) return false;
    AVRational best{2147483647, 1};
    bool found = false;
    for (const AVRational* entry = list; entry->den != 0; ++entry) {
        const AVRational difference = av_sub_q(rate, *entry);
        const int64_t distance = std::llabs(static_cast<int64_t>(difference.num));
        // Strictly nearer only: an entry as near as the chosen one does not
        // replace it, so the earliest of equals stays.
        if (distance * best.den < static_cast<int64_t>(difference.den) * best.num) {
            best = AVRational{static_cast<int>(distance), difference.den};
            *chosen = *entry;
            found = true;
        }
    }
    return found;
}

}  // namespace tamo
