// Opening the decoder of one stream of an input.
#pragma once

#include "input/media_input.h"

namespace tamo {

enum class DecoderOpen { Opened, NotFound, Failed };

// Finds the decoder of the stream's codec (or takes the one given) and opens
// it on the stream's parameters; on success the input owns it.
DecoderOpen OpenStreamDecoder(MediaInput& input, unsigned streamIndex, const AVCodec* codec = nullptr);

}  // namespace tamo
