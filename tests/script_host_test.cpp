// The script host: scripts in the library's one form, opened through
// OpenInputFile, decoded back picture by picture.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "input/clip_graph.h"
#include "input/input_file_open.h"
#include "input/media_file_open.h"
#include "input/media_input.h"
#include "input/script_text.h"
#include "support/test_support.h"

namespace tamo {
namespace {

using test::Ffmpeg;
using test::TempDir;
using test::WriteFileBytes;

// Puts the source in as it is, without escaping, so a test can break the form with a quote or a
// line break in the name. The zero byte is added as a string of its own, since a literal converted
// from const char* would end at it.
std::string ScriptFor(const std::string& source) {
    return "DirectShowSource(\"" + source + "\",fps=29.97,convertfps=true)" + std::string(1, '\0');
}

// Everything a caller can learn from an input opened by OpenInputFile.
struct DecodedClip {
    // Negative when the open failed; the other fields then keep their initial values.
    int openResult = 0;
    int64_t duration = AV_NOPTS_VALUE;  // after avformat_find_stream_info
    std::vector<AVMediaType> streamTypes;
    // DecodeAll must set this before a picture is taken, because TakeFrames inverts it to number
    // the pictures.
    AVRational videoRate{0, 1};
    int width = 0;
    int height = 0;
    std::vector<int64_t> videoPts;  // in frames of videoRate
    std::vector<std::array<int, 3>> centreYuv;
    // Samples per channel, summed over the decoded audio frames.
    int64_t audioSamples = 0;
};

// Holds for 4:2:0 pictures only, whose chroma planes have half the width and height. In a 64x48
// picture the luma sample is at (32, 24) and the chroma samples at (16, 12).
std::array<int, 3> CentreYuv(const AVFrame* picture) {
    const int x = picture->width / 2;
    const int y = picture->height / 2;
    return {picture->data[0][y * picture->linesize[0] + x], picture->data[1][y / 2 * picture->linesize[1] + x / 2],
            picture->data[2][y / 2 * picture->linesize[2] + x / 2]};
}

// Gives null when FFmpeg has no decoder for the stream or the decoder does not open, so DecodeAll
// checks the result before it feeds any packet.
CodecContextPtr OpenDecoder(const AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) return nullptr;
    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(decoder.get(), stream->codecpar);
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return nullptr;
    return decoder;
}

void TakeFrames(AVCodecContext* decoder, const AVStream* stream, AVFrame* frame, DecodedClip& clip) {
    // A negative result ends the loop both when the decoder wants another packet (EAGAIN) and when
    // it has been drained (AVERROR_EOF), so the same function serves after each packet and at the
    // end.
    while (avcodec_receive_frame(decoder, frame) >= 0) {
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            clip.audioSamples += frame->nb_samples;
            continue;
        }
        EXPECT_EQ(frame->format, AV_PIX_FMT_YUV420P);
        // The inverse of the rate is the length of one picture, 1001/30000 s, so the rescaled time
        // is the picture's number: in a time base of 1/30000, a pts of 2002 becomes 2.
        clip.videoPts.push_back(av_rescale_q(frame->pts, stream->time_base, av_inv_q(clip.videoRate)));
        clip.centreYuv.push_back(CentreYuv(frame));
    }
}

// Returns nothing because ASSERT_NE can only leave a void function. It opens the decoders in a
// first pass, so the rate is known before the first picture, then reads packets, then drains.
void DecodeAll(AVFormatContext* context, DecodedClip& clip) {
    std::vector<CodecContextPtr> decoders;
    for (unsigned index = 0; index < context->nb_streams; ++index) {
        const AVStream* stream = context->streams[index];
        clip.streamTypes.push_back(stream->codecpar->codec_type);
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            clip.videoRate = stream->r_frame_rate;
            clip.width = stream->codecpar->width;
            clip.height = stream->codecpar->height;
        }
        // One decoder for each stream, in stream order, so that a packet's stream_index finds its
        // decoder in the vector.
        decoders.push_back(OpenDecoder(stream));
        ASSERT_NE(decoders.back(), nullptr) << "stream " << index;
    }
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    while (av_read_frame(context, packet.get()) >= 0) {
        const unsigned index = static_cast<unsigned>(packet->stream_index);
        avcodec_send_packet(decoders[index].get(), packet.get());
        // av_read_frame does not release what the packet held before, so each packet must be
        // unreferenced before the next read.
        av_packet_unref(packet.get());
        TakeFrames(decoders[index].get(), context->streams[index], frame.get(), clip);
    }
    // A null packet tells the decoder that the input has ended, and it gives out the pictures it
    // still holds back. Without this pass the exact picture counts in the tests could fall short.
    for (unsigned index = 0; index < context->nb_streams; ++index) {
        avcodec_send_packet(decoders[index].get(), nullptr);
        TakeFrames(decoders[index].get(), context->streams[index], frame.get(), clip);
    }
}

