// One opened input file: its format context and the decoders opened on its
// streams, closed together.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/av_ptr.h"
#include "input/held_script.h"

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

    // Keeps the script the input is read through, held as its own, for as
    // long as the input lives.
    void KeepScript(HeldScript script) { m_script = std::move(script); }

    // Closes the decoders and the format context and hands back the I/O
    // context the input was given, still open; the input is of no use after.
    IoContextPtr CloseKeepingFile();
    unsigned StreamCount() const { return m_format->nb_streams; }
    AVMediaType StreamType(unsigned streamIndex) const;

    // The decoder opened on a stream, or null when it has none.
    AVCodecContext* Decoder(unsigned streamIndex) const;
    void SetDecoder(unsigned streamIndex, CodecContextPtr decoder);

    // Reads the next packet; negative at the end of the input or on a read
    // error, after which DrainDecoders gives what the decoders still hold.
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

    // At the end of the input: tells every video decoder that no packet
    // follows, so that TakeWaitingPicture then gives the pictures they held
    // back (B-frames, reordering). False when this was done already since
    // the decoders last started afresh.
    bool DrainDecoders();

    // LoopBroken: a looped input ended and cannot begin again.
    enum class Step { Picture, NoPicture, DecodeError, EndOfInput, LoopBroken };

    // One step of reading video: a waiting picture is taken first; otherwise
    // one packet is read and, when it is a video packet, decoded. Packets of
    // other streams are released undecoded. With a start or a loop set, the
    // pictures before the start are dropped (each as a step without picture)
    // and the end of a looped input leads back to its start picture
    // (input/playback.cpp).
    Step NextVideoStep(AVFrame* picture);

    // Opens the same source again, with its decoders, ready to read from its
    // first picture; null when it cannot. openFile is the file the input has
    // open, back at its beginning, or null where the input has none of its
    // own: the new input reads it rather than the file's name, which may by
    // now name another file or none; it takes the file only on success.
    using Reopener = std::function<std::unique_ptr<MediaInput>(IoContextPtr& openFile)>;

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
    IoContextPtr TakeOpenFile();
    bool ReadFromFirstPicture();
    void GiveTimeIfMissing(AVFrame& picture);
    void FlushDecoders();
    int CompareWithStart(const AVFrame& picture) const;
    bool IsBeforeStart(const AVFrame& picture) const { return CompareWithStart(picture) < 0; }
    bool IsAfterStart(const AVFrame& picture) const { return CompareWithStart(picture) > 0; }
    int64_t InputStartTime() const;

    HeldScript m_script;  // removed after everything that reads it is closed
    IoContextPtr m_io;
    InputFormatPtr m_format;
    std::vector<CodecContextPtr> m_decoders;
    // Streams whose decoder was fed since it last had nothing to give.
    std::vector<bool> m_mayHoldPicture;
    PacketPtr m_packet;
    unsigned m_pictureStream = 0;  // the stream of the latest picture taken
    bool m_drained = false;        // the decoders were told the input ended

    // Playback (input/playback.cpp).
    int64_t m_start = 0;
    bool m_loop = false;
    bool m_seekingAllowed = true;
    Reopener m_reopen;
    bool m_atStart = true;           // reading is positioned at or before the start
    bool m_checkLanding = false;     // the next picture shows where a seek landed
    bool m_readingFromFirstPicture = true;  // no seek since the input was opened
    int64_t m_lastPictureTime = AV_NOPTS_VALUE;  // of the latest picture, in its stream's time base
    unsigned m_lastPictureStream = 0;
    int64_t m_seekTarget = 0;        // of the latest seek, in microseconds
    int64_t m_seekBack = 0;          // how far before the start that seek went
    bool m_dropping = false;         // pictures before the start are being dropped
    bool m_passGavePicture = false;  // a picture at or after the start came since the last rewind
    bool m_rewound = false;          // a loop went back to its start at least once
    FramePtr m_lastDropped;          // the latest picture dropped before the start
    FramePtr m_stillPicture;         // shown for ever by a loop with nothing after its start
};

}  // namespace tamo
