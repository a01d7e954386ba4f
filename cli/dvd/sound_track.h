// The menu's sound: the first audio stream of a file, or silence, resampled
// to 48 kHz stereo, cut or padded with silence to a given number of samples,
// and encoded as DVD players accept it (MP2 or AC-3).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "cli/options.h"

struct AVCodecContext;
struct AVPacket;

namespace tamomakemenu {

constexpr int kSoundRate = 48000;

// The encoded sound's bit rate for the codec.
int64_t SoundBitRate(AudioCodec codec);

// What went wrong with the source or the encoding, in words naming no file.
class SoundError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SoundTrack {
public:
    // sourcePath empty: silence. Throws SoundError when the source or the
    // encoder cannot be opened; EncodeUpTo throws it too, and passes on what
    // `take` throws.
    SoundTrack(const std::string& sourcePath, AudioCodec codec, int64_t totalSamples, bool globalHeader);
    ~SoundTrack();
    SoundTrack(const SoundTrack&) = delete;
    SoundTrack& operator=(const SoundTrack&) = delete;

    // Why the source cannot give a sound track, in words naming no file;
    // empty when it can (it opens, holds sound and that sound decodes).
    static std::string SourceProblem(const std::string& sourcePath);

    const AVCodecContext& Encoder() const;

    // Encodes frames until `untilSample` samples (or the whole track) are
    // encoded; at the end of the track the encoder is drained. Packets carry
    // time stamps in 1/48000 s from 0.
    void EncodeUpTo(int64_t untilSample, const std::function<void(AVPacket&)>& take);
    bool Done() const;
    // Samples encoded so far (the last frame padded with silence).
    int64_t EncodedSamples() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace tamomakemenu
