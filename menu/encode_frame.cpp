// Handing the composed background to the encoder, one output frame at a time.
#include "base/debug_trace.h"
#include "menu/frame_writer.h"
#include "menu/menu_maker.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace tamo {

int CMakeMenu::EncodeFrame(int64_t frameNumber) {
    return CopyForEncoder(frameNumber) != 0 ? SendToEncoder(m_outContext->frame.get()) : 0;
}

int CMakeMenu::CopyForEncoder(int64_t frameNumber) {
    AVFrame* frame = m_outContext->frame.get();
    // The encoder may still hold the previous picture: the copy goes into
    // planes of its own, since the background is painted again next frame.
    if (av_frame_make_writable(frame) < 0) {
        Fail(code::kLoopOutputCopy);
        return 0;
    }
    const uint8_t* background[4] = {m_bkPicture->data[0], m_bkPicture->data[1], m_bkPicture->data[2],
                                    nullptr};
    av_image_copy(frame->data, frame->linesize, background, m_bkPicture->linesize, AV_PIX_FMT_YUV420P,
                  m_outWidth, m_outHeight);
    // Constant frame rate: frame k is shown at k in the encoder's time base.
    frame->pts = frameNumber;
    return 1;
}

int CMakeMenu::SendToEncoder(const AVFrame* frame) {
    switch (EncodeAndWrite(*m_outContext, frame)) {
    case WriteResult::Written:
        return 1;
    case WriteResult::NoPacket:
        Fail(code::kLoopPacketAlloc);
        return 0;
    case WriteResult::EncodeFailed:
        Fail(code::kLoopEncode);
        return 0;
    case WriteResult::WriteFailed:
        break;
    }
    DebugTrace("av_write_frame....err");
    Fail(code::kLoopWriteFrame);
    return 0;
}

}  // namespace tamo
