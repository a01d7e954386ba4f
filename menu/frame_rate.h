// The output frame rate: the menu's rate as a rational, and the encoder's
// supported rate nearest to it.
#pragma once

extern "C" {
#include <libavutil/rational.h>
}

namespace tamo {

// Formats fps with "%2.3f" and parses the text as a video rate. Returns the
// parser's result: negative when it rejects the text (0.0004 gives "0.000").
int ParseMenuFrameRate(float fps, AVRational* rate);

// Among the rates of list (ended by an entry whose denominator is 0), the one
// nearest to rate; of equally near entries the earliest. False when the list
// is empty or no entry is nearer than 2147483647/1.
bool NearestListedRate(AVRational rate, const AVRational* list, AVRational* chosen);

}  // namespace tamo
