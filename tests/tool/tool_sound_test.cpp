// The menu's sound against the source it was made from, sample by sample:
// a source whose rate, channels or sample format change midway keeps every
// sample of each part, each part in its place.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/av_ptr.h"
#include "support/test_support.h"
#include "tool_process.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace {

using tamo::test::TempDir;

constexpr int kRate = 48000;

struct ResamplerFreer {
    void operator()(SwrContext* resampler) const { swr_free(&resampler); }
};
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerFreer>;

// Every frame of the file's first sound, decoded, converted to 48 kHz mono:
// each stretch of frames of one rate, layout and format by a resampler of its
// own, which gives what it still holds at the stretch's end. Empty when the
// file cannot be read.
std::vector<float> ReferenceSound(const std::string& path) {
    std::vector<float> samples;
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) return samples;
    tamo::InputFormatPtr input(opened);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) return samples;
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0) return samples;
    tamo::CodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), input->streams[stream]->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        return samples;
    }
    ResamplerPtr resampler;
    AVChannelLayout layout{};
    int rate = 0, format = -1;
    const auto take = [&](const uint8_t** planes, int count) {
        std::vector<float> out(static_cast<size_t>(swr_get_out_samples(resampler.get(), count)) + 1);
        uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(out.data())};
        const int made = swr_convert(resampler.get(), outPlanes, static_cast<int>(out.size()), planes, count);
        if (made > 0) samples.insert(samples.end(), out.begin(), out.begin() + made);
    };
    tamo::PacketPtr packet(av_packet_alloc());
    tamo::FramePtr frame(av_frame_alloc());
    bool more = true;
    while (more) {
        more = av_read_frame(input.get(), packet.get()) >= 0;
        if (more && packet->stream_index != stream) {
            av_packet_unref(packet.get());
            continue;
        }
        avcodec_send_packet(decoder.get(), more ? packet.get() : nullptr);
        av_packet_unref(packet.get());
        while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            AVChannelLayout frameLayout{};
            if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
                av_channel_layout_default(&frameLayout, frame->ch_layout.nb_channels);
            } else {
                av_channel_layout_copy(&frameLayout, &frame->ch_layout);
            }
            if (!resampler || frame->sample_rate != rate || frame->format != format ||
                av_channel_layout_compare(&frameLayout, &layout) != 0) {
                if (resampler) take(nullptr, 0);
                av_channel_layout_uninit(&layout);
                av_channel_layout_copy(&layout, &frameLayout);
                rate = frame->sample_rate;
                format = frame->format;
                SwrContext* made = nullptr;
                AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
                swr_alloc_set_opts2(&made, &mono, AV_SAMPLE_FMT_FLT, kRate, &layout,
                                    static_cast<AVSampleFormat>(format), rate, 0, nullptr);
                resampler.reset(made);
                if (!resampler || swr_init(resampler.get()) < 0) return {};
            }
            av_channel_layout_uninit(&frameLayout);
            take(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            av_frame_unref(frame.get());
        }
    }
    if (resampler) take(nullptr, 0);
    av_channel_layout_uninit(&layout);
    return samples;
}

