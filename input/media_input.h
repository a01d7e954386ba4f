// One opened input file: its format context and the decoders opened on its
// streams, closed together.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/av_ptr.h"

namespace tamo {

class MediaInput {
public:
    explicit MediaInput(InputFormatPtr format);
    // For a file whose I/O context was opened before the demuxer: the input
    // owns it and closes it after the format context.
    MediaInput(InputFormatPtr format, IoContextPtr io);
    virtual ~MediaInput();
    MediaInput(const MediaInput&) = delete;
    MediaInput& operator=(const MediaInput&) = delete;

    AVFormatContext* Format() const { return m_format.get(); }
    unsigned StreamCount() const { return m_format->nb_streams; }
    AVMediaType StreamType(unsigned streamIndex) const;

    // The decoder opened on a stream, or null when it has none.
    AVCodecContext* Decoder(unsigned streamIndex) const;
    void SetDecoder(unsigned streamIndex, CodecContextPtr decoder);

    // Reads the next packet; negative at the end of the input or on a read error.
    int ReadPacket(AVPacket* packet);

    // Whether the packet belongs to a video stream that has an open decoder.
    bool IsDecodableVideo(const AVPacket* packet) const;

    // Hands one packet of a decodable video stream to its decoder and takes
    // the picture it completes, if any: 1 a picture, 0 none yet, negative on
    // a decoding error.
    int DecodePacket(const AVPacket* packet, AVFrame* picture);

    // Takes a picture that a decoder completed earlier and still holds (a
    // packet may yield more than one); true when one was taken.
    bool TakeWaitingPicture(AVFrame* picture);

    enum class Step { Picture, NoPicture, DecodeError, EndOfInput };

    // One step of reading video: a waiting picture is taken first; otherwise
    // one packet is read and, when it is a video packet, decoded. Packets of
    // other streams are released undecoded. With a start or a loop set, the
    // pictures before the start are dropped (each as a step without picture)
    // and the end of a looped input leads back to its start picture
    // (input/playback.cpp).
    Step NextVideoStep(AVFrame* picture);

    // Opens the same source again, with its decoders, ready to read from its
    // first picture; null when it cannot.
    using Reopener = std::function<std::unique_ptr<MediaInput>()>;

    // Where the video begins, in microseconds from the start of the input:
    // its first picture is the first one at or after that time, or its last
    // picture when none is. 0 (the default) begins at the first picture.
    void SetStart(int64_t microseconds) noexcept;
    // A looped video begins again at its start picture when it ends.
    void SetLoop(bool loop) noexcept { m_loop = loop; }
    int64_t Start() const { return m_start; }
    bool Loops() const { return m_loop; }
    // How a looped input that cannot seek back gets to its start again.
    void SetReopener(Reopener reopener) { m_reopen = std::move(reopener); }
    // Reaches the start by decoding from the first picture, never by seeking
    // (inputs whose index cannot be trusted).
    void DecodeWithoutSeeking() { m_seekingAllowed = false; }

private:
    Step NextDecodedStep(AVFrame* picture);
    Step NextPlaybackStep(AVFrame* picture);
    Step EndOfPass(AVFrame* picture);
    bool GoToStart(bool rewinding);
    bool SeekToStart();
    bool SeekBefore(int64_t time);
    bool SeekBackFurther();
    bool ReopenAtFirstPicture();
    void FlushDecoders();
    int CompareWithStart(const AVFrame& picture) const;
    bool IsBeforeStart(const AVFrame& picture) const { return CompareWithStart(picture) < 0; }
    bool IsAfterStart(const AVFrame& picture) const { return CompareWithStart(picture) > 0; }
    int64_t InputStartTime() const;

    IoContextPtr m_io;
    InputFormatPtr m_format;
    std::vector<CodecContextPtr> m_decoders;
    // Streams whose decoder was fed since it last had nothing to give.
    std::vector<bool> m_mayHoldPicture;
    PacketPtr m_packet;
    unsigned m_pictureStream = 0;  // the stream of the latest picture taken

    // Playback (input/playback.cpp).
    int64_t m_start = 0;
    bool m_loop = false;
    bool m_seekingAllowed = true;
    Reopener m_reopen;
    bool m_atStart = true;           // reading is positioned at or before the start
    bool m_checkLanding = false;     // the next picture shows where a seek landed
    int64_t m_seekTarget = 0;        // of the latest seek, in microseconds
    int64_t m_seekBack = 0;          // how far before the start that seek went
    bool m_dropping = false;         // pictures before the start are being dropped
    bool m_passGavePicture = false;  // a picture at or after the start came since the last rewind
    FramePtr m_lastDropped;          // the latest picture dropped before the start
    FramePtr m_stillPicture;         // shown for ever by a loop with nothing after its start
};

}  // namespace tamo
