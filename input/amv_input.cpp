/*
 * Reads AMV files by pairing FFmpeg's AVI demuxer with a length and decoders chosen here.
 * OpenAmvInput comes first and yields the MediaInput that owns both the format context and its
 * I/O; the duration and decoder functions then work on that input. The length is read through a
 * file handle of its own, so the demuxer's position does not move.
 */
#include "input/amv_input.h"

#include "input/file_url.h"
#include "input/input_file_open.h"
#include "input/stream_decoder.h"
#include "platform/platform.h"

namespace tamo {

namespace {

constexpr size_t kAmvHeaderSize = 304;
constexpr size_t kLengthOffset = 84;
constexpr int64_t kMicrosecondsPerSecond = 1000000;

}  // namespace

int32_t ReadAmvDuration(const char* path) {
    if (path == nullptr) return 0;
    platform::File file = platform::OpenFileForReading(path);
    if (!file.IsOpen()) return 0;
    const int64_t size = file.Size();
    // Only the low 32 bits of the size count, as the header's reader sees them.
    if (size < 0 || static_cast<uint32_t>(size) < kAmvHeaderSize) return 0;
    unsigned char header[kAmvHeaderSize] = {};
    if (file.Read(header, sizeof header) != static_cast<int64_t>(sizeof header)) return 0;
    const uint32_t seconds = header[kLengthOffset];
    const uint32_t minutes = header[kLengthOffset + 1];
    const uint32_t hours = header[kLengthOffset + 2] | static_cast<uint32_t>(header[kLengthOffset + 3]) << 8;
    // Bytes 5, 2, 1, 0 give 5 + 60 * (2 + 60 * 1) = 3725 seconds. The largest field values give
    // 235941555, which still fits the signed result.
    return static_cast<int32_t>(seconds + 60 * (minutes + 60 * hours));
}

ResultCode OpenAmvInput(AVFormatContext* allocated, const char* path, AVDictionary** options,
                        std::unique_ptr<MediaInput>& input) {
    // Owns the context through the early returns below, until release() hands it to OpenInputFile,
    // which consumes it even on failure.
    InputFormatPtr format(allocated);
    const AVInputFormat* avi = av_find_input_format("avi");
    if (avi == nullptr) return code::kAmvReadHeader;

    Options fileOnly;
    if (!AllowFileProtocolOnly(fileOnly)) return code::kAmvOpenFile;
    AVIOContext* opened = nullptr;
    if (avio_open2(&opened, FileUrl(path).c_str(), AVIO_FLAG_READ, nullptr, fileOnly.Get()) < 0) {
        return code::kAmvOpenFile;
    }
    IoContextPtr io(opened);

    // With pb already set, avformat_open_input reads from this I/O context and does not close it,
    // so io has to outlive the format context.
    format->pb = io.get();
    InputFormatPtr openedFormat;
    const int result = OpenInputFile(format.release(), path, avi, options, openedFormat);
    if (result < 0) return result == AVERROR(ENOMEM) ? code::kAmvPrivateData : code::kAmvReadHeader;
    input = std::make_unique<MediaInput>(std::move(openedFormat), std::move(io));
    return 0;
}

void ApplyAmvDuration(AVFormatContext* format, const char* path) {
    // Widened to 64 bits before multiplying: 3725 seconds become 3725000000 microseconds. An
    // unreadable header makes the duration 0.
    format->duration = static_cast<int64_t>(ReadAmvDuration(path)) * kMicrosecondsPerSecond;
    if (format->pb != nullptr) format->pb->eof_reached = 0;
}

AmvDecoderSetUp SetUpAmvVideoDecoder(MediaInput& input, unsigned streamIndex) {
    const AVCodec* amv = avcodec_find_decoder(AV_CODEC_ID_AMV);
    if (amv == nullptr) return AmvDecoderSetUp::NoDecoder;
    if (OpenStreamDecoder(input, streamIndex, amv) != DecoderOpen::Opened) return AmvDecoderSetUp::OpenFailed;
    input.Decoder(streamIndex)->pix_fmt = AV_PIX_FMT_YUV420P;
    return AmvDecoderSetUp::Opened;
}

void SetUpAmvAudioDecoder(MediaInput& input, unsigned streamIndex) {
    OpenStreamDecoder(input, streamIndex, avcodec_find_decoder(AV_CODEC_ID_ADPCM_IMA_AMV));
}

}  // namespace tamo
