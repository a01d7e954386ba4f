// Encoding composed pictures and writing the packets they give.
#pragma once

#include "menu/output_context.h"

namespace tamo {

enum class WriteResult { Written, NoPacket, EncodeFailed, WriteFailed };

// Sends frame to the output's encoder (null drains it) and writes every
// packet the encoder returns, time stamps converted to the stream's time base.
WriteResult EncodeAndWrite(OutputContext& output, const AVFrame* frame);

}  // namespace tamo