// Opens the path as the callers do, into a context allocated beforehand.
DecodedClip OpenAndDecode(const std::string& path) {
    DecodedClip clip;
    InputFormatPtr input;
    clip.openResult = OpenInputFile(avformat_alloc_context(), path.c_str(), nullptr, nullptr, input);
    // A failed open is not a test failure here: the tests check openResult themselves, and one of
    // them expects it to be negative.
    if (clip.openResult < 0) return clip;
    // EXPECT rather than ASSERT, since this function returns a value.
    EXPECT_GE(avformat_find_stream_info(input.get(), nullptr), 0);
    clip.duration = input->duration;
    DecodeAll(input.get(), clip);
    return clip;
}

// The length of the source itself, opened as a media file and not through a script, to compare the
// script's clip with. Failure gives AV_NOPTS_VALUE, which is negative, so a check for more than
// zero catches it too.
int64_t SourceDuration(const std::string& path) {
    InputFormatPtr input;
    if (OpenMediaFile(nullptr, path.c_str(), nullptr, nullptr, input) < 0) return AV_NOPTS_VALUE;
    if (avformat_find_stream_info(input.get(), nullptr) < 0) return AV_NOPTS_VALUE;
    return input->duration;
}

// Writes the script into the directory, by default under a name ending in .avs, and returns its
// path. A file already there under that name is replaced by the new script.
std::string WriteScript(const TempDir& dir, const std::string& source, const std::string& name = "clip.avs") {
    WriteFileBytes(dir.File(name), ScriptFor(source));
    return dir.File(name);
}

// 30000/1001 pictures per second, numbered from 0 without a gap.
void ExpectConstantRate(const DecodedClip& clip) {
    // av_cmp_q compares the values of the fractions, so a rate written with other terms but equal
    // to 30000/1001 passes.
    EXPECT_EQ(av_cmp_q(clip.videoRate, AVRational{30000, 1001}), 0)
        << clip.videoRate.num << "/" << clip.videoRate.den;
    // An empty clip passes this loop, so the number of pictures has to be checked by the caller.
    for (size_t n = 0; n < clip.videoPts.size(); ++n) ASSERT_EQ(clip.videoPts[n], static_cast<int64_t>(n));
}

