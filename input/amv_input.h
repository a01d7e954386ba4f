// AMV files of portable players: a RIFF "AMV " file laid out like AVI, read
// with the AVI demuxer; its length comes from its own header.
#pragma once

#include <cstdint>

#include "input/media_input.h"
#include "base/result_codes.h"

namespace tamo {

// Length in whole seconds from bytes 84 (seconds), 85 (minutes) and 86-87
// (hours, little-endian) of the header; 0 when the header cannot be read.
int32_t ReadAmvDuration(const char* path);

// Opens path into the allocated context with the AVI demuxer forced (no
// probing). The file is opened first, so that a file that cannot be opened
// (kAmvOpenFile), missing memory (kAmvPrivateData) and a header the demuxer
// cannot read (kAmvReadHeader) stay apart. The allocated context is consumed
// either way; 0 on success, with input holding the opened file.
ResultCode OpenAmvInput(AVFormatContext* allocated, const char* path, AVDictionary** options,
                        std::unique_ptr<MediaInput>& input);

// Replaces the input's duration by the header's length and clears the
// end-of-file flag of its I/O.
void ApplyAmvDuration(AVFormatContext* format, const char* path);

enum class AmvDecoderSetUp { Opened, NoDecoder, OpenFailed };

// Opens the AMV video decoder on a stream; NoDecoder when FFmpeg has none.
AmvDecoderSetUp SetUpAmvVideoDecoder(MediaInput& input, unsigned streamIndex);

// Opens the AMV IMA ADPCM decoder on a stream. Its result does not matter:
// audio is never decoded, and a stream without decoder is simply skipped.
void SetUpAmvAudioDecoder(MediaInput& input, unsigned streamIndex);

}  // namespace tamo
