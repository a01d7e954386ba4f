/*
 * Moves packets from the demuxer through each video stream's decoder into the caller's frame. The
 * decoder table and m_mayHoldPicture are both indexed by stream; the flag marks decoders worth
 * asking again before another packet is read. NextVideoStep ties this together: waiting pictures
 * first, then one packet, then at the end of the input a single drain. Callers that use the
 * smaller methods directly have to keep the same order.
 */
#include "input/media_input.h"

namespace tamo {

// The format must not be null: the tables are sized from its stream count. This works because
// m_format is declared before them and so is initialised first.
MediaInput::MediaInput(InputFormatPtr format)
    : m_format(std::move(format)),
      m_decoders(m_format->nb_streams),
      m_mayHoldPicture(m_format->nb_streams, false),
      m_packet(av_packet_alloc()) {}

MediaInput::MediaInput(InputFormatPtr format, IoContextPtr io) : MediaInput(std::move(format)) {
    m_io = std::move(io);
}

MediaInput::~MediaInput() {
    // Decoders go before the format context whose streams they were opened
    // on, and the format context before an I/O context it was given.
    m_decoders.clear();
    m_format.reset();
    m_io.reset();
}

IoContextPtr MediaInput::CloseKeepingFile() {
    m_decoders.clear();
    m_format.reset();
    return std::move(m_io);
}

AVMediaType MediaInput::StreamType(unsigned streamIndex) const {
    if (streamIndex >= m_format->nb_streams) return AVMEDIA_TYPE_UNKNOWN;
    return m_format->streams[streamIndex]->codecpar->codec_type;
}

AVCodecContext* MediaInput::Decoder(unsigned streamIndex) const {
    return streamIndex < m_decoders.size() ? m_decoders[streamIndex].get() : nullptr;
}

void MediaInput::SetDecoder(unsigned streamIndex, CodecContextPtr decoder) {
    // A demuxer may add streams while reading; keep the tables as long as the stream list.
    if (m_decoders.size() < m_format->nb_streams) {
        m_decoders.resize(m_format->nb_streams);
        m_mayHoldPicture.resize(m_format->nb_streams, false);
    }
    // A decoder for an index past the stream list is not stored and is freed with the parameter.
    if (streamIndex < m_decoders.size()) m_decoders[streamIndex] = std::move(decoder);
}

int MediaInput::ReadPacket(AVPacket* packet) {
    // The packet of NextVideoStep may have failed to allocate.
    if (packet == nullptr) return AVERROR(ENOMEM);
    return av_read_frame(m_format.get(), packet);
}

bool MediaInput::IsDecodableVideo(const AVPacket* packet) const {
    const unsigned index = static_cast<unsigned>(packet->stream_index);
    return StreamType(index) == AVMEDIA_TYPE_VIDEO && Decoder(index) != nullptr;
}

int MediaInput::DecodePacket(const AVPacket* packet, AVFrame* picture) {
    const unsigned index = static_cast<unsigned>(packet->stream_index);
    AVCodecContext* decoder = Decoder(index);
    if (decoder == nullptr) return AVERROR(EINVAL);
    m_pictureStream = index;
    const int sent = avcodec_send_packet(decoder, packet);
    // EAGAIN means the decoder wants its finished pictures taken before it accepts more input, so
    // it is not an error and the receive below goes ahead.
    if (sent < 0 && sent != AVERROR(EAGAIN)) return sent;
    m_mayHoldPicture[index] = true;
    const int received = avcodec_receive_frame(decoder, picture);
    if (received == AVERROR(EAGAIN)) {
        m_mayHoldPicture[index] = false;
        return 0;
    }
    if (received < 0) {
        m_mayHoldPicture[index] = false;
        return received;
    }
    // The flag stays set after a picture, since the same packet may have completed another one for
    // TakeWaitingPicture.
    return 1;
}

bool MediaInput::TakeWaitingPicture(AVFrame* picture) {
    for (size_t index = 0; index < m_mayHoldPicture.size(); ++index) {
        if (!m_mayHoldPicture[index]) continue;
        if (avcodec_receive_frame(m_decoders[index].get(), picture) >= 0) {
            m_pictureStream = static_cast<unsigned>(index);
            return true;
        }
        // Whatever the reason for giving nothing, the stream is not asked again until it is fed or
        // drained.
        m_mayHoldPicture[index] = false;
    }
    return false;
}

bool MediaInput::DrainDecoders() {
    if (m_drained) return false;
    m_drained = true;
    for (size_t index = 0; index < m_decoders.size(); ++index) {
        if (!m_decoders[index] || StreamType(static_cast<unsigned>(index)) != AVMEDIA_TYPE_VIDEO) continue;
        // A null packet puts the decoder into draining mode: it gives up its delayed pictures and
        // takes no further packets until it is flushed.
        if (avcodec_send_packet(m_decoders[index].get(), nullptr) >= 0) m_mayHoldPicture[index] = true;
    }
    return true;
}

MediaInput::Step MediaInput::NextVideoStep(AVFrame* picture) {
    if (m_start == 0 && !m_loop) return NextDecodedStep(picture);
    return NextPlaybackStep(picture);
}

MediaInput::Step MediaInput::NextDecodedStep(AVFrame* picture) {
    if (TakeWaitingPicture(picture)) return Step::Picture;
    // A read error ends the input just as its end does. With two pictures held back, this call
    // drains and gives the first, the next call takes the second as a waiting picture, and the one
    // after finds the drain done and returns EndOfInput.
    if (ReadPacket(m_packet.get()) < 0) {
        // Every picture of the input counts, the last ones held back too.
        if (DrainDecoders() && TakeWaitingPicture(picture)) return Step::Picture;
        return Step::EndOfInput;
    }
    Step step = Step::NoPicture;
    if (IsDecodableVideo(m_packet.get())) {
        const int decoded = DecodePacket(m_packet.get(), picture);
        step = decoded > 0 ? Step::Picture : decoded < 0 ? Step::DecodeError : Step::NoPicture;
    }
    av_packet_unref(m_packet.get());
    return step;
}

}  // namespace tamo