TEST(ScriptSourcePath, AcceptsOnlyTheOneFormTheLibraryWrites) {
    using namespace std::string_literals;
    // The path is compared only where the script is accepted, so refused cases leave it empty. The
    // s suffix on a literal keeps its zero byte in the string; without it the text would stop
    // there and the case would test a missing zero byte instead.
    struct Case {
        std::string bytes;
        bool accepted;
        std::string path;
    } const cases[] = {
        {ScriptFor("/media/clip.rmvb"), true, "/media/clip.rmvb"},
        {ScriptFor("D:\\Media\\clip.rm"), true, "D:\\Media\\clip.rm"},
        {ScriptFor("rel'a,b;c[d]e.pmp"), true, "rel'a,b;c[d]e.pmp"},
        {"DirectShowSource(\"/media/clip.rm\",fps=29.97,convertfps=true)"s, false, ""},  // no zero byte
        {ScriptFor("/media/clip.rm") + "\n", false, ""},
        {ScriptFor("/media/clip.rm") + '\0', false, ""},
        {"\xEF\xBB\xBF"s + ScriptFor("/media/clip.rm"), false, ""},
        {"DirectShowSource(\"/media/clip.rm\",fps=25,convertfps=true)\0"s, false, ""},
        {"DirectShowSource(\"/media/clip.rm\")\0"s, false, ""},
        {"AVISource(\"/media/clip.avi\",fps=29.97,convertfps=true)\0"s, false, ""},
        {"directshowsource(\"/media/clip.rm\",fps=29.97,convertfps=true)\0"s, false, ""},
        {ScriptFor(""), false, ""},
        {ScriptFor("a\",audio=false,x=\"b"), false, ""},
        {ScriptFor("a.rm\")\nImport(\"b.avs"), false, ""},
        {ScriptFor("a\0b.rm"s), false, ""},
        {ScriptFor("a\tb.rm"), false, ""},
        {""s, false, ""},
    };
    // Names beyond ASCII (UTF-8 in the library). On Windows a script holds a
    // name in the ANSI code page (1252 here), or in UTF-8 after a byte-order
    // mark where that code page cannot hold it; elsewhere the name's bytes.
    const std::string cafe = "C:\\caf\xC3\xA9.rm", nihon = "C:\\\xE6\x97\xA5\xE6\x9C\xAC.rm";
    // The expected path is UTF-8 on both platforms; only the bytes the script holds differ.
    const Case namesBeyondAscii[] = {
#ifdef _WIN32
        {ScriptFor("C:\\caf\xE9.rm"), true, cafe},
        {"\xEF\xBB\xBF"s + ScriptFor(nihon), true, nihon},
        {"\xEF\xBB\xBF"s + ScriptFor(cafe), false, ""},  // a name the code page holds is written in it
#else
        {ScriptFor(cafe), true, cafe},
        {ScriptFor(nihon), true, nihon},
        {"\xEF\xBB\xBF"s + ScriptFor(nihon), false, ""},
#endif
    };
    for (const Case& c : namesBeyondAscii) {
        const auto path = ScriptSourcePath(c.bytes);
        EXPECT_EQ(path.has_value(), c.accepted) << c.bytes;
        // A wrong acceptance has already been reported by the EXPECT above, which does not stop
        // the test, so the path is looked at only when there is one and one was expected.
        if (path && c.accepted) {
            EXPECT_EQ(*path, c.path);
        }
    }
    for (const Case& c : cases) {
        const auto path = ScriptSourcePath(c.bytes);
        EXPECT_EQ(path.has_value(), c.accepted) << c.bytes;
        if (path && c.accepted) {
            EXPECT_EQ(*path, c.path);
        }
    }
}

// The duration is how the tests below tell the ten-second clip of a failed source from a played
// one, so no played clip may have it. The nearest counts miss it: 299 pictures last about 9.977 s
// and 300 last 10.01 s. The loop goes on to nearly two hours of pictures.
TEST(ClipDuration, NoCountOfPicturesLastsExactlyTenSeconds) {
    for (int64_t frames = 1; frames < 200000; ++frames) {
        ASSERT_NE(ClipDuration(frames), kErrorClipDuration) << frames;
    }
    // A source of exactly ten seconds becomes 300 pictures at 29.97.
    EXPECT_EQ(ClipFrameCount(kErrorClipDuration), 300);
    // 300 x 1001 / 30000 s is 10.01 s, in microseconds.
    EXPECT_EQ(ClipDuration(300), 10'010'000);
    // One microsecond would round to no picture at all; a clip still gets at least one.
    EXPECT_EQ(ClipFrameCount(1), 1);
}