// The menu's sound, decoded back to 48 kHz mono by the ffmpeg command.
std::vector<float> MenuSound(const std::string& menu) {
    const std::string bytes =
        tamo::test::Output("ffmpeg -v error -i '" + menu + "' -map 0:a:0 -ac 1 -ar 48000 -f f32le -");
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

struct Match {
    int lag = 0;             // menu sample = reference sample + lag
    double likeness = -1.0;  // normalised correlation at that lag
};

// Where the reference's samples from `at` on, for a tenth of a second, lie
// in the menu's sound: the lag (within a codec's delay) that matches best.
Match Locate(const std::vector<float>& menu, const std::vector<float>& reference, size_t at) {
    constexpr int kWindow = kRate / 10;
    constexpr int kFarthest = 2048;
    Match best;
    for (int lag = -kFarthest; lag <= kFarthest; ++lag) {
        if (static_cast<long long>(at) + lag < 0 || at + lag + kWindow > menu.size() || at + kWindow > reference.size()) {
            continue;
        }
        double both = 0, menuEnergy = 0, referenceEnergy = 0;
        for (size_t i = at; i < at + kWindow; ++i) {
            const double m = menu[i + lag], r = reference[i];
            both += m * r;
            menuEnergy += m * m;
            referenceEnergy += r * r;
        }
        const double likeness = both / (std::sqrt(menuEnergy * referenceEnergy) + 1e-12);
        if (likeness > best.likeness) best = {lag, likeness};
    }
    return best;
}

// Noise for two seconds, then other noise, each part encoded on its own with
// its own settings, the parts joined byte by byte; or, with parts named,
// written to files of that name and their packets copied one after the
// other into the file `name` (for a container that cannot be joined so).
std::string TwoPartNoise(const TempDir& dir, const std::string& name, const std::string& first,
                         const std::string& second, const std::string& parts = "") {
    const std::string noise = "-f lavfi -i anoisesrc=d=2:c=pink:a=0.3:r=48000:seed=";
    const std::string partName = parts.empty() ? name : parts;
    EXPECT_TRUE(tamo::test::Ffmpeg(noise + "1 " + first + " " + dir.File("part1-" + partName)));
    EXPECT_TRUE(tamo::test::Ffmpeg(noise + "2 " + second + " " + dir.File("part2-" + partName)));
    if (parts.empty()) {
        tamo::test::WriteFileBytes(dir.File(name), tamo::test::ReadFileBytes(dir.File("part1-" + partName)) +
                                                       tamo::test::ReadFileBytes(dir.File("part2-" + partName)));
    } else {
        const std::string list = dir.File("parts-" + name + ".txt");
        tamo::test::WriteFileBytes(list, "file '" + dir.File("part1-" + partName) + "'\nfile '" +
                                             dir.File("part2-" + partName) + "'\n");
        EXPECT_TRUE(tamo::test::Ffmpeg("-f concat -safe 0 -i " + list + " -c copy " + dir.File(name)));
    }
    return dir.File(name);
}

// After the change the sound lies where it lay before it: every sample the
// first part's resampler still held at the change is in the menu (a lost
// one would put the rest of the sound early by as much).
TEST(ToolSound, ASoundThatChangesMidwayKeepsEverySampleOfBothParts) {
    TempDir dir;
    ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i color=c=blue:s=64x48 -frames:v 1 " + dir.File("bg.png")));
    ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i testsrc=s=64x48:r=25:d=4 -c:v mpeg4 " + dir.File("clip.mp4")));
    struct Case {
        const char* name;
        const char* file;
        const char* first;
        const char* second;
        const char* codec;  // of the menu's sound
        const char* parts = "";  // the parts' own files, whose packets are joined
    };
    const Case cases[] = {
        {"MP2 at 22.05 kHz, then at 48 kHz", "noise.mp2", "-ar 22050 -c:a mp2", "-ar 48000 -c:a mp2", "ac3"},
        {"MP2 in MPEG-TS at 44.1 kHz, stereo, then mono", "noise.ts", "-ar 44100 -ac 2 -c:a mp2 -f mpegts",
         "-ar 44100 -ac 1 -c:a mp2 -f mpegts", "mp2"},
        {"AAC in ADTS at 32 kHz, then at 8 kHz", "noise.aac", "-ar 32000 -c:a aac", "-ar 8000 -c:a aac", "ac3"},
        // The decoder gives each block in the format it was stored in: only
        // the sample format changes.
        {"WavPack in Matroska, 16-bit, then floating point", "noise.mka", "-c:a wavpack -sample_fmt s16p",
         "-c:a wavpack -sample_fmt fltp", "mp2", "noise.wv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = TwoPartNoise(dir, c.file, c.first, c.second, c.parts);
        const std::string menu = dir.File(std::string("menu-") + c.file + ".mpg");
        const tamo::test::ToolResult result =
            tamo::test::RunTool({"-q", "-b", dir.File("bg.png"), "-o", menu, "-s", "64x48", "--grid", "1x1", "-t", "4",
                                 "--audio", source, "--audio-codec", c.codec, dir.File("clip.mp4")},
                                dir.File("stdout.txt"));
        ASSERT_TRUE(result.exited && result.status == 0) << result.err;
        const std::vector<float> reference = ReferenceSound(source);
        const std::vector<float> sound = MenuSound(menu);
        ASSERT_GT(reference.size(), 3u * kRate);
        ASSERT_GT(sound.size(), 3u * kRate);
        // A tenth of a second in the middle of each part.
        const Match before = Locate(sound, reference, kRate);
        const Match after = Locate(sound, reference, 3 * kRate);
        EXPECT_GT(before.likeness, 0.9) << "before the change";
        EXPECT_GT(after.likeness, 0.9) << "after the change";
        EXPECT_NEAR(after.lag, before.lag, 2) << "the sound after the change moved by " << after.lag - before.lag
                                              << " samples";
    }
}

// A source that ends before the menu does, at a rate other than 48 kHz: its
// last samples, which the resampler gives only when asked for what it still
// holds, are in the menu where the source ends, and the sound still lasts
// the menu's length.
TEST(ToolSound, ASoundThatEndsEarlyKeepsItsLastSamples) {
    TempDir dir;
    ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i color=c=blue:s=64x48 -frames:v 1 " + dir.File("bg.png")));
    ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i testsrc=s=64x48:r=25:d=4 -c:v mpeg4 " + dir.File("clip.mp4")));
    for (const int rate : {44100, 22050}) {
        const std::string name = "noise" + std::to_string(rate);
        SCOPED_TRACE(name);
        const std::string source = dir.File(name + ".wav");
        ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i anoisesrc=d=2:c=pink:a=0.3:r=" + std::to_string(rate) +
                                       ":seed=3 " + source));
        const std::string menu = dir.File(name + ".mpg");
        const tamo::test::ToolResult result =
            tamo::test::RunTool({"-q", "-b", dir.File("bg.png"), "-o", menu, "-s", "64x48", "--grid", "1x1", "-t", "3",
                                 "--audio", source, "--audio-codec", "mp2", dir.File("clip.mp4")},
                                dir.File("stdout.txt"));
        ASSERT_TRUE(result.exited && result.status == 0) << result.err;
        const std::vector<float> reference = ReferenceSound(source);
        const std::vector<float> sound = MenuSound(menu);
        ASSERT_GT(reference.size(), static_cast<size_t>(kRate));
        // The menu's 76 frames at 25 per second, to within one MP2 frame.
        EXPECT_NEAR(static_cast<double>(sound.size()), 76.0 / 25 * kRate, 1152.0);
        // Placed by the tenth of a second that ends 10 ms before the source's end.
        const Match end = Locate(sound, reference, reference.size() - kRate / 10 - kRate / 100);
        ASSERT_GT(end.likeness, 0.9);
        // The source's last half millisecond, where it lies in the menu.
        constexpr size_t kTail = kRate / 2000;
        double referenceEnergy = 0, difference = 0;
        for (size_t i = reference.size() - kTail; i < reference.size(); ++i) {
            const double m = sound[i + end.lag], r = reference[i];
            referenceEnergy += r * r;
            difference += (m - r) * (m - r);
        }
        EXPECT_LT(difference, referenceEnergy * 0.25) << "the source's last samples are not in the menu";
    }
}

