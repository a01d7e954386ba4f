// The decoder's buffer of an MPEG-1 or MPEG-2 video stream, replayed: every
// coded picture is taken out of a buffer of the size the sequence header
// gives (or of a size given, that of the decoder the stream is made for),
// filled at the rate the header gives, at the picture's decoding time. Also
// what a joined stream must keep: every sequence header the same, and each
// GOP's time code the number of pictures before it, its marker bit set.
#pragma once

#include <cstdint>
#include <string>

namespace tamo::test {

struct DecoderBufferReport {
    bool read = false;             // a video stream with a sequence header was found
    int64_t maxRate = 0;           // bit/s, from the sequence header (and extension)
    int64_t bufferBits = 0;        // from the sequence header (and extension)
    int64_t replayedBits = 0;      // the buffer replayed: bufferBits unless another was given
    bool variableRate = false;     // every picture's vbv_delay is 0xFFFF
    int pictures = 0;
    int gops = 0;
    int underflows = 0;            // pictures not wholly in the buffer when taken out
    int overflows = 0;             // constant rate only: more bits arrived than fit
    int firstUnderflow = -1;       // decoding order
    int64_t largestPictureBits = 0;
    int64_t leastMarginBits = -1;  // least bits left in the buffer after taking a picture out
    int timesFull = 0;             // variable rate: the buffer was full and stopped filling
    bool sequenceHeadersAlike = true;
    int timeCodeMismatches = 0;    // GOPs whose time code is not the pictures before them
    int badMarkers = 0;            // GOP headers whose time code lacks its marker bit
    int brokenLinks = 0;
    std::string message;           // what went wrong reading, if anything

    bool Passed() const {
        return read && underflows == 0 && overflows == 0 && sequenceHeadersAlike && timeCodeMismatches == 0 &&
               badMarkers == 0 && brokenLinks == 0;
    }
    std::string Summary() const;
};

// replayedBufferBits 0: the buffer the stream declares.
DecoderBufferReport CheckDecoderBuffer(const std::string& path, int64_t replayedBufferBits = 0);

// For a stream that declares no buffer of its own (FFmpeg's MPEG-4 Part 2
// writes none): its packets, in the order the file holds them, one a frame's
// time at the stream's rate, taken out of a buffer of bufferBits filled at
// maxRate until full, as a variable-rate decoder's buffer is.
DecoderBufferReport ReplayPacketSizes(const std::string& path, int64_t bufferBits, int64_t maxRate);

}  // namespace tamo::test