TEST(ScriptHost, DeliversTheSourceAtConstantRateWithItsAudio) {
    // The sources run slower and faster than 29.97 pictures a second, so pictures must be repeated
    // in some and dropped in others, and the length of 1.5 s is not a whole number of seconds.
    struct Case {
        const char* name;
        std::string ffmpegInputs;  // the fixture's lavfi inputs and codecs
        bool hasAudio;
    } const cases[] = {
        {"slow.rm", "-f lavfi -i testsrc=s=64x48:r=10:d=2 -c:v rv10", false},
        {"fast.rm", "-f lavfi -i testsrc=s=64x48:r=60:d=2 -c:v rv10", false},
        {"odd.rm", "-f lavfi -i testsrc=s=64x48:r=25:d=1.5 -c:v rv10", false},
        {"sound.rm", "-f lavfi -i testsrc=s=64x48:r=10:d=2 -f lavfi -i sine=d=2 -c:v rv10 -c:a ac3", true},
        {"sound.rmvb",
         "-f lavfi -i testsrc=s=64x48:r=15:d=2 -f lavfi -i sine=d=2:r=8000 -c:v rv20 -c:a real_144 -ac 1 -f rm",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_TRUE(Ffmpeg(c.ffmpegInputs + " " + dir.File(c.name)));
        // Measured from the file rather than taken from the fixture's arguments, because the
        // container may state a length slightly different from the one asked for.
        const int64_t sourceDuration = SourceDuration(dir.File(c.name));
        ASSERT_GT(sourceDuration, 0);

        const DecodedClip clip = OpenAndDecode(WriteScript(dir, dir.File(c.name)));
        ASSERT_GE(clip.openResult, 0);
        // The order counts as well: the video stream comes first and the audio, where there is
        // any, second.
        const std::vector<AVMediaType> expectedTypes =
            c.hasAudio ? std::vector<AVMediaType>{AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO}
                       : std::vector<AVMediaType>{AVMEDIA_TYPE_VIDEO};
        EXPECT_EQ(clip.streamTypes, expectedTypes);
        EXPECT_EQ(clip.width, 64);
        EXPECT_EQ(clip.height, 48);
        ExpectConstantRate(clip);
        // Every picture of the source's length, and a duration that says so.
        const int64_t frames = static_cast<int64_t>(clip.videoPts.size());
        // Microseconds to the nearest whole picture: 2,000,000 us give 59.94, so 60 pictures.
        EXPECT_EQ(frames, llround(sourceDuration * 30000.0 / 1001.0 / 1e6));
        // The duration follows from the rounded count and not from the source: 60 pictures last
        // 2,002,000 us, a little more than the 2 s they came from.
        EXPECT_EQ(clip.duration, llround(frames * 1001.0 * 1e6 / 30000.0));
        if (c.hasAudio) {
            EXPECT_GT(clip.audioSamples, 0);
        }
    }
}

TEST(ScriptHost, RepeatsEachPictureForItsTimeAtTheNewRate) {
    TempDir dir;
    // One second of red, one of blue, at 10 pictures per second.
    ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=red:s=64x48:r=10:d=1 -f lavfi -i color=c=blue:s=64x48:r=10:d=1 "
                       "-filter_complex [0][1]concat=n=2:v=1:a=0 -c:v rv10 -q:v 2 " +
                       dir.File("halves.rm")));
    const DecodedClip clip = OpenAndDecode(WriteScript(dir, dir.File("halves.rm")));
    // Two seconds at 30000/1001 are 59.94 pictures, rounded to 60.
    ASSERT_EQ(clip.centreYuv.size(), 60u);
    for (size_t n = 0; n < clip.centreYuv.size(); ++n) {
        // Picture 29 starts at 0.968 s and picture 30 at 1.001 s, on either side of the change at
        // 1 s; both are left out so that the test does not depend on how that edge is rounded.
        if (n == 29 || n == 30) continue;  // the change falls between them
        const bool red = n < 30;
        SCOPED_TRACE(n);
        // Red has V far above U; blue has U far above V.
        EXPECT_GT(red ? clip.centreYuv[n][2] - clip.centreYuv[n][1] : clip.centreYuv[n][1] - clip.centreYuv[n][2], 100);
    }
}