// Root mean square of the samples in [from, to).
double Loudness(const std::vector<float>& samples, size_t from, size_t to) {
    double energy = 0;
    for (size_t i = from; i < to; ++i) energy += static_cast<double>(samples[i]) * samples[i];
    return to > from ? std::sqrt(energy / static_cast<double>(to - from)) : 0.0;
}

// A sound longer than the menu: its last frame, which the menu's end cuts
// midway (29 frames at 25 per second are 55680 samples, 48 1/3 MP2 frames
// and 36 1/4 AC-3 frames), is silent past that end, not the source's sound
// for the rest of the frame.
TEST(ToolSound, ASoundLongerThanTheMenuIsSilentPastTheMenusEnd) {
    TempDir dir;
    ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i color=c=blue:s=64x48 -frames:v 1 " + dir.File("bg.png")));
    ASSERT_TRUE(
        tamo::test::Ffmpeg("-f lavfi -i testsrc=s=64x48:r=25 -frames:v 29 -c:v mpeg4 " + dir.File("clip.mp4")));
    const std::string tone = dir.File("tone.wav");
    ASSERT_TRUE(tamo::test::Ffmpeg("-f lavfi -i sine=f=440:r=48000:d=3 -af volume=4 " + tone));
    // Past either decoder's delay (481 samples in MP2's filter bank, 256 in
    // AC-3's) and the fade of the cut.
    constexpr size_t kDelay = 576;
    for (const char* codec : {"mp2", "ac3"}) {
        SCOPED_TRACE(codec);
        const std::string menu = dir.File(std::string("menu-") + codec + ".mpg");
        const tamo::test::ToolResult result =
            tamo::test::RunTool({"-q", "-b", dir.File("bg.png"), "-o", menu, "-s", "64x48", "--grid", "1x1", "--audio",
                                 tone, "--audio-codec", codec, dir.File("clip.mp4")},
                                dir.File("stdout.txt"));
        ASSERT_TRUE(result.exited && result.status == 0) << result.err;
        const int frames = std::stoi(tamo::test::Output("ffprobe -v error -select_streams v:0 -count_frames "
                                                        "-show_entries stream=nb_read_frames -of csv=p=0 " +
                                                        menu));
        ASSERT_EQ(frames, 29);
        const size_t end = static_cast<size_t>(frames) * kRate / 25;
        const std::vector<float> sound = MenuSound(menu);
        // The track ends with its last frame, the menu's end within it.
        ASSERT_GE(sound.size(), end + kDelay + 128);
        ASSERT_LT(sound.size(), end + 1536 + 1);
        // The tone (0.35 RMS) up to the end, silence after it.
        EXPECT_GT(Loudness(sound, end - kRate / 10, end), 0.3) << "the tone is missing before the menu's end";
        EXPECT_LT(Loudness(sound, end + kDelay, sound.size()), 0.01)
            << "the source's sound goes on past the menu's end";
    }
}

}  // namespace