TEST(ScriptHost, ShowsTheSourcesLastPictureForItsTime) {
    // Five red pictures and a single blue one at 10 a second. If the last picture's own time were
    // dropped, the clip would end near 0.5 s and show little or no blue.
    const std::string redThenBlue =
        "-f lavfi -i color=c=red:s=64x48:r=10:d=0.5 -f lavfi -i color=c=blue:s=64x48:r=10:d=0.1 "
        "-filter_complex [0][1]concat=n=2:v=1:a=0 ";
    struct Case {
        const char* name;
        std::string ffmpegArguments;
        size_t pictures;
        size_t blueAtEnd;  // the rest are red
    } const cases[] = {
        {"one.rm", "-f lavfi -i color=c=red:s=64x48 -frames:v 1 -c:v rv10", 1, 0},
        // A one-picture FLV declares 1000 pictures a second, its time base.
        {"one.flv", "-f lavfi -i color=c=red:s=64x48 -frames:v 1", 1, 0},
        // A still picture has no length: its one picture is shown once.
        {"one.webp", "-f lavfi -i color=c=red:s=64x48 -frames:v 1", 1, 0},
        // Six pictures, 0.6 s: the blue one covers the last three at 29.97.
        {"ends-blue.rm", redThenBlue + "-c:v rv10 -q:v 2", 18, 3},
        // The same written as a live stream, with no length: the last picture
        // lasts as long as the others.
        {"ends-blue.mkv", redThenBlue + "-c:v mpeg4 -q:v 2 -live 1", 18, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_TRUE(Ffmpeg(c.ffmpegArguments + " " + dir.File(c.name)));
        const DecodedClip clip = OpenAndDecode(WriteScript(dir, dir.File(c.name)));
        ASSERT_GE(clip.openResult, 0);
        ExpectConstantRate(clip);
        EXPECT_EQ(clip.centreYuv.size(), c.pictures);
        for (size_t n = 0; n < clip.centreYuv.size(); ++n) {
            SCOPED_TRACE(n);
            // With 18 pictures and 3 blue ones, n = 14 gives 17 and is red, n = 15 gives 18 and is
            // blue. Picture 15 starts at 0.5005 s, just after the change at 0.5 s. With blueAtEnd
            // 0 no expected picture is blue.
            const bool blue = n + c.blueAtEnd >= c.pictures;
            const std::array<int, 3>& yuv = clip.centreYuv[n];
            EXPECT_GT(blue ? yuv[1] - yuv[2] : yuv[2] - yuv[1], 100);
        }
    }
}

TEST(ScriptHost, AScriptThatCannotLoadItsSourceGivesTheTenSecondClip) {
    using namespace std::string_literals;
    TempDir dir;
    ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=d=2 -c:a ac3 " + dir.File("sound-only.rm")));
    // This source can be played, so the cases below that name it must fail because of the script's
    // form or the protocol prefix, not because of the file.
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=64x48:r=10:d=2 -c:v rv10 " + dir.File("good.rm")));
    WriteFileBytes(dir.File("text.rm"), "not a media file at all\n");
    const std::string good = dir.File("good.rm");
    // The cases cover sources that cannot be used, scripts that are not in the one accepted form,
    // and names that FFmpeg would otherwise take as a protocol. If such a prefix around the good
    // file were followed, the clip could play and its duration would differ.
    struct Case {
        const char* what;
        std::string script;
    } const cases[] = {
        {"missing source", ScriptFor(dir.File("missing.rm"))},
        {"folder as source", ScriptFor(dir.Path())},
        {"not media", ScriptFor(dir.File("text.rm"))},
        {"no video", ScriptFor(dir.File("sound-only.rm"))},
        {"no zero byte", "DirectShowSource(\"" + good + "\",fps=29.97,convertfps=true)"},
        {"other arguments", "DirectShowSource(\"" + good + "\",fps=25,convertfps=true)\0"s},
        {"other function", "AVISource(\"" + good + "\",fps=29.97,convertfps=true)\0"s},
        {"a second line", ScriptFor(good) + "\nImport(\"other.avs\")"},
        {"empty script", ""},
        {"other protocol", ScriptFor("subfile,,start,0,end,0,,:" + good)},
        {"concatenation", ScriptFor("concat:" + good + "|" + good)},
        {"a URL", ScriptFor("http://127.0.0.1:9/clip.rm")},
        {"the script itself", ScriptFor(dir.File("clip.avs"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same file is rewritten for each case, and the case where the script names itself
        // depends on this name.
        WriteFileBytes(dir.File("clip.avs"), c.script);
        const DecodedClip clip = OpenAndDecode(dir.File("clip.avs"));
        // A source that fails does not fail the open: the caller gets a clip it can decode.
        ASSERT_GE(clip.openResult, 0);
        EXPECT_EQ(clip.duration, kErrorClipDuration);
        EXPECT_EQ(clip.streamTypes, std::vector<AVMediaType>{AVMEDIA_TYPE_VIDEO});
        // 250 pictures in ten seconds are 25 a second, so this clip does not have the 29.97 rate
        // and ExpectConstantRate is not used on it.
        EXPECT_EQ(clip.videoPts.size(), 250u);
    }
}

TEST(ScriptHost, SourceNamesWithTheFilterParsersSpecialCharactersArePlayed) {
    const char* const names[] = {
        "it's a clip.rm", "a,b;c[d]e.rm", "  spaces  .rm", "per%cent=eq.rm", "''.rm",
#ifndef _WIN32
        "colon:and\\back.rm",  // no file name of Windows' holds these
#endif
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        TempDir dir;
        // FFmpeg writes to a plain name and the file is renamed afterwards, so the special
        // characters never pass through the command line. The plain name has no extension to
        // choose a format by, hence -f rm.
        ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=64x48:r=10:d=2 -c:v rv10 -f rm " + dir.File("x")));
        ASSERT_EQ(std::rename(dir.File("x").c_str(), dir.File(name).c_str()), 0);
        const DecodedClip clip = OpenAndDecode(WriteScript(dir, dir.File(name)));
        ASSERT_GE(clip.openResult, 0);
        EXPECT_EQ(clip.videoPts.size(), 60u);
        // 60 pictures of 1001/30000 s. The ten-second clip would show that the name had not
        // reached the source intact.
        EXPECT_EQ(clip.duration, 2'002'000);
    }
}

TEST(ScriptHost, ServesScriptsWhateverTheCaseOfTheirExtension) {
    TempDir dir;
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=64x48:r=10:d=2 -c:v rv10 " + dir.File("clip.rm")));
    // The extension alone varies between script names here; the duration of the 2-second source
    // shows that the file was run as a script and its source found.
    for (const char* name : {"CLIP.AVS", "clip.Avs"}) {
        SCOPED_TRACE(name);
        const DecodedClip clip = OpenAndDecode(WriteScript(dir, dir.File("clip.rm"), name));
        ASSERT_GE(clip.openResult, 0);
        EXPECT_EQ(clip.duration, 2'002'000);
    }
}

// Unlike a script whose source cannot be loaded, a script that itself cannot be read gives no
// clip: one path does not exist, the other is a folder.
TEST(ScriptHost, AScriptThatCannotBeReadIsAFailedOpen) {
    TempDir dir;
    for (const std::string& path : {dir.File("missing.avs"), dir.Path() + "/."}) {
        SCOPED_TRACE(path);
        EXPECT_LT(OpenAndDecode(path).openResult, 0);
    }
}

TEST(ScriptHost, TheStoredClipReadsLikeAnyOtherInput) {
    TempDir dir;
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=64x48:r=10:d=2 -f lavfi -i sine=d=2 -c:v rv10 -c:a ac3 " +
                       dir.File("clip.rm")));
    InputFormatPtr format;
    ASSERT_GE(OpenInputFile(avformat_alloc_context(), WriteScript(dir, dir.File("clip.rm")).c_str(), nullptr,
                            nullptr, format),
              0);
    ASSERT_GE(avformat_find_stream_info(format.get(), nullptr), 0);
    // The audio runs a little past the pictures; the clip covers both. The
    // 88,200 samples of the 2-second sine take 58 AC-3 frames of 1536
    // samples, 2.0201 s, which the RealMedia file keeps in milliseconds as
    // 2.020 s. At 30000/1001 pictures a second that is 60.54 pictures,
    // rounded to 61, and 61 pictures last 61 x 1001 / 30000 s, 2,035,366.7 us.
    EXPECT_EQ(format->duration, 2'035'367);
    // The input takes the context over, so from here on the streams are reached through
    // input.Format() and no longer through format, which the move has emptied.
    MediaInput input(std::move(format));
    for (unsigned index = 0; index < input.StreamCount(); ++index) {
        // The audio stream gets a decoder too, although only pictures are counted below.
        input.SetDecoder(index, OpenDecoder(input.Format()->streams[index]));
    }
    FramePtr picture(av_frame_alloc());
    int pictures = 0;
    // A step need not bring a picture, so only Picture steps are counted and the loop runs until
    // the input ends. A decode error leaves the test at once instead of being passed over as a
    // missing picture.
    for (;;) {
        const MediaInput::Step step = input.NextVideoStep(picture.get());
        if (step == MediaInput::Step::EndOfInput) break;
        ASSERT_NE(step, MediaInput::Step::DecodeError);
        if (step == MediaInput::Step::Picture) ++pictures;
    }
    EXPECT_EQ(pictures, 61);  // the clip's length above, every picture of it
}

}  // namespace
}  // namespace tamo
